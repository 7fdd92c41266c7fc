// Chess960 castling on the board: the castles generated from any start and where they put
// king and rook, the castles refused, the rights that rook and king moves take away, and the
// keys of rights that name rooks off the corners.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "helpers.h"

namespace {

using board_test::expect_consistent;

std::string castles_of(const Board& b) {
    std::string out;
    for (const Move& m : legal_moves(b))
        if (m.castle) out += (out.empty() ? "" : " ") + b.to_calg(m);
    return out;
}

// Each castle from its position, written as the king taking its rook, and the position after
// it; the king ends on the g- or c-file, the rook beside it on the f- or d-file.
TEST(Chess960, CastlesPutKingAndRookOnTheirFiles) {
    struct Row {
        const char* what;
        const char* fen;
        const char* move;
        const char* after;
    };
    const Row rows[] = {
        {"the standard geometry, h-side", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1h1",
         "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1"},
        {"the standard geometry, a-side", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1a1",
         "4k3/8/8/8/8/8/8/2KR3R b - - 1 1"},
        {"king on b1, rook on a1: the king crosses to c1, the rook over it to d1", "4k3/8/8/8/8/8/8/RK5R w KQ - 0 1",
         "b1a1", "4k3/8/8/8/8/8/8/2KR3R b - - 1 1"},
        {"king on g1, rook on h1: the king stays", "4k3/8/8/8/8/8/8/R5KR w KQ - 0 1", "g1h1",
         "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1"},
        {"king on f1, rook on g1: king and rook change places", "4k3/8/8/8/8/8/8/R4KR1 w KQ - 0 1", "f1g1",
         "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1"},
        {"king on d1, rook on c1: king and rook change places", "4k3/8/8/8/8/8/8/2RK3R w KQ - 0 1", "d1c1",
         "4k3/8/8/8/8/8/8/2KR3R b - - 1 1"},
        {"king on c1, rook on b1: the king stays, the rook passes it", "4k3/8/8/8/8/8/8/1RK4R w KQ - 0 1", "c1b1",
         "4k3/8/8/8/8/8/8/2KR3R b - - 1 1"},
        {"king on b1, rook on c1: both cross to the far side", "4k3/8/8/8/8/8/8/1KR5 w K - 0 1", "b1c1",
         "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"an inner rook named by its file", "4k3/8/8/8/8/8/8/RR1K3R w B - 0 1", "d1b1",
         "4k3/8/8/8/8/8/8/R1KR3R b - - 1 1"},
        {"Black, h-side, the other right kept", "rk2r3/8/8/8/8/8/8/4K3 b kq - 0 1", "b8e8",
         "r4rk1/8/8/8/8/8/8/4K3 w - - 1 2"},
        {"Black, a-side, from Shredder-FEN", "1r3kr1/8/8/8/8/8/8/4K3 b bg - 3 9", "f8b8",
         "2kr2r1/8/8/8/8/8/8/4K3 w - - 4 10"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Board b = board_960(r.fen);
        const Move m = legal_move(b, r.move);
        ASSERT_NE(m, NULL_MOVE) << r.move << " is not legal; castles: " << castles_of(b);
        EXPECT_TRUE(m.castle);
        EXPECT_EQ(b.to_san(m), m.to > m.from ? "O-O" : "O-O-O");
        ASSERT_TRUE(b.apply(m));
        EXPECT_EQ(b.to_fen(), r.after);
        expect_consistent(b, r.fen);
        EXPECT_TRUE(b.to_move == WHITE ? b.black_castled_kingside || b.black_castled_queenside
                                       : b.white_castled_kingside || b.white_castled_queenside);
    }
}

// The castles a position offers, or none, each for the rule that forbids the others.
TEST(Chess960, CastlesAreOfferedOnlyWhenTheRulesAllow) {
    struct Row {
        const char* what;
        const char* fen;
        const char* castles;
    };
    const Row rows[] = {
        {"both wings open", "4k3/8/8/8/8/8/8/1R2K1R1 w BG - 0 1", "e1g1 e1b1"},
        {"a piece on the king's path", "4k3/8/8/8/8/8/8/1R2KNR1 w BG - 0 1", "e1b1"},
        {"a piece on the rook's path only", "4k3/8/8/8/8/8/8/RN1K3R w AH - 0 1", "d1h1"},
        {"a piece on the king's last square beyond the rook", "4k3/8/8/8/8/8/8/R2KR1N1 w AE - 0 1", "d1a1"},
        {"the king's last square taken", "4k3/8/8/8/8/8/8/R1NK3R w AH - 0 1", "d1h1"},
        {"the rook's last square taken, off the king's path", "4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", ""},
        {"the king in check", "4r1k1/8/8/8/8/8/8/R3K1R1 w AG - 0 1", ""},
        {"the king in check from a rook that the castling rook would shut out", "4k3/8/8/8/8/8/8/R3r1KR w AH - 0 1",
         ""},
        {"a square the king crosses attacked", "4kr2/8/8/8/8/8/8/R1K4R w AH - 0 1", "c1a1"},
        {"the king's last square attacked", "2r1k3/8/8/8/8/8/8/R3K2R w AH - 0 1", "e1h1"},
        {"the rook's squares may be attacked", "1r2kr2/8/8/8/8/8/8/R3K2R w AH - 0 1", "e1a1"},
        {"the rook that leaves uncovers the king's square to a queen behind it", "4k3/8/8/8/8/8/8/qRK4R w BH - 0 1",
         "c1h1"},
        {"only the rights held castle", "4k3/8/8/8/8/8/8/R3K2R w A - 0 1", "e1a1"},
        {"no rights, no castles", "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", ""},
        {"a king on g1 next to its rook", "4k3/8/8/8/8/8/8/R5KR w AH - 0 1", "g1h1 g1a1"},
        {"a king on b1 next to its rook", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", "b1h1 b1a1"},
    };
    for (const Row& r : rows) EXPECT_EQ(castles_of(board_960(r.fen)), r.castles) << r.what << ": " << r.fen;
}

// Standard castling is the king's two-square move, as it has always been; under Chess960 the
// same castle is the king taking its rook, and both give the same position.
TEST(Chess960, TheStandardStartCastlesAlikeUnderBothRules) {
    const char* fen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    Board standard = board_from(fen), chess960 = board_960(fen);
    EXPECT_EQ(standard.hash, chess960.hash);
    EXPECT_EQ(castles_of(standard), "");
    EXPECT_EQ(castles_of(chess960), "e1h1 e1a1");
    ASSERT_NE(legal_move(standard, "e1g1"), NULL_MOVE);
    EXPECT_EQ(legal_move(chess960, "e1g1"), NULL_MOVE) << "under Chess960, e1g1 names no castle";
    for (auto [plain, king_takes_rook] : {std::pair{"e1g1", "e1h1"}, std::pair{"e1c1", "e1a1"}}) {
        Board a = standard, b = chess960;
        ASSERT_TRUE(a.apply(legal_move(standard, plain)));
        ASSERT_TRUE(b.apply(legal_move(chess960, king_takes_rook)));
        EXPECT_EQ(a.to_fen(), b.to_fen());
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.flags(), b.flags());
    }
    EXPECT_EQ(Board::start_position(true).hash, Board::start_position().hash);
}

// A rook that moves or is taken takes its own right alone; a king move takes both.
TEST(Chess960, RooksAndKingsTakeTheirRightsWithThem) {
    struct Row {
        const char* fen;
        const char* move;
        const char* rights_after;
    };
    const Row rows[] = {
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", "b1b5", "Kkq"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", "g1g8", "Qq"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", "b1b8", "Kk"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", "e1d1", "kq"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 b BGbg - 0 1", "e8f7", "KQ"},
        // the rooks beyond the named ones go, and the rights stay, now those of the outermost rooks
        {"rr2k3/8/8/8/8/8/8/RR2K3 w Bb - 0 1", "a1a8", "Qq"},
        {"rr2k3/8/8/8/8/8/8/RR2K3 w Bb - 0 1", "b1b8", "-"},
        // a knight takes a named rook
        {"4k1r1/8/5N2/8/8/8/8/4K3 w g - 0 1", "f6g8", "-"},
    };
    for (const Row& r : rows) {
        Board b = board_960(r.fen);
        const Move m = legal_move(b, r.move);
        ASSERT_NE(m, NULL_MOVE) << r.fen << " " << r.move;
        ASSERT_TRUE(b.apply(m));
        EXPECT_EQ(tokenize(b.to_fen())[2], r.rights_after) << r.fen << " " << r.move;
        expect_consistent(b, r.fen);
    }
}

// Each right's key is that of its rook's square: rights naming other rooks give other keys,
// and the standard rights keep the standard keys.
TEST(Chess960, ARightsKeyNamesItsRook) {
    const Board outer = board_960("4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1");
    const Board inner = board_960("4k3/8/8/8/8/8/8/RR2K3 w B - 0 1");
    const Board none = board_960("4k3/8/8/8/8/8/8/RR2K3 w - - 0 1");
    EXPECT_EQ(outer.hash ^ none.hash, castle_keys[0]);
    EXPECT_EQ(inner.hash ^ none.hash, castle_rook_keys[1]);
    EXPECT_NE(inner.hash, outer.hash);
    for (int s = 0; s < 64; s++) {
        const bool home = s < 8 || s >= 56;
        EXPECT_EQ(castle_rook_keys[s] != 0, home) << s;
        for (int t = 0; t < s && home; t++) EXPECT_NE(castle_rook_keys[s], castle_rook_keys[t]) << s << " " << t;
    }
}

// The incremental key against the key from scratch after every move of 200 random games
// from random start positions, castles among them.
TEST(Chess960, KeysHoldThroughRandomGames) {
    std::mt19937 rng(960);
    int castles = 0, moves = 0;
    for (int game = 0; game < 200; game++) {
        Board b = board_960(chess960_start_fen(int(rng() % 960)));
        for (int ply = 0; ply < 200; ply++) {
            std::vector<Move> legal = legal_moves(b);
            if (legal.empty() || b.half_move_clock >= 100) break;
            // castles are taken when offered, so that games castle early and often
            Move m = legal[rng() % legal.size()];
            for (const Move& c : legal)
                if (c.castle && rng() % 2) m = c;
            castles += m.castle;
            ASSERT_TRUE(b.apply(m));
            moves++;
            ASSERT_EQ(b.hash, b.compute_hash()) << "game " << game << " ply " << ply << " " << b.to_fen();
        }
        expect_consistent(b, "end of game " + std::to_string(game));
    }
    EXPECT_GT(castles, 200);
    EXPECT_GT(moves, 20000);
}

// position_fault reads Chess960 rights by the rooks they name.
TEST(Chess960, PositionFaultReadsTheRightsByTheirRooks) {
    Board b = board_960("rk4r1/8/8/8/8/8/8/RK4R1 w AGag - 0 1");
    EXPECT_EQ(position_fault(b), "");
    Board moved = b;
    moved.clear_piece(ROOK, WHITE, 6);
    EXPECT_EQ(position_fault(moved), "White's h-side castling right without its rook on g1");
    Board king_gone = b;
    king_gone.clear_piece(KING, BLACK, 57);
    king_gone.set_piece(KING, BLACK, 49);
    EXPECT_EQ(position_fault(king_gone),
              "Black's a-side castling right without the king and its rook on the first rank");
    Board wrong_side = b;
    wrong_side.clear_piece(KING, WHITE, 1);
    wrong_side.set_piece(KING, WHITE, 7);
    EXPECT_EQ(position_fault(wrong_side), "White's h-side castling right with the rook on g1 on the king's other side");
}

}  // namespace
