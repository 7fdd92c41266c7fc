// Shared by the board, FEN and coordinate tests: a from-scratch check of every incrementally
// kept field, random walks that apply it, and move lists as text.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/positions.h"
#include "notation/notation.h"

namespace board_test {

inline std::vector<std::string> calg_list(const Board& b, const Move_Vector& moves) {
    std::vector<std::string> out;
    for (int i = 0; i < moves.count; i++) out.push_back(b.to_calg(moves.moves[i]));
    return out;
}

// Recomputes every derived field of the board from its colour and kind boards alone and
// compares; the piece keys are read by their documented index, not through the board.
inline void expect_consistent(const Board& b, const std::string& where = "") {
    SCOPED_TRACE(where);
    static const int values[6] = {100, 500, 325, 325, 975, 0};
    const bitboard kinds[6] = {b.pawns, b.rooks, b.knights, b.bishops, b.queens, b.kings};
    EXPECT_EQ(b.white & b.black, 0u);
    EXPECT_EQ(b.occupied, b.white | b.black);
    bitboard any_kind = 0;
    for (int k = 0; k < 6; k++) {
        for (int j = k + 1; j < 6; j++) EXPECT_EQ(kinds[k] & kinds[j], 0u) << "kinds overlap";
        any_kind |= kinds[k];
    }
    EXPECT_EQ(any_kind, b.occupied);

    hash_t h = b.to_move == WHITE ? side_key : 0;
    hash_t ph = h;
    const bool rights[4] = {bool(b.white_can_castle_queenside), bool(b.white_can_castle_kingside),
                            bool(b.black_can_castle_queenside), bool(b.black_can_castle_kingside)};
    // a right's key is that of the square of the rook it names; the corners hold the four
    // standard keys
    for (int i = 0; i < 4; i++)
        if (rights[i]) h ^= castle_rook_keys[b.castle_rooks[i]];
    h ^= en_passant_keys[b.en_passant];
    Score material[2] = {0, 0};
    int opening[2] = {0, 0}, endgame[2] = {0, 0};
    int counts[2][6] = {}, files[2][8] = {};
    bitboard r45 = 0, r90 = 0, r135 = 0;
    for (int s = 0; s < 64; s++) {
        bitboard m = bitboard(1) << s;
        if (!(b.occupied & m)) continue;
        int c = b.white & m ? WHITE : BLACK;
        int k = 0;
        while (k < 6 && !(kinds[k] & m)) k++;
        if (k == 6) {
            ADD_FAILURE() << "square " << s << " is occupied but in no kind board";
            continue;
        }
        hash_t key = piece_keys[(c == WHITE ? 384 : 0) + k * 64 + s];
        h ^= key;
        if (k == PAWN) {
            ph ^= key;
            files[c][s % 8]++;
        }
        material[c] += values[k];
        int i = c == WHITE ? s ^ 56 : s;
        opening[c] += opening_psq_table[k][i];
        endgame[c] += endgame_psq_table[k][i];
        counts[c][k]++;
        r45 |= masks_45[s];
        r90 |= masks_90[s];
        r135 |= masks_135[s];
    }
    EXPECT_EQ(b.hash, h) << "hash";
    EXPECT_EQ(b.pawn_hash, ph) << "pawn_hash";
    EXPECT_EQ(b.compute_hash(), b.hash) << "compute_hash";
    EXPECT_EQ(b.occupied_45, r45);
    EXPECT_EQ(b.occupied_90, r90);
    EXPECT_EQ(b.occupied_135, r135);
    for (int c = 0; c < 2; c++) {
        EXPECT_EQ(b.material[c], material[c]) << "material of " << c;
        EXPECT_EQ(b.psq_sums[c].opening, opening[c]) << "opening sum of " << c;
        EXPECT_EQ(b.psq_sums[c].endgame, endgame[c]) << "endgame sum of " << c;
        for (int k = 0; k < 6; k++) EXPECT_EQ(b.piece_counts[c][k], counts[c][k]) << c << " " << k;
        for (int f = 0; f < 8; f++) EXPECT_EQ(b.pawn_file_counts[c][f], files[c][f]) << c << " " << f;
    }
    EXPECT_LT(b.en_passant, 64);
}

// Plays random legal moves from b and checks the board after each one; stops at mate,
// stalemate or after max_plies.
inline void random_walk(Board b, std::mt19937& rng, int max_plies, const std::string& where) {
    for (int ply = 0; ply < max_plies; ply++) {
        std::vector<Move> moves = legal_moves(b);
        if (moves.empty()) return;
        Move m = moves[rng() % moves.size()];
        ASSERT_TRUE(b.apply(m));
        expect_consistent(b, where + " ply " + std::to_string(ply) + " " + b.to_fen());
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace board_test
