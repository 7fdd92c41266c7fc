// Pawn structure (passed, connected, backward, isolated and doubled pawns) and the cache that
// lets every position with the same pawns and side to move pay for it once.
#include "eval/eval.h"

Pawn_Hash_Table pawn_hash_table;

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

// One rank towards colour c's far side, or back; squares pushed off the board vanish, so a
// pawn a FEN has put on its last or first rank simply has no square there.
inline bitboard forward(bitboard x, Color c) { return c == WHITE ? x << 8 : x >> 8; }
inline bitboard backward(bitboard x, Color c) { return c == WHITE ? x >> 8 : x << 8; }

}  // namespace

int Eval::pawn_structure(Color c) const {
    const Color other = invert(c);
    const bitboard own = b.pawns & b.color_to_board(c);
    const bitboard enemy = b.pawns & b.color_to_board(other);
    const bitboard enemy_attacks = b.get_pawn_attacks(other);
    int sum = 0;

    for (bitboard x = own; x; x &= x - 1) {
        const int s = lowest_square(x);
        const int file = s & 7, rank = s >> 3;
        const bitboard beside = adjacent_files[s] & (0xFFull << (8 * rank));
        const bitboard front = forward(masks_0[s], c);

        const bool phalanx = own & beside;
        const bool leading = own & forward(beside, c);
        const bool defended = own & backward(beside, c);
        const bool front_empty = !(b.occupied & front);
        const bool front_attacked = enemy_attacks & front;
        const bool passed = !(enemy & ranks_ahead[c][s] & ((FILE_A << file) | adjacent_files[s]));
        const bool isolated = !(own & adjacent_files[s]);
        const bool doubled = b.pawn_file_counts[c][file] > 1;

        // The order matters: a pawn that has fallen behind its neighbour and cannot step up
        // to it safely is weak even when another pawn defends it.
        bool connected = false, weak = false;
        if (phalanx)
            connected = true;
        else if (front_empty && leading && front_attacked)
            weak = true;
        else if (defended || (front_empty && leading))
            connected = true;

        int bonus = passed ? (connected ? passed_connected_bonus[c][rank] : passed_bonus[c][rank])
                           : (connected ? connected_bonus[c][rank] : 0);
        // Backward, isolated or doubled: one penalty however many apply.
        int penalty = (weak || isolated || doubled) ? weak_pawn_penalty : 0;
        sum += bonus - penalty;
    }
    return sum;
}

Score Eval::pawn_score() const {
    Pawn_Hash_Table& t = pawns;
    const hash_t key = b.pawn_hash;
    Pawn_Hash_Entry& e = t.entries[key % Pawn_Hash_Table::size];
    if (e.key == key) {
        t.hits++;
        return e.score;
    }
    t.misses++;
    Score s = pawn_structure(WHITE) - pawn_structure(BLACK);
    t.stores++;
    if (e.key != 0) t.collisions++;
    e.key = key;
    e.score = s;
    return s;
}
