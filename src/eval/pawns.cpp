// Pawn structure (passed, connected, backward, isolated and doubled pawns) and the cache that
// lets every position with the same pawns and side to move pay for it once.
#include <cassert>

#include "eval/eval.h"

namespace {
Pawn_Hash_Entry pawn_hash_entries[Pawn_Hash_Table::size];
}
constinit Pawn_Hash_Table pawn_hash_table(pawn_hash_entries);

Own_Pawn_Cache::Own_Pawn_Cache(uint64_t slot_count) : Pawn_Cache(new Pawn_Hash_Entry[slot_count](), slot_count - 1) {
    assert(slot_count > 0 && (slot_count & (slot_count - 1)) == 0);
}

Own_Pawn_Cache::~Own_Pawn_Cache() { delete[] slots; }

// Indexed [colour][rank], rank 0 = the first rank; Black's rows are White's reversed.
const int Eval::passed_connected_bonus[2][8] = {
    {0, 10, 30, 60, 100, 150, 250, 0},
    {0, 250, 150, 100, 60, 30, 10, 0},
};
const int Eval::passed_bonus[2][8] = {
    {0, 10, 20, 50, 75, 125, 150, 0},
    {0, 150, 125, 75, 50, 20, 10, 0},
};
const int Eval::connected_bonus[2][8] = {
    {0, 0, 10, 20, 35, 50, 100, 0},
    {0, 100, 50, 35, 20, 10, 0, 0},
};

namespace {

constexpr bitboard FILE_A = 0x0101010101010101ull;
constexpr bitboard FILE_H = FILE_A << 7;
constexpr bitboard RANK_1 = 0xFFull, RANK_8 = RANK_1 << 56;

// One rank towards colour c's far side, or back; squares pushed off the board vanish, so a
// pawn a FEN has put on its last or first rank simply has no square there.
inline bitboard forward(bitboard x, Color c) { return c == WHITE ? x << 8 : x >> 8; }
inline bitboard backward(bitboard x, Color c) { return c == WHITE ? x >> 8 : x << 8; }

// The squares next to those of x on the same rank.
inline bitboard beside(bitboard x) { return ((x >> 1) & ~FILE_H) | ((x << 1) & ~FILE_A); }

// Every square on x's files beyond x in the direction of the shifts, x itself excluded.
inline bitboard span_forward(bitboard x, Color c) {
    x = forward(x, c);
    x |= forward(x, c);
    x |= c == WHITE ? x << 16 : x >> 16;
    x |= c == WHITE ? x << 32 : x >> 32;
    return x;
}
inline bitboard span_backward(bitboard x, Color c) { return span_forward(x, invert(c)); }

// Adds table[rank] for every square of x.
inline int by_rank(bitboard x, const int* table) {
    int sum = 0;
    for (; x; x &= x - 1) sum += table[lowest_square(x) >> 3];
    return sum;
}

}  // namespace

// Each fact is worked out for all of c's pawns at once, as the set of pawns it holds for.
int Eval::pawn_structure(Color c) const {
    const Color other = invert(c);
    const bitboard own = b.pawns & b.color_to_board(c);
    const bitboard enemy = b.pawns & b.color_to_board(other);
    if (!own) return 0;

    const bitboard phalanx = own & beside(own);
    // an own pawn on a square this one defends; one on a square that defends this one
    const bitboard leading = own & backward(beside(own), c);
    const bitboard defended = own & forward(beside(own), c);
    // a pawn on its last rank has no front square: empty, and attacked by nobody
    const bitboard front_empty = own & (backward(~b.occupied, c) | (c == WHITE ? RANK_8 : RANK_1));
    const bitboard front_attacked = own & backward(b.get_pawn_attacks(other), c);
    // no enemy pawn ahead on the pawn's file or a neighbouring one
    const bitboard stoppers = span_backward(enemy, c);
    const bitboard passed = own & ~(stoppers | beside(stoppers));
    // the rest of each own pawn's file, and (with the pawns) the files they stand on
    const bitboard file_mates = span_forward(own, c) | span_backward(own, c);
    const bitboard isolated = own & ~beside(file_mates | own);
    const bitboard doubled = own & file_mates;

    // The order matters: a pawn that has fallen behind its neighbour and cannot step up to it
    // safely is weak even when another pawn defends it.
    const bitboard weak = own & ~phalanx & front_empty & leading & front_attacked;
    const bitboard connected = phalanx | (~weak & (defended | (front_empty & leading)));

    int bonus = by_rank(passed & connected, passed_connected_bonus[c]) + by_rank(passed & ~connected, passed_bonus[c]) +
                by_rank(connected & ~passed, connected_bonus[c]);
    // Backward, isolated or doubled: one penalty however many apply.
    return bonus - weak_pawn_penalty * popcount(weak | isolated | doubled);
}

// Most lookups hit (the header's inline part); a miss costs a call on top of the structure.
Score Eval::pawn_score_missed(Pawn_Hash_Entry& e) const {
    Pawn_Cache& t = pawns;
    t.misses++;
    Score s = pawn_structure(WHITE) - pawn_structure(BLACK);
    t.stores++;
    if (e.key != 0) t.collisions++;
    e.key = b.pawn_hash;
    e.score = s;
    return s;
}

void prefault_pawn_cache() {
    volatile char* bytes = reinterpret_cast<volatile char*>(pawn_hash_table.entries);
    for (size_t i = 0; i < sizeof pawn_hash_table.entries; i += 4096) bytes[i] = bytes[i];
}
