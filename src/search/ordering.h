// Move ordering: sort keys that carry a move's place in its list, the choice of the best key
// without branches, and bounds on the exchange value of a capture found without playing it out.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "board/board.h"
#include "search/search.h"

// An ordering key joined with the move's place in the list: the highest key comes first and,
// among equal keys, the move generated first, so that taking the best one at a time gives
// exactly the order of a stable sort.
typedef uint64_t Sort_Key;
inline Sort_Key sort_key(int32 key, int index) {
    return uint64_t(uint32_t(key) ^ 0x80000000u) << 32 | uint32_t(255 - index);
}
inline int32 key_of(Sort_Key k) { return int32(uint32_t(k >> 32) ^ 0x80000000u); }
inline int place_of(Sort_Key k) { return 255 - int(k & 0xFF); }  // the index given to sort_key

// n / d for one divisor d >= 1 and many numerators n < 2^63, without a hardware division.
// With r = floor((2^64 - 1) / d), floor(n * r / 2^64) lies between n/d - 2n/2^64 and n/d,
// so it is the quotient or one short of it, and one comparison of the remainder settles it.
struct Divider {
    uint64_t d, r;
    explicit Divider(uint64_t divisor) : d(divisor), r(~uint64_t(0) / divisor) {}
    uint64_t operator()(uint64_t n) const {
        __extension__ typedef unsigned __int128 wide;
        const uint64_t q = uint64_t(wide(n) * r >> 64);
        return q + (n - q * d >= d);
    }
};

// Keeps the higher of top and k, and the place of whichever it keeps, without a branch: where
// the highest key of a list lies is anybody's guess.
inline void keep_higher(Sort_Key& top, int& best, Sort_Key k, int j) {
    const uint64_t higher = uint64_t(0) - uint64_t(k > top);  // all ones when k is higher
    top ^= (top ^ k) & higher;
    best ^= (best ^ j) & int(higher);
}

// Brings the best of moves[i..count) to place i. Most nodes end after a move or two, so the
// list is never sorted in full.
inline void pick_best(Move_Vector& moves, Sort_Key* keys, int i) {
    int best = i;
    Sort_Key top = keys[i];
    for (int j = i + 1; j < moves.count; j++) keep_higher(top, best, keys[j], j);
    std::swap(keys[i], keys[best]);
    std::swap(moves.moves[i], moves.moves[best]);
}

void apply_fast_capture(Board& b, const Move& m);
// A value the exchange evaluation of capture m never falls below: what m takes less what the
// capturer is worth, which is the most the other side can win back.
inline Score exchange_floor(const Board& b, const Move& m) {
    assert(m.is_capture());
    // a side without a king loses every exchange
    if (!(b.kings & b.color_to_board(b.to_move))) return -INFINITE_SCORE;
    return piece_values[m.get_capture()] - piece_values[m.get_kind()];
}
// A value the exchange evaluation of capture m never exceeds, found without playing it out:
// what m takes, less what the capturer is worth above a pawn when an enemy pawn guards the
// square.
inline Score exchange_bound(const Board& b, const Move& m) {
    assert(m.is_capture());
    const Score taken = piece_values[m.get_capture()];
    const bitboard them = b.color_to_board(invert(b.to_move));
    // the pawn takes back first, and whatever follows can win back no more than the pawn; an
    // exchange whose king is taken, or that ends a side without one, is worth what it takes
    if (!(pawn_attacks[b.to_move][m.to] & b.pawns & them) || !(b.kings & them) || m.get_capture() == KING) return taken;
    return taken - std::max(0, piece_values[m.get_kind()] - piece_values[PAWN]);
}
