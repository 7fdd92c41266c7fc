// Static exchange evaluation, killer and history tables, and the ordering of a move list.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "eval/eval.h"
#include "search/worker.h"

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

// The piece-square blend of a piece kind on a square, opening and endgame weighted by the
// material on the board: (material * opening + (8150 - material) * endgame) / 8150, worked out
// as (8150 * endgame + material * (opening - endgame)) / 8150, one product and no branch. A kind
// whose two tables agree on every square blends to its endgame value, exactly, everywhere.
struct Blend {
    int32 endgame, spread;
};
struct Blend_Table {
    Blend entry[2][6][64];
    bool flat[6];
    Blend_Table() : flat{true, true, true, true, true, true} {
        for (int c = 0; c < 2; c++)
            for (int k = 0; k < 6; k++)
                for (int s = 0; s < 64; s++) {
                    const int q = c == WHITE ? s ^ 56 : s;
                    const int opening = Eval::opening_piece_square_table[k][q];
                    const int endgame = Eval::endgame_piece_square_table[k][q];
                    entry[c][k][s] = {endgame, opening - endgame};
                    if (opening != endgame) flat[k] = false;
                }
    }
};
// the piece-square tables are constants, initialised before any code runs
const Blend_Table blend_table;

inline int psq(const Blend (&squares)[64], int sq, int material) {
    const Blend& x = squares[sq];
    return (Eval::total_material * x.endgame + material * x.spread) / Eval::total_material;
}

bool is_castle(const Move& m) {
    if (m.get_kind() != KING) return false;
    if (m.castle) return true;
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
    b.kind_to_board(kind) &= ~masks_0[from];
    b.occupied &= ~masks_0[from];
    b.occupied_45 &= ~masks_45[from];
    b.occupied_90 &= ~masks_90[from];
    b.occupied_135 &= ~masks_135[from];

    theirs &= ~masks_0[to];
    b.kind_to_board(captured) &= ~masks_0[to];
    own |= masks_0[to];
    b.kind_to_board(kind) |= masks_0[to];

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

namespace {

// The exchange on one square, played on the occupancies alone: a capture lifts its piece off
// its square, and the square itself never needs updating because no attack set contains its
// own square. The pieces of both sides that attack the square are kept as one set; lifting a
// piece from a line through the square looks that kind of line up again, which brings in the
// slider that stood behind it.
struct Exchange {
    const Board& b;
    const Coord s;
    bitboard occupied, occupied_45, occupied_90, occupied_135;
    bitboard attackers = 0;
    const bitboard diagonal_sliders, straight_sliders;

    Exchange(const Board& board, Coord square)
        : b(board),
          s(square),
          occupied(b.occupied),
          occupied_45(b.occupied_45),
          occupied_90(b.occupied_90),
          occupied_135(b.occupied_135),
          diagonal_sliders((b.bishops | b.queens) & bishop_rays[square]),
          straight_sliders((b.rooks | b.queens) & rook_rays[square]) {}

    // Every piece that attacks s on the occupancy as it stands, both sides together.
    void find_attackers() {
        attackers = ((pawn_attacks[BLACK][s] & b.white) | (pawn_attacks[WHITE][s] & b.black)) & b.pawns;
        attackers |= (knight_attacks[s] & b.knights) | (king_attacks[s] & b.kings);
        attackers |= (diagonal_sliders ? diagonal() & diagonal_sliders : 0) |
                     (straight_sliders ? straight() & straight_sliders : 0);
        attackers &= occupied;
    }
    bitboard diagonal() const { return diag_45_attacks_on(s, occupied_45) | diag_135_attacks_on(s, occupied_135); }
    bitboard straight() const { return rank_attacks_on(s, occupied) | file_attacks_on(s, occupied_90); }

    void toggle(Coord q) {
        occupied ^= masks_0[q];
        occupied_45 ^= masks_45[q];
        occupied_90 ^= masks_90[q];
        occupied_135 ^= masks_135[q];
    }
    // Takes an attacker off its square and lets in whatever stood behind it.
    void lift(Coord from) {
        toggle(from);
        attackers &= ~masks_0[from];
        if (bishop_rays[s] & masks_0[from]) attackers |= diagonal() & diagonal_sliders & occupied;
        if (rook_rays[s] & masks_0[from]) attackers |= straight() & straight_sliders & occupied;
    }

    // The least valuable piece of side c that attacks s, in the order and with the choice
    // among equals of Board::least_valuable_capture.
    bool attacker(Color c, Coord& from, Kind& kind) const {
        const bitboard own = attackers & (c == WHITE ? b.white : b.black);
        if (!own) return false;
        bitboard a = own & b.pawns;
        if (a) {
            from = c == WHITE ? Coord(63 - __builtin_clzll(a)) : lowest_square(a);
            kind = PAWN;
            return true;
        }
        if ((a = own & b.knights)) return found(a, KNIGHT, from, kind);
        if ((a = own & b.bishops)) return found(a, BISHOP, from, kind);
        if ((a = own & b.rooks)) return found(a, ROOK, from, kind);
        if ((a = own & b.queens)) return found(a, QUEEN, from, kind);
        return found(own & b.kings, KING, from, kind);
    }
    static bool found(bitboard a, Kind k, Coord& from, Kind& kind) {
        from = lowest_square(a);
        kind = k;
        return true;
    }
};

}  // namespace

Score Search_Worker::see_inner(const Board& b, const Move& m) const {
    // The captures are played out as a list of gains and folded back from the last one: each
    // side stops the exchange where going on would lose. A side whose king has been taken
    // ends it, with a score that the fold turns into nothing.
    bool has_king[2] = {(b.kings & b.white) != 0, (b.kings & b.black) != 0};
    Color side = b.to_move;
    if (!has_king[side]) return -INFINITE_SCORE;
    assert(m.get_capture() >= PAWN && m.get_capture() <= KING);

    // Where the first capture decides, the answer needs no play-out: a king that takes is
    // worth nothing to take back (its side would be left without a king), a king taken ends
    // the exchange at once, and a piece that nobody takes back stays taken.
    const Score first = piece_values[m.get_capture()];
    if (m.get_kind() == KING || m.get_capture() == KING) return first;
    Exchange x(b, m.to);
    x.toggle(m.from);
    if (m.en_passant) {
        x.toggle(m.to);
        x.toggle(Coord(side == WHITE ? b.en_passant - 8 : b.en_passant + 8));
    }
    x.find_attackers();
    side = invert(side);
    Coord from;
    Kind kind;
    if (!x.attacker(side, from, kind)) return first;

    Score gains[72];  // every capture takes a piece off the board, so 64 steps at most
    int n = 0;
    gains[n++] = first;
    Kind on_square = m.get_kind();
    do {
        if (!has_king[side]) {
            gains[n++] = -INFINITE_SCORE;
            break;
        }
        assert(n < 72);
        gains[n++] = piece_values[on_square];
        if (on_square == KING) has_king[invert(side)] = false;
        x.lift(from);
        on_square = kind;
        side = invert(side);
    } while (x.attacker(side, from, kind));
    Score v = gains[--n];
    while (n > 0) v = gains[--n] - std::max(0, v);
    return v;
}

void Search_Worker::order_moves(const Board& b, int ply, Move_Vector& moves) {
    Sort_Key keys[256];
    key_moves(b, ply, moves, keys);
    for (int i = 0; i + 1 < moves.count; i++) pick_best(moves, keys, i);
}

void Search_Worker::key_moves(const Board& b, int ply, const Move_Vector& moves, Sort_Key* sort_keys,
                              Score* exchanges) {
    int count = moves.count;
    if (count == 0) return;
    Score unused[256];
    if (!exchanges) exchanges = unused;

    TT_Entry entry;
    const bool e = tt_probe(b, entry);
    const Move hash_move = e ? entry.move : NULL_MOVE;
    int material = b.material[WHITE] + b.material[BLACK];
    // the entries are at most their maximum, so the numerators stay below 500 * 2^54 < 2^63
    const Divider by_history_max(history_max ? history_max : 1);
    const Divider by_mate_history_max(mate_history_max ? mate_history_max : 1);
    bool recapture_ply = ply > 0;
    int last_to = recapture_ply ? int(current_line[ply - 1].to) : -1;

    // Only a move to the square of the hash move or of a killer can equal one of them: the
    // other moves skip the comparisons.
    bitboard special = masks_0[mate_killers[ply].to] | masks_0[killers[ply].to] | masks_0[killers2[ply].to];
    if (e) special |= masks_0[hash_move.to];
    if (ply > 1)
        special |= masks_0[mate_killers[ply - 2].to] | masks_0[killers[ply - 2].to] | masks_0[killers2[ply - 2].to];

    // the key of moves[i], without its place in the list
    auto key_of_move = [&](int i) -> int32 {
        const Move m = moves.moves[i];
        int32 key = 0;
        exchanges[i] = NO_EXCHANGE;
        const bool maybe_special = special & masks_0[m.to];
        if (maybe_special) {
            if (e && m == hash_move) return 150000;
            if (m == mate_killers[ply]) return 125000;
            if (ply > 1 && m == mate_killers[ply - 2]) return 124999;
        }
        if (m.is_capture()) {
            Score s = exchanges[i] = see_inner(b, m);
            if (recapture_ply && int(m.to) == last_to) return s + 50000;
            if (s > 0) return s + 100000;
            if (s == 0) return 50000;
            key = s;  // a losing capture competes with the quiet moves
        } else if (m.get_promote() == QUEEN) {
            return 75000;
        }

        if (maybe_special) {
            if (m == killers[ply]) return key + 25000;
            if (ply > 1 && m == killers[ply - 2]) return key + 24999;
            if (m == killers2[ply]) return key + 10000;
            if (ply > 1 && m == killers2[ply - 2]) return key + 9999;
        }
        if (is_castle(m)) return key + 5000;
        // an empty entry adds nothing
        uint64_t h = 0;
        const uint64_t mh = mate_history[m.from][m.to], hh = history[m.from][m.to];
        if (mh != 0 && mate_history_max != 0) h += by_mate_history_max(500 * mh);
        // no entry exceeds history_max, so with it at 0 every entry is 0 too; the division
        // of 0 is 0, and taking it always spares a branch that goes either way
        h += by_history_max(100 * hh);
        const Kind k = m.get_kind();
        const Blend(&squares)[64] = blend_table.entry[m.get_color()][k];
        const int gain = blend_table.flat[k] ? squares[m.to].endgame - squares[m.from].endgame
                                             : psq(squares, m.to, material) - psq(squares, m.from, material);
        return key + int32(h) + gain;
    };
    for (int i = 0; i < count; i++) sort_keys[i] = sort_key(key_of_move(i), i);
}

void Search_Worker::collect_fail_high(int ply, const Move& m, Score score, int depth) {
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

void Search_Worker::update_history(int depth, int ply, const Move& m, Score score) {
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

void Search_Worker::age_ordering_tables(bool clear) {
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
