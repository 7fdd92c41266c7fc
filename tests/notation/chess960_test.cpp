// Chess960 as text: X-FEN and Shredder-FEN castling fields read against the pieces and X-FEN
// written, the fields refused with their reasons, and castles in coordinate form and SAN;
// beside them, standard chess reading as it always has.
#include <gtest/gtest.h>

#include <string>

#include "common/positions.h"
#include "notation/notation.h"

namespace {

// The same rights written as X-FEN and as Shredder-FEN give one board, which writes X-FEN.
TEST(Chess960Fen, ReadsXFenAndShredderFenAndWritesXFen) {
    struct Row {
        const char* x_fen;
        const char* shredder_fen;
        Coord rooks[4];  // by right, for the rights held
    };
    const Row rows[] = {
        {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1",
         "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1",
         {4, 6, 60, 62}},
        {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", {0, 7, 56, 63}},
        // an inner rook is named by its file, the outermost one by K or Q
        {"rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", "rr2k2r/8/8/8/8/8/8/RR2K2R w HBhb - 0 1", {1, 7, 57, 63}},
        {"rr2k2r/8/8/8/8/8/8/RR2K2R w KQ - 0 1", "rr2k2r/8/8/8/8/8/8/RR2K2R w HA - 0 1", {0, 7, 56, 63}},
        {"1r2k1rr/8/8/8/8/8/8/4K3 b gq - 0 1", "1r2k1rr/8/8/8/8/8/8/4K3 b gb - 0 1", {0, 7, 57, 62}},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {0, 7, 56, 63}},
    };
    for (const Row& r : rows) {
        const Board x = board_960(r.x_fen), shredder = board_960(r.shredder_fen);
        EXPECT_EQ(x, shredder) << r.x_fen;
        EXPECT_EQ(x.to_fen(), r.x_fen);
        EXPECT_EQ(shredder.to_fen(), r.x_fen);
        for (int i = 0; i < 4; i++)
            if (x.castle_right(i)) {
                EXPECT_EQ(x.castle_rooks[i], r.rooks[i]) << r.x_fen << " right " << i;
            }
        EXPECT_EQ(x.hash, x.compute_hash());
    }
    // A placement alone names no rook, so under Chess960 it keeps no right.
    EXPECT_EQ(board_960("r3k2r/8/8/8/8/8/8/R3K2R").to_fen(), "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 0");
    EXPECT_EQ(board_960("").to_fen(), "8/8/8/8/8/8/8/8 w - - 0 0");
    EXPECT_EQ(board_960("").hash, board_from("8/8/8/8/8/8/8/8 w").hash);
    // The keys of standard positions do not change with the rules they are read under.
    EXPECT_EQ(board_960(START_FEN).hash, board_from(START_FEN).hash);
    EXPECT_EQ(board_960(KIWIPETE).hash, board_from(KIWIPETE).hash);
    EXPECT_EQ(board_960(KIWIPETE).to_fen(), KIWIPETE);
}

// A field that does not fit the pieces is refused with the reason, and setboard keeps its
// position (the reader throws before anything is set).
TEST(Chess960Fen, RefusesCastlingFieldsThatNameNoRook) {
    struct Row {
        const char* fen;
        const char* message;
    };
    const Row rows[] = {
        {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1",
         "Bad FEN: castling field Q: Q names no white rook on the king's rank towards the a-file"},
        {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1",
         "Bad FEN: castling field K: K names no white rook on the king's rank towards the h-file"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQC - 0 1", "Bad FEN: castling field KQC: C names no white rook on c1"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQh - 0 1", "Bad FEN: castling field KQh: h names no black rook on h8"},
        {"4k3/8/8/8/8/8/8/1RB1K2R w C - 0 1", "Bad FEN: castling field C: C names no white rook on c1"},
        {"4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1",
         "Bad FEN: castling field AB: the white king on e1 is not between its rooks on a1 and b1"},
        {"4k3/8/8/8/8/8/8/4K1RR w KG - 0 1",
         "Bad FEN: castling field KG: the white king on e1 is not between its rooks on h1 and g1"},
        {"4k3/8/8/8/8/8/8/R3K2R w HK - 0 1", "Bad FEN: castling field HK: the rook on h1 is named twice"},
        {"4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1",
         "Bad FEN: castling field KQ: the white king on e2 is not on its first rank"},
        {"4k3/8/8/8/8/8/8/RK1K3R w KQ - 0 1", "Bad FEN: castling field KQ: White has 2 kings, not one"},
        {"r3k2r/8/8/8/8/8/8/R6R w kq - 0 1", ""},
        {"r6r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Bad FEN: castling field KQkq: Black has 0 kings, not one"},
        {"4k3/8/8/8/8/8/8/R3K2R w K-Q - 0 1", "Bad FEN: castling field K-Q: '-' is not K, Q or a file letter"},
        {"4k3/8/8/8/8/8/8/R3K2R w KX - 0 1", "Bad FEN: castling field KX: 'X' is not K, Q or a file letter"},
    };
    for (const Row& r : rows) {
        std::string thrown;
        try {
            board_960(r.fen);
        } catch (const std::string& e) {
            thrown = e;
        }
        EXPECT_EQ(thrown, r.message) << r.fen;
    }
}

// Without Chess960 a Chess960 castling field reads as it always has: letters other than KQkq
// are passed over, and the form check of a UCI position refuses them.
TEST(Chess960Fen, StandardChessReadsAsBefore) {
    const Board b = board_from("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1");
    EXPECT_EQ(b.to_fen(), "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w - - 0 1");
    EXPECT_FALSE(b.chess960);
    string_vector shredder = tokenize("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1");
    EXPECT_EQ(fen_form_fault(shredder), "castling field GEge is not - or some of KQkq");
    string_vector same = shredder;
    EXPECT_EQ(fen_form_fault(same, true), "");
    string_vector bad = tokenize("4k3/8/8/8/8/8/8/4K3 w KI - 0 1");
    EXPECT_EQ(fen_form_fault(bad, true), "castling field KI is not - or some of KQkq and the rooks' files A-H, a-h");
    // X-FEN's KQkq under standard rules names the corners, as it always has
    EXPECT_EQ(position_fault(board_from("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1")),
              "castling right K without the king on e1 and the rook on h1");
}

// In coordinate form a Chess960 castle is the king taking its own rook, read and written so;
// in SAN it is O-O or O-O-O, and a king move to its rook's square in SAN is no castle.
TEST(Chess960Notation, CastlesAsTheKingTakingItsRookAndAsOO) {
    const Board b = board_960("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1");
    const Move short_castle = b.from_calg("e1g1"), long_castle = b.from_calg("e1b1");
    EXPECT_TRUE(short_castle.castle);
    EXPECT_TRUE(long_castle.castle);
    EXPECT_EQ(find_legal_move(b, long_castle), long_castle);
    EXPECT_EQ(b.to_calg(long_castle), "e1b1");
    EXPECT_EQ(b.to_san(long_castle), "O-O-O");
    EXPECT_EQ(b.from_san("O-O-O"), long_castle);
    EXPECT_TRUE(b.from_san("O-O-O").castle);
    // the h-side castle crosses g1, which the rook on g8 attacks
    EXPECT_EQ(find_legal_move(b, short_castle), NULL_MOVE);
    EXPECT_THROW(b.from_san("O-O"), std::string);
    // the king's two-square step is no castle here, and text may not name one so
    EXPECT_EQ(find_legal_move(b, b.from_calg("e1c1")), NULL_MOVE);
    EXPECT_EQ(b.from_calg("e1b1q"), NULL_MOVE);
    const Board kings_rook = board_960("4k3/8/8/8/8/8/8/R5KR w KQ - 0 1");
    EXPECT_THROW(kings_rook.from_san("Kh1"), std::string);
    EXPECT_EQ(kings_rook.to_calg(kings_rook.from_san("O-O")), "g1h1");
    EXPECT_EQ(kings_rook.to_calg(kings_rook.from_san("O-O-O")), "g1a1");
    EXPECT_EQ(kings_rook.to_san(kings_rook.from_san("Kf2")), "Kf2");

    // Standard chess keeps its text: e1g1 is the castle, the king taking its rook is nothing.
    const Board standard = board_from("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(standard.to_calg(standard.from_san("O-O")), "e1g1");
    EXPECT_FALSE(standard.from_san("O-O").castle);
    EXPECT_EQ(find_legal_move(standard, standard.from_calg("e1h1")), NULL_MOVE);
}

}  // namespace
