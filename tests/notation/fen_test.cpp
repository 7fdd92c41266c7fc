// Reading and writing FEN, and the display text.
#include <sstream>

#include "../board/helpers.h"

namespace {

using board_test::expect_consistent;

// Gives the text the reader threw, or a marker when it threw nothing, so one comparison covers
// both outcomes. Only std::string is caught; another exception type would fail the test that
// called this.
std::string error_of(const std::string& text) {
    try {
        board_from(text);
    } catch (const std::string& s) {
        return s;
    }
    return "(accepted)";
}

// These texts are already in the form to_fen writes: six fields, rights in KQkq order, plain
// counters. The reader does not judge the position, so an en passant square with no pawn near it
// survives, and 65535 is the largest counter kept.
TEST(Fen, RoundTrips) {
    const char* fens[] = {
        START_FEN,
        KIWIPETE,
        ROOK_ENDGAME,
        PROMOTIONS_IN_CHECK,
        PROMOTION_BY_CAPTURE,
        CASTLED_MIDDLEGAME,
        "8/8/8/8/8/8/8/K6k b - e3 0 1",
        "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w Kq d6 0 3",
        "4k3/8/8/8/8/8/8/4K3 b - - 65535 65535",
    };
    for (const char* f : fens) {
        Board b = board_from(f);
        EXPECT_EQ(b.to_fen(), f);
        expect_consistent(b, f);
    }
}

TEST(Fen, FieldsAndDefaults) {
    ensure_tables();
    // No fields at all is valid input: an empty board, White to move and all four castling rights,
    // even without kings.
    Board empty = Board::from_fen(string_vector{}, false);
    EXPECT_EQ(empty.occupied, 0u);
    EXPECT_EQ(empty.to_move, WHITE);
    EXPECT_EQ(empty.flags(), 0xCC);
    EXPECT_EQ(empty.to_fen(), "8/8/8/8/8/8/8/8 w KQkq - 0 0");

    struct Row {
        const char* text;
        const char* written;
    };
    // The castling default depends on what is given: a placement alone keeps KQkq, but once a side
    // is named a missing castling field means no rights. The side is taken from its first letter
    // in either case. A counter that is not wholly digits becomes 0, so "1a" is not 1, and one too
    // large stops at 65535. In the placement a 0 skips nothing: K05k fills 1 + 5 + 1 squares, and
    // the missing eighth is written as the final 1.
    const Row rows[] = {
        {"8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/K6k w KQkq - 0 0"},
        {"8/8/8/8/8/8/8/K6k w", "8/8/8/8/8/8/8/K6k w - - 0 0"},
        {"8/8/8/8/8/8/8/K6k B", "8/8/8/8/8/8/8/K6k b - - 0 0"},
        {"8/8/8/8/8/8/8/K6k white", "8/8/8/8/8/8/8/K6k w - - 0 0"},
        {"8/8/8/8/8/8/8/K6k W qkQK", "8/8/8/8/8/8/8/K6k w KQkq - 0 0"},
        {"8/8/8/8/8/8/8/K6k w -K-x", "8/8/8/8/8/8/8/K6k w K - 0 0"},
        {"8/8/8/8/8/8/8/K6k w - - x 7", "8/8/8/8/8/8/8/K6k w - - 0 7"},
        {"8/8/8/8/8/8/8/K6k w - - 12 x", "8/8/8/8/8/8/8/K6k w - - 12 0"},
        {"8/8/8/8/8/8/8/K6k w - - 1a 9 extra fields", "8/8/8/8/8/8/8/K6k w - - 0 9"},
        {"8/8/8/8/8/8/8/K6k w - e3x 4 5", "8/8/8/8/8/8/8/K6k w - e3 4 5"},
        {"8/8/8/8/8/8/8/K6k w - a1 4 5", "8/8/8/8/8/8/8/K6k w - - 4 5"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
        {"8/8/8/8/8/8/8/K6k w - - 99999999999999999999 70000", "8/8/8/8/8/8/8/K6k w - - 65535 65535"},
        {"8/8/8/8/8/8/8/K05k", "8/8/8/8/8/8/8/K5k1 w KQkq - 0 0"},
        {"8/8/8/8/8/8/8/K6k;w;-;-;3;4", "8/8/8/8/8/8/8/K6k w - - 3 4"},
        {"  8/8/8/8/8/8/8/K6k\tw - -  3 4 ", "8/8/8/8/8/8/8/K6k w - - 3 4"},
        {"8/8/8/8/8/8/8/K*6k", "8/8/8/8/8/8/8/K6k w KQkq - 0 0"},
        {"8/8/8/8", "8/8/8/8/8/8/8/8 w KQkq - 0 0"},
        {"8/8/8/8/8/8/8/K6k/ b", "8/8/8/8/8/8/8/K6k b - - 0 0"},  // a closing "/" opens no ninth rank
    };
    for (const Row& r : rows) {
        Board b = board_from(r.text);
        EXPECT_EQ(b.to_fen(), r.written) << "[" << r.text << "]";
        expect_consistent(b, r.text);
    }
    // the spelled-out start position has counters 0 0 when the last two fields are missing
    Board four = board_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(four.half_move_clock, 0);
    EXPECT_EQ(four.full_move_number, 0);
    // e3 is 4 + 8 * 2 = 20.
    EXPECT_EQ(board_from("8/8/8/8/8/8/8/K6k b - e3 0 1").en_passant, 20);
}

TEST(Fen, PositionOnlyLeavesTheCounters) {
    // With the second argument true the counters 17 and 42 are left unread, while the side and the
    // en passant square are still taken.
    Board b = board_from("8/8/8/8/8/8/8/K6k b - e3 17 42", true);
    EXPECT_EQ(b.half_move_clock, 0);
    EXPECT_EQ(b.full_move_number, 0);
    EXPECT_EQ(b.en_passant, 20);
    EXPECT_EQ(b.to_move, BLACK);
}

TEST(Fen, StartPositionIsTheStartText) {
    Board b = start_board();
    EXPECT_EQ(b.to_fen(), START_FEN);
    EXPECT_EQ(b.hash, board_from(START_FEN).hash);
    EXPECT_EQ(b.half_move_clock, 0);
    // The start position counts from move 1, unlike a FEN without counters, which gives 0.
    EXPECT_EQ(b.full_move_number, 1);
}

TEST(Fen, DisplayText) {
    Board b = start_board();
    // The first line holds the FEN fields after the placement, then the ranks follow from the
    // eighth down. There is no newline after the last rank, and the stream operator must give the
    // same text.
    const std::string start =
        "w KQkq - 0 1\n"
        "r n b q k b n r\n"
        "p p p p p p p p\n"
        ". . . . . . . .\n"
        ". . . . . . . .\n"
        ". . . . . . . .\n"
        ". . . . . . . .\n"
        "P P P P P P P P\n"
        "R N B Q K B N R";
    EXPECT_EQ(b.to_string(), start);
    std::ostringstream os;
    os << b;
    EXPECT_EQ(os.str(), start);

    Board c = board_from("8/8/8/8/4Pp2/8/8/K6k b - e3 4 40");
    EXPECT_EQ(c.to_string(),
              "b - e3 4 40\n"
              ". . . . . . . .\n"
              ". . . . . . . .\n"
              ". . . . . . . .\n"
              ". . . . . . . .\n"
              ". . . . P p . .\n"
              ". . . . . . . .\n"
              ". . . . . . . .\n"
              "K . . . . . . k");
}

TEST(Fen, BadPieceLettersThrow) {
    EXPECT_EQ(error_of("8/8/8/8/8/8/8/K6X w - - 0 1"), "Failure in to_kind");
    // A seventh field is ignored, not refused.
    EXPECT_EQ(error_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x"), "(accepted)");
    // quoted, the whole text is one field: the side letter then reads as a piece
    string_vector one = tokenize("\"8/8/8/8/8/8/8/K6k w - - 0 1\"");
    // The quotes must keep the spaces inside one word, or the reader would get ordinary fields and
    // the check below would prove nothing. K6k has already filled rank 1 when the side letter
    // comes, yet the error expected is the one for an unknown piece.
    ASSERT_EQ(one.size(), 1u);
    try {
        Board::from_fen(one, false);
        // Reached only if nothing was thrown; without it an accepted FEN would pass unnoticed.
        ADD_FAILURE() << "a quoted FEN was read";
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Failure in to_kind");
    }
}

TEST(Fen, PlacementOffTheBoardIsRefused) {
    struct Row {
        const char* text;
        const char* error;
    };
    // Ranks are named as on the board, so the first group is rank 8 and the seventh is rank 2. In
    // "44k" the digits already make eight squares and the king would be the ninth. Anything after
    // a ninth slash is refused, even a second slash, though a single closing one is accepted. The
    // en passant field needs a lower-case file and a rank from 1 to 8.
    const Row rows[] = {
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Bad FEN: rank 8 has more than eight squares"},
        {"9/8/8/8/8/8/8/8 w - - 0 1", "Bad FEN: rank 8 has more than eight squares"},
        {"8/8/8/8/8/8/44k/8 w - - 0 1", "Bad FEN: rank 2 has more than eight squares"},
        {"8/8/8/8/8/8/8/7K1 w - - 0 1", "Bad FEN: rank 1 has more than eight squares"},
        {"8/8/8/8/8/8/8/K7k w - - 0 1", "Bad FEN: rank 1 has more than eight squares"},
        {"8/8/8/8/8/8/8/8/K w - - 0 1", "Bad FEN: more than eight ranks"},
        {"8/8/8/8/8/8/8/8/8 w - - 0 1", "Bad FEN: more than eight ranks"},
        {"8/8/8/8/8/8/8/8//k w - - 0 1", "Bad FEN: more than eight ranks"},
        {"4k3/8/8/8/8/8/8/4K3 w - z9 0 1", "Bad FEN: en-passant field \"z9\" is not a square"},
        {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", "Bad FEN: en-passant field \"e\" is not a square"},
        {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "Bad FEN: en-passant field \"e9\" is not a square"},
        {"4k3/8/8/8/8/8/8/4K3 w - E3 0 1", "Bad FEN: en-passant field \"E3\" is not a square"},
    };
    for (const Row& r : rows) EXPECT_EQ(error_of(r.text), r.error) << r.text;
    // the en-passant field is read in both forms
    try {
        board_from("4k3/8/8/8/8/8/8/4K3 w - q1 0 1", true);
        ADD_FAILURE();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Bad FEN: en-passant field \"q1\" is not a square");
    }
}

TEST(Fen, HashIsRightWhateverTheFieldOrder) {
    // the same position reached by reading and by building it piece by piece
    Board r = board_from("r3k3/8/8/3pP3/8/8/8/4K2R w Kq d6 5 9");
    ensure_tables();
    Board b;
    b.set_piece(ROOK, BLACK, 56);
    b.set_piece(KING, BLACK, 60);
    b.set_piece(PAWN, BLACK, 35);
    b.set_piece(PAWN, WHITE, 36);
    b.set_piece(KING, WHITE, 4);
    b.set_piece(ROOK, WHITE, 7);
    // Rights 0 and 3 are White's a-side and Black's h-side, so clearing them leaves the Kq of the
    // text.
    b.set_castle_right(0, false);
    b.set_castle_right(3, false);
    // Setting en_passant is a plain assignment that leaves the hash alone, so its key is mixed in
    // by hand. Both lines must name the same square: d6 is 3 + 8 * 5 = 43.
    b.hash ^= en_passant_keys[43];
    b.en_passant = 43;
    // The counters 5 and 9 were read into r but never set on b, so equal hashes also show that the
    // counters take no part in them.
    EXPECT_EQ(r.hash, b.hash);
    EXPECT_EQ(r.pawn_hash, b.pawn_hash);
    expect_consistent(r);
}

}  // namespace
