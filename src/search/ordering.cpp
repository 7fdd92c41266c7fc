// Static exchange evaluation, killer and history tables, and the ordering of a move list.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "eval/eval.h"
#include "search/search.h"

namespace {

// History rewards are 2^depth (and 2^ply for mates). The shift is capped so the amount
// stays a plain number, and entries saturate well below the point where the ordering's
// 500 x entry product could wrap.
constexpr int MAX_REWARD_SHIFT = 30;
constexpr uint64_t HISTORY_CAP = uint64_t(1) << 54;

uint64_t reward(int shift) { return uint64_t(1) << std::clamp(shift, 0, MAX_REWARD_SHIFT); }

uint64_t add_saturating(uint64_t entry, uint64_t amount) {
    return entry >= HISTORY_CAP - amount ? HISTORY_CAP : entry + amount;
}

int psq(Kind k, Color c, int sq, int material) {
    int q = c == WHITE ? sq ^ 56 : sq;
    return (material * Eval::opening_piece_square_table[k][q] +
            (8150 - material) * Eval::endgame_piece_square_table[k][q]) /
           8150;
}

// The exchange loop runs for every capture the search looks at, so it reaches the bitboards
// directly instead of through the board's out-of-line accessors.
constexpr Score PIECE_VALUE[6] = {100, 500, 325, 325, 975, 0};

inline bitboard& kind_board(Board& b, Kind k) {
    switch (k) {
    case PAWN: return b.pawns;
    case ROOK: return b.rooks;
    case KNIGHT: return b.knights;
    case BISHOP: return b.bishops;
    case QUEEN: return b.queens;
    default: return b.kings;
    }
}

bool is_castle(const Move& m) {
    if (m.get_kind() != KING) return false;
    if (m.get_color() == WHITE) return m.from == 4 && (m.to == 2 || m.to == 6);
    return m.from == 60 && (m.to == 58 || m.to == 62);
}

}  // namespace

void apply_fast_capture(Board& b, const Move& m) {
    assert(m.is_capture());
    Kind kind = m.get_kind();
    Kind captured = m.get_capture();
    assert(kind >= PAWN && kind <= KING);
    assert(captured >= PAWN && captured <= KING);
    Color mover = b.to_move;
    Color other = invert(mover);
    int from = m.from, to = m.to;

    bitboard& own = mover == WHITE ? b.white : b.black;
    bitboard& theirs = mover == WHITE ? b.black : b.white;
    own &= ~masks_0[from];
    kind_board(b, kind) &= ~masks_0[from];
    b.occupied &= ~masks_0[from];
    b.occupied_45 &= ~masks_45[from];
    b.occupied_90 &= ~masks_90[from];
    b.occupied_135 &= ~masks_135[from];

    theirs &= ~masks_0[to];
    kind_board(b, captured) &= ~masks_0[to];
    own |= masks_0[to];
    kind_board(b, kind) |= masks_0[to];

    if (m.en_passant) {
        b.occupied |= masks_0[to];
        b.occupied_45 |= masks_45[to];
        b.occupied_90 |= masks_90[to];
        b.occupied_135 |= masks_135[to];
        int victim = mover == WHITE ? b.en_passant - 8 : b.en_passant + 8;
        b.white &= ~masks_0[victim];
        b.black &= ~masks_0[victim];
        b.pawns &= ~masks_0[victim];
        b.occupied &= ~masks_0[victim];
        b.occupied_45 &= ~masks_45[victim];
        b.occupied_90 &= ~masks_90[victim];
        b.occupied_135 &= ~masks_135[victim];
    }
    b.to_move = other;
}

Score Search_Engine::see_inner(Board& b, const Move& m) const {
    // Played out on b as a list of gains, then folded back from the last capture: each side
    // stops the exchange where going on would lose. A side whose king has gone ends it.
    Score gains[72];  // every capture takes a piece off the board, so 64 steps at most
    int n = 0;
    const Coord to = m.to;
    Move next = m;
    for (;;) {
        if ((b.kings & (b.to_move == WHITE ? b.white : b.black)) == 0) {
            gains[n++] = -INFINITE_SCORE;
            break;
        }
        assert(next.get_capture() >= PAWN && next.get_capture() <= KING);
        gains[n++] = PIECE_VALUE[next.get_capture()];
        apply_fast_capture(b, next);
        next = b.least_valuable_capture(to);
        if (next == NULL_MOVE) break;
        assert(n < 72);
    }
    Score v = gains[--n];
    while (n > 0) v = gains[--n] - std::max(0, v);
    return v;
}

void Search_Engine::order_moves(const Board& b, int ply, Move_Vector& moves) {
    int count = moves.count;
    if (count == 0) return;
    int32 keys[256];

    const TT_Entry* e = tt_probe(b);
    Move hash_move = e ? e->move : NULL_MOVE;
    int material = b.material[WHITE] + b.material[BLACK];
    bool recapture_ply = ply > 0;
    int last_to = recapture_ply ? int(current_line[ply - 1].to) : -1;

    for (int i = 0; i < count; i++) {
        const Move m = moves.moves[i];
        int32 key = 0;
        if (e && m == hash_move) {
            keys[i] = 150000;
            continue;
        }
        if (m == mate_killers[ply]) {
            keys[i] = 125000;
            continue;
        }
        if (ply > 1 && m == mate_killers[ply - 2]) {
            keys[i] = 124999;
            continue;
        }
        if (m.is_capture()) {
            Board copy = b;
            Score s = see_inner(copy, m);
            if (recapture_ply && int(m.to) == last_to) {
                keys[i] = s + 50000;
                continue;
            }
            if (s > 0) {
                keys[i] = s + 100000;
                continue;
            }
            if (s == 0) {
                keys[i] = 50000;
                continue;
            }
            key = s;  // a losing capture competes with the quiet moves
        } else if (m.get_promote() == QUEEN) {
            keys[i] = 75000;
            continue;
        }

        if (m == killers[ply]) {
            keys[i] = key + 25000;
        } else if (ply > 1 && m == killers[ply - 2]) {
            keys[i] = key + 24999;
        } else if (m == killers2[ply]) {
            keys[i] = key + 10000;
        } else if (ply > 1 && m == killers2[ply - 2]) {
            keys[i] = key + 9999;
        } else if (is_castle(m)) {
            keys[i] = key + 5000;
        } else {
            uint64_t h = 0;
            if (mate_history_max != 0) h += 500 * mate_history[m.from][m.to] / mate_history_max;
            if (history_max != 0) h += 100 * history[m.from][m.to] / history_max;
            Kind k = m.get_kind();
            Color c = m.get_color();
            keys[i] = key + int32(h) + psq(k, c, m.to, material) - psq(k, c, m.from, material);
        }
    }

    // Stable insertion sort, highest key first: equal keys keep generation order.
    for (int i = 1; i < count; i++) {
        int32 k = keys[i];
        Move m = moves.moves[i];
        int j = i - 1;
        while (j >= 0 && keys[j] < k) {
            keys[j + 1] = keys[j];
            moves.moves[j + 1] = moves.moves[j];
            j--;
        }
        keys[j + 1] = k;
        moves.moves[j + 1] = m;
    }
}

void Search_Engine::collect_fail_high(int ply, const Move& m, Score score, int depth) {
    if (depth <= 0) return;
    assert(ply >= 0 && ply < 256);
    if (score > MATE_THRESHOLD && m != mate_killers[ply]) {
        mate_killers[ply] = m;
        return;
    }
    if (m.is_capture() || m.get_promote() == QUEEN) return;
    if (m == killers[ply]) return;
    killers2[ply] = killers[ply];
    killers[ply] = m;
}

void Search_Engine::update_history(int depth, int ply, const Move& m, Score score) {
    uint64_t& h = history[m.from][m.to];
    h = add_saturating(h, reward(depth));
    history_max = std::max(history_max, h);
    if (score > MATE_THRESHOLD) {
        // Mate rewards are added like the others: the ordering reads the table as
        // non-negative counts scaled by their maximum.
        uint64_t& mh = mate_history[m.from][m.to];
        mh = add_saturating(mh, reward(ply));
        mate_history_max = std::max(mate_history_max, mh);
    }
}

void Search_Engine::age_ordering_tables(bool clear) {
    if (clear) {
        std::memset(history, 0, sizeof history);
        std::memset(mate_history, 0, sizeof mate_history);
        history_max = mate_history_max = 0;
        std::memset(static_cast<void*>(killers), 0, sizeof killers);
        std::memset(static_cast<void*>(killers2), 0, sizeof killers2);
        std::memset(static_cast<void*>(mate_killers), 0, sizeof mate_killers);
        return;
    }
    for (int f = 0; f < 64; f++)
        for (int t = 0; t < 64; t++) {
            history[f][t] >>= 2;
            mate_history[f][t] >>= 2;
        }
    history_max >>= 2;
    mate_history_max >>= 2;
    for (int i = 0; i < 254; i++) {
        killers[i] = killers[i + 2];
        killers2[i] = killers2[i + 2];
        mate_killers[i] = mate_killers[i + 2];
    }
    for (int i = 254; i < 256; i++) killers[i] = killers2[i] = mate_killers[i] = NULL_MOVE;
}
