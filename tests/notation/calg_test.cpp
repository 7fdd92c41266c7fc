// Moves in coordinate form.
#include "../board/helpers.h"

namespace {

// Squares are numbered along the ranks from a1 = 0, so a square is file + 8 * rank with both
// counted from zero. The five literals pin the corners and one inner square; the loop then proves
// the naming for the whole board.
TEST(Calg, SquareNames) {
    ensure_tables();
    EXPECT_EQ(coord_to_string(0), "a1");
    EXPECT_EQ(coord_to_string(7), "h1");
    EXPECT_EQ(coord_to_string(12), "e2");
    EXPECT_EQ(coord_to_string(56), "a8");
    EXPECT_EQ(coord_to_string(63), "h8");
    for (int s = 0; s < 64; s++) {
        std::string name = coord_to_string(Coord(s));
        // An ASSERT, because the next line indexes both characters. Taking the name apart must
        // give the square back: "e2" is 4 + 8 * 1 = 12.
        ASSERT_EQ(name.size(), 2u);
        EXPECT_EQ((name[0] - 'a') + 8 * (name[1] - '1'), s);
    }
}

// The moves are made by hand and need not fit the start position: square 52 holds a black pawn
// there, yet a white pawn moves from it. The text therefore comes from the move's own squares and
// promotion kind. A capture adds nothing to it, and the promotion letter is lower case for both
// colours.
TEST(Calg, Writing) {
    Board b = board_from(START_FEN);
    EXPECT_EQ(b.to_calg(make_move(12, 28, WHITE, PAWN)), "e2e4");
    EXPECT_EQ(b.to_calg(make_move(4, 6, WHITE, KING)), "e1g1");
    EXPECT_EQ(b.to_calg(make_move(52, 60, WHITE, PAWN, NULL_KIND, QUEEN)), "e7e8q");
    EXPECT_EQ(b.to_calg(make_move(52, 59, WHITE, PAWN, ROOK, ROOK)), "e7d8r");
    EXPECT_EQ(b.to_calg(make_move(52, 59, WHITE, PAWN, ROOK, KNIGHT)), "e7d8n");
    EXPECT_EQ(b.to_calg(make_move(11, 3, BLACK, PAWN, NULL_KIND, BISHOP)), "d2d1b");
}

TEST(Calg, ReadingFillsTheMoveFromTheBoard) {
    struct Row {
        const char* fen;
        const char* text;
        Color color;
        Kind kind, capture, promote;
        bool en_passant;
    };
    // An en passant row expects no capture, since the target square is empty, and relies on the
    // flag instead. The last row shows that an empty source square still gives a move, with the
    // colour of the side to move and no kind.
    const Row rows[] = {
        {START_FEN, "e2e4", WHITE, PAWN, NULL_KIND, NULL_KIND, false},
        {START_FEN, "g1f3", WHITE, KNIGHT, NULL_KIND, NULL_KIND, false},
        {START_FEN, "g1f3q", WHITE, KNIGHT, NULL_KIND, NULL_KIND, false},  // a fifth letter after a piece is ignored
        {START_FEN, "d1d7", WHITE, QUEEN, PAWN, NULL_KIND, false},         // not checked against the rules
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", WHITE, PAWN, NULL_KIND, QUEEN, false},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", WHITE, PAWN, NULL_KIND, QUEEN, false},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8nxyz", WHITE, PAWN, NULL_KIND, KNIGHT, false},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", WHITE, PAWN, NULL_KIND, NULL_KIND, false},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8r", WHITE, PAWN, ROOK, ROOK, false},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", WHITE, PAWN, NULL_KIND, NULL_KIND, true},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", BLACK, PAWN, NULL_KIND, NULL_KIND, true},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", BLACK, KING, NULL_KIND, NULL_KIND, false},
        {START_FEN, "e4e5", WHITE, NULL_KIND, NULL_KIND, NULL_KIND, false},  // nothing on e4
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        Move m = b.from_calg(r.text);
        SCOPED_TRACE(std::string(r.fen) + " " + r.text);
        std::string text = r.text;
        // The squares are worked out from the text, so the rows need not list them: "e2e4" gives 4
        // + 8 * 1 = 12 and 4 + 8 * 3 = 28.
        EXPECT_EQ(m.from, (text[0] - 'a') + 8 * (text[1] - '1'));
        EXPECT_EQ(m.to, (text[2] - 'a') + 8 * (text[3] - '1'));
        EXPECT_EQ(m.get_color(), r.color);
        EXPECT_EQ(m.get_kind(), r.kind);
        EXPECT_EQ(m.get_capture(), r.capture);
        EXPECT_EQ(m.get_promote(), r.promote);
        EXPECT_EQ(bool(m.en_passant), r.en_passant);
        EXPECT_EQ(m.unused, 0u);
    }
}

// The captured pawn stands on d5, not on the target d6, so apply has to remove it by the en
// passant flag. The expected FEN has no pawn left on d5.
TEST(Calg, EnPassantReadAsTextTakesThePawn) {
    Board b = board_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    Move m = b.from_calg("e5d6");
    ASSERT_TRUE(b.apply(m));
    EXPECT_EQ(b.to_fen(), "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1");
    board_test::expect_consistent(b);
}

TEST(Calg, UnreadableTextGivesTheNullMove) {
    Board b = board_from("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    // Too short, a file or rank off the board, upper case, file and rank swapped, or a pawn move
    // whose fifth character is no promotion letter.
    const char* texts[] = {"",     "e",    "e7",    "e7e",   "i7e8",  "e9e8",  "e7e0",
                           "E7E8", "7e8e", "e7e8x", "e7e8?", "e7e8+", "e7e8 ", "\xff\xfe\xfd\xfc",
                           "a1h"};
    for (const char* t : texts) {
        Move m = b.from_calg(t);
        EXPECT_EQ(m, NULL_MOVE) << "[" << t << "]";
        EXPECT_EQ(m.get_color(), NULL_COLOR) << "[" << t << "]";
        EXPECT_EQ(m.get_kind(), NULL_KIND) << "[" << t << "]";
    }
}

TEST(Calg, WrittenMovesReadBackAsTheSameMoves) {
    const char* fens[] = {
        START_FEN,
        KIWIPETE,
        PROMOTIONS_IN_CHECK,
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    };
    for (const char* f : fens) {
        Board b = board_from(f);
        Move_Vector moves(b);
        for (int i = 0; i < moves.count; i++) {
            const Move& m = moves.moves[i];
            Move back = b.from_calg(b.to_calg(m));
            EXPECT_EQ(back, m) << f << " " << b.to_calg(m);
            EXPECT_EQ(back.get_kind(), m.get_kind());
            EXPECT_EQ(bool(back.en_passant), bool(m.en_passant));
            // en passant reads as no capture (the square is empty); the flag tells apply
            EXPECT_EQ(back.get_capture(), m.en_passant ? NULL_KIND : m.get_capture());
            // Each move is applied to fresh copies, which keeps b as the position the list was
            // made for. The results are compared rather than required to be true, so a move
            // refused in one form must be refused in the other. The hash is checked apart because
            // the FEN does not show it.
            Board x = b, y = b;
            EXPECT_EQ(x.apply(m), y.apply(back));
            EXPECT_EQ(x.to_fen(), y.to_fen());
            EXPECT_EQ(x.hash, y.hash);
        }
    }
}

}  // namespace
