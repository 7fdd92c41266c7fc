// Core value types: conversions, printers, move packing and equality, the move list.
#include <cstring>
#include <sstream>

#include "helpers.h"

namespace {

// Pins the exact contracts of the small value types: letters to kinds and back, error texts,
// material values, the bit layout of a packed move, its printed form, its equality and the bounded
// move list. The two helpers turn a printed move or a thrown string into plain text that the tests
// compare. The tests share no state and can run in any order. Equality looks at few fields of a
// move, so the layout test reads raw bits and getters, while the list tests use moves that differ
// in their squares.
std::string printed(const Move& m) {
    std::ostringstream os;
    os << m;
    return os.str();
}

// Takes a plain function pointer, so only lambdas without captures fit. Only a std::string is
// caught; an exception of another type passes through and fails the calling test. The fallback
// text matches none of the expected messages, so a missing throw shows up as a mismatch.
std::string thrown_by(void (*f)()) {
    try {
        f();
    } catch (const std::string& s) {
        return s;
    }
    return "(nothing thrown)";
}

TEST(Types, KindLettersBothWays) {
    struct Row {
        char upper, lower;
        Kind kind;
    };
    const Row rows[] = {{'P', 'p', PAWN},   {'R', 'r', ROOK},  {'N', 'n', KNIGHT},
                        {'B', 'b', BISHOP}, {'Q', 'q', QUEEN}, {'K', 'k', KING}};
    for (const Row& r : rows) {
        EXPECT_EQ(to_kind(r.upper), r.kind);
        EXPECT_EQ(to_kind(r.lower), r.kind);
        EXPECT_EQ(to_char(r.kind), r.upper);
    }
    // This works in one direction only: to_kind refuses '?', as the next test checks.
    EXPECT_EQ(to_char(NULL_KIND), '?');
}

TEST(Types, ConversionsThrowTheirMessages) {
    for (char c : {'?', 'x', 'O', '1', ' ', '\0'}) {
        try {
            to_kind(c);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining
            // characters are still tried.
            ADD_FAILURE() << "to_kind accepted '" << c << "'";
        } catch (const std::string& s) {
            EXPECT_EQ(s, "Failure in to_kind");
        }
    }
    EXPECT_EQ(thrown_by([] { to_char(Kind(6)); }), "Failure in to_char");
    EXPECT_EQ(thrown_by([] {
                  std::ostringstream os;
                  os << NULL_COLOR;
              }),
              "Failure in operator<< (Color c)");
    EXPECT_EQ(thrown_by([] {
                  std::ostringstream os;
                  os << Color(2);
              }),
              "Failure in operator<< (Color c)");
    EXPECT_EQ(thrown_by([] {
                  std::ostringstream os;
                  os << Kind(7);
              }),
              "Failure in operator<< (Kind k)");
}

TEST(Types, MaterialValues) {
    EXPECT_EQ(value(PAWN), 100);
    EXPECT_EQ(value(ROOK), 500);
    EXPECT_EQ(value(KNIGHT), 325);
    EXPECT_EQ(value(BISHOP), value(KNIGHT));
    EXPECT_EQ(value(QUEEN), 975);
    EXPECT_EQ(value(KING), 0);
    // One side's full set, with the king adding nothing: 800 + 2 * (500 + 325 + 325) + 975 = 4075.
    EXPECT_EQ(8 * value(PAWN) + 2 * (value(ROOK) + value(KNIGHT) + value(BISHOP)) + value(QUEEN), 4075);
    EXPECT_EQ(atoi('0'), 0);
    EXPECT_EQ(atoi('7'), 7);
}

TEST(Types, MovePacksIntoTheDocumentedBits) {
    uint32_t raw;
    // Copying the bytes shows the fields as they are stored, which operator== would not. The null
    // move has from, to and the en-passant bit at zero, and bits 12 to 25 (colour, kind, capture,
    // promotion) all set.
    std::memcpy(&raw, &NULL_MOVE, 4);
    EXPECT_EQ(raw, 0x03FFF000u);

    // White's e7xd8=N: from 52, to 59, WHITE, PAWN, takes a ROOK, becomes a KNIGHT
    Move m = make_move(52, 59, WHITE, PAWN, ROOK, KNIGHT, false);
    std::memcpy(&raw, &m, 4);
    // Each shift is the field's lowest bit: from 0, to 6, colour 12, kind 14, capture 18,
    // promotion 22. WHITE and PAWN are both 0 and leave no trace in the number.
    EXPECT_EQ(raw, 52u | 59u << 6 | 0u << 12 | 0u << 14 | 1u << 18 | 2u << 22);
    Move ep = make_move(36, 43, WHITE, PAWN, PAWN, NULL_KIND, true);
    std::memcpy(&raw, &ep, 4);
    // Shifting by 26 discards the fields below, so a result of 1 also shows that bits 27 to 31 are
    // clear.
    EXPECT_EQ(raw >> 26, 1u) << "en-passant bit alone above the promotion field";
    EXPECT_EQ(m.get_capture(), ROOK);
    EXPECT_EQ(m.get_promote(), KNIGHT);
    EXPECT_TRUE(m.is_capture());
    EXPECT_TRUE(ep.is_capture());
    EXPECT_FALSE(make_move(12, 28, WHITE, PAWN).is_capture());
    Move black = make_move(60, 62, BLACK, KING);
    EXPECT_EQ(black.get_color(), BLACK);
    EXPECT_EQ(black.get_kind(), KING);
}

TEST(Types, MovePrinter) {
    EXPECT_EQ(printed(make_move(12, 28, WHITE, PAWN)), "[Move from 12 => 28 WHITE PAWN NULL_KIND NULL_KIND 0]");
    EXPECT_EQ(printed(make_move(35, 44, BLACK, PAWN, PAWN, NULL_KIND, true)),
              "[Move from 35 => 44 BLACK PAWN PAWN NULL_KIND 1]");
    EXPECT_EQ(printed(make_move(52, 59, WHITE, PAWN, ROOK, QUEEN)), "[Move from 52 => 59 WHITE PAWN ROOK QUEEN 0]");

    // NULL_MOVE gets as far as its squares, then fails on its colour
    std::ostringstream os;
    try {
        os << NULL_MOVE;
        ADD_FAILURE() << "NULL_MOVE printed";
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Failure in operator<< (Color c)");
    }
    // The stream lives outside the try block, so what was written before the throw can still be
    // read.
    EXPECT_EQ(os.str(), "[Move from 0 => 0 ");
}

TEST(Types, MoveEqualityIsFromToAndPromotion) {
    Move a1a1 = make_move(0, 0, WHITE, QUEEN, ROOK);
    // Colour, kind and capture all differ from the null move's, yet both go from 0 to 0 without
    // promotion, so they compare equal.
    EXPECT_TRUE(a1a1 == NULL_MOVE);
    EXPECT_FALSE(a1a1 != NULL_MOVE);
    EXPECT_NE(make_move(52, 60, WHITE, PAWN, NULL_KIND, QUEEN), make_move(52, 60, WHITE, PAWN, NULL_KIND, KNIGHT));
    EXPECT_EQ(make_move(36, 43, WHITE, PAWN, PAWN, NULL_KIND, true), make_move(36, 43, BLACK, KNIGHT));
    EXPECT_NE(make_move(12, 28, WHITE, PAWN), make_move(12, 20, WHITE, PAWN));
}

TEST(Types, MoveVectorCopiesAndPrepends) {
    Move_Vector empty;
    EXPECT_EQ(empty.count, 0);
    Move m = make_move(12, 28, WHITE, PAWN);
    Move_Vector one(m, empty);
    ASSERT_EQ(one.count, 1);
    EXPECT_EQ(one[0], m);

    Move_Vector a;
    // Each move gets its own squares, 0 to 8 up to 4 to 12, so a misplaced element would be
    // noticed by ==.
    for (int i = 0; i < 5; i++) a.push(make_move(Coord(i), Coord(i + 8), WHITE, ROOK));
    Move_Vector b(m, a);
    ASSERT_EQ(b.count, 6);
    EXPECT_EQ(b[0], m);
    for (int i = 0; i < 5; i++) EXPECT_EQ(b[uint8(i + 1)], a[uint8(i)]);

    Move_Vector c;
    // Assigning to an existing list exercises operator=; initialising c from b would call the copy
    // constructor, which d covers.
    c = b;
    ASSERT_EQ(c.count, 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(c[uint8(i)], b[uint8(i)]);
    Move_Vector d(c);
    EXPECT_EQ(d.count, 6);
    d.clear();
    EXPECT_EQ(d.count, 0);
}

TEST(Types, FullMoveVectorDropsInsteadOfWrapping) {
    Move_Vector v;
    // The pair of squares is different for all 300 pushes. Were an index to wrap at 256, push 256
    // (from 0, to 5) would overwrite the first move (from 0, to 1), and the check of v[0] would
    // fail.
    for (int i = 0; i < 300; i++) v.push(make_move(Coord(i % 64), Coord((i / 64) + 1), WHITE, QUEEN));
    EXPECT_EQ(v.count, Move_Vector::capacity);
    EXPECT_TRUE(v.full());
    EXPECT_EQ(v[0], make_move(0, 1, WHITE, QUEEN)) << "the first moves survive";

    Move lead = make_move(12, 28, WHITE, PAWN);
    // Prepending to a full list still puts the new move first and shifts the others up, so one
    // move of v finds no room and the count stays at capacity.
    Move_Vector w(lead, v);
    EXPECT_EQ(w.count, Move_Vector::capacity);
    EXPECT_EQ(w[0], lead);
    EXPECT_EQ(w[1], v[0]);
}

}  // namespace
