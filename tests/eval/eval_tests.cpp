// The static evaluation, term by term and as a whole. Every expected value below was worked
// out by hand from the scoring rules (squares, tables and weights), not taken from a run.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <sstream>
#include <vector>

#include "fixtures.h"
#include "notation/notation.h"

namespace {

// The position seen from the other side: ranks reversed, colours swapped, the other side to
// move. Files stay put, as the tables do not mirror them.
std::string flipped(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep;
    in >> placement >> side >> castling >> ep;
    std::string out, rank;
    for (char ch : placement + "/") {
        if (ch == '/') {
            out = rank + (out.empty() ? "" : "/") + out;
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch)) : char(std::toupper(ch));
        }
    }
    for (char& ch : castling)
        if (ch != '-')
            ch = std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch)) : char(std::toupper(ch));
    return out + (side == "w" ? " b " : " w ") + castling + " -";
}

struct Score_Row {
    const char* fen;
    Score white_to_move;  // the score with White to move; Black to move negates it
};

// Whole positions worked through every term.
//  - K+2N v K: material 650, psq -40 (both knights -20 on the first rank, Kd vs Kd endgame
//    30 each: O -40, E -40), win +10000, mobility 18 + 18 (three squares each, too far for
//    tropism).
//  - K+R v K+N: material 175, psq -10 (Nd6 10 in both tables), win +10000, mobility rook 10
//    squares x5 + 4 in the upper half = 54 against knight 7 x6 + 2 + tropism(5) 4 = 48, rook
//    on a pawnless file 5.
//  - K+2B (c1 dark, f1 light) v K: material 650, psq 0, win +10000, mobility (7 x8 + 2) x2 =
//    116, bishop pair 15.
//  - K+B+B on dark squares v K, and K+N+B+B v K: nobody can win, 0.
//  - Kingside structure with Ne5 on d4: material 425, psq (1025 x 45 + 7125 x 20) / 8150 =
//    23, knight mobility 8 x6 + 4 + tropism(3) 6 = 58, shelter 25 v 30, outpost 8 x3 = 24,
//    pawns 40 v 0 (Black's pawns stand connected on their second rank, worth nothing).
const Score_Row whole_positions[] = {
    {START_FEN, 0},
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 10646},
    {"4k3/8/3n4/8/8/8/8/R3K3 w - - 0 1", 10176},
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 10781},
    {"4k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1", 0},
    {"4k3/8/8/8/8/8/8/1NB1KB2 w - - 0 1", 0},
    {"6k1/5ppp/8/4N3/3P4/6P1/5P1P/6K1 w - - 0 1", 565},
    // Black's two knights: the adjustment goes the other way.
    {"1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", -10646},
};

TEST(Eval, WholePositionsScoreAsWorkedOut) {
    for (const Score_Row& r : whole_positions) {
        Board b = board_from(r.fen);
        EXPECT_EQ(fresh_score(b), r.white_to_move) << r.fen;
        b.set_color(BLACK);
        EXPECT_EQ(fresh_score(b), -r.white_to_move) << r.fen << " with Black to move";
    }
}

TEST(Eval, CastledBonusCountsInTheWholeScore) {
    Board b = board_from("6k1/5ppp/8/4N3/3P4/6P1/5P1P/6K1 w - - 0 1");
    b.white_castled_kingside = 1;
    EXPECT_EQ(fresh_score(b), 565 + 35);
}

// Colour-flipped positions score the same for the side to move. Positions whose rooks stand on
// a file holding pawns of one colour only are left out: the rook-file rule favours White there.
TEST(Eval, FlippingColoursKeepsTheScoreOfTheSideToMove) {
    const char* fens[] = {TWO_KNIGHTS, KIWIPETE, "6k1/5ppp/8/4N3/3P4/6P1/5P1P/6K1 w - - 0 1",
                          "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", CASTLED_MIDDLEGAME};
    for (const char* fen : fens) {
        Board b = board_from(fen);
        Board f = board_from(flipped(fen));
        EXPECT_EQ(fresh_score(b), fresh_score(f)) << fen << " against " << flipped(fen);
    }
}

// The board seen from the other side: every piece on its rank-mirrored square in the other
// colour, and the side to move, the castling rights, the castled flags and the en-passant
// square mirrored with it (the counters are kept).
Board mirrored(const Board& b) {
    Board m;
    for (int s = 0; s < 64; s++) {
        Kind k = b.get_kind(Coord(s));
        if (k != NULL_KIND) m.set_piece(k, (b.white & masks_0[s]) ? BLACK : WHITE, Coord(s ^ 56));
    }
    m.set_color(invert(b.to_move));
    m.set_castle_right(0, b.black_can_castle_queenside);
    m.set_castle_right(1, b.black_can_castle_kingside);
    m.set_castle_right(2, b.white_can_castle_queenside);
    m.set_castle_right(3, b.white_can_castle_kingside);
    m.white_castled_kingside = b.black_castled_kingside;
    m.white_castled_queenside = b.black_castled_queenside;
    m.black_castled_kingside = b.white_castled_kingside;
    m.black_castled_queenside = b.white_castled_queenside;
    if (b.en_passant) {
        m.hash ^= en_passant_keys[m.en_passant] ^ en_passant_keys[b.en_passant ^ 56];
        m.en_passant = Coord(b.en_passant ^ 56);
    }
    m.half_move_clock = b.half_move_clock;
    m.full_move_number = b.full_move_number;
    return m;
}

// The rook term from the side to move's point of view: the one term whose file rule favours
// a colour, so the symmetry check leaves it out.
int rook_term(const Board& b) {
    Eval e(b, 0, 0);
    e.fill_counts();
    int white = e.rook_bonus(WHITE) - e.rook_bonus(BLACK);
    return b.to_move == WHITE ? white : -white;
}

// Every position of a match between two engines (castled kings, passed pawns, trapped pieces,
// promotions) against its mirror image, each pawn structure scored afresh.
TEST(Eval, MirroredPositionsOfRealGamesScoreAlikeApartFromTheRookTerm) {
    ensure_tables();  // the reader's boards need the tables
    PGN_Reader reader;
    reader.open(GARNOCK_TEST_DATA "/xboard_match.pgn");
    int positions = 0, rook_terms_differ = 0, castled = 0;
    for (;;) {
        PGN_Game game = reader.read_game();
        if (reader.state == PGN_END) break;
        Board b = board_from(START_FEN);
        for (const Move& m : game.moves) {
            ASSERT_TRUE(b.apply(m)) << b.to_fen();
            Board f = mirrored(b);
            ASSERT_EQ(mirrored(f).to_fen(), b.to_fen());
            EXPECT_EQ(fresh_score(b) - rook_term(b), fresh_score(f) - rook_term(f)) << b.to_fen();
            positions++;
            rook_terms_differ += rook_term(b) != rook_term(f);
            castled += b.white_castled_kingside || b.white_castled_queenside || b.black_castled_kingside ||
                       b.black_castled_queenside;
        }
    }
    reader.close();
    EXPECT_GT(positions, 300);
    // the fixture exercises what the check is about
    EXPECT_GT(rook_terms_differ, 0);
    EXPECT_GT(castled, 0);
}

TEST(Eval, SwappingTheSideToMoveNegatesTheScore) {
    const char* fens[] = {
        TWO_KNIGHTS,
        ROOK_ENDGAME,
        KIWIPETE,
    };
    for (const char* fen : fens) {
        Board b = board_from(fen);
        Score white = fresh_score(b);
        b.set_color(BLACK);
        EXPECT_EQ(fresh_score(b), -white) << fen;
    }
}

struct Win_Row {
    const char* fen;
    bool white_cannot, black_cannot;
};

const Win_Row win_rows[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, true},
    {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true, true},
    {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", true, true},
    {"4k3/8/8/8/8/8/8/3NKB2 w - - 0 1", true, true},
    {"4k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1", true, true},   // c1 and e3: both dark
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false, true},   // c1 dark, f1 light
    {"4k3/8/8/8/8/8/8/1NB1KB2 w - - 0 1", true, true},   // one knight, whatever the bishops
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", false, true},  // two knights can mate
    {"4k3/8/8/8/8/8/8/1NN1KN2 w - - 0 1", false, true},
    {"4k3/8/3n4/8/8/8/8/R3K3 w - - 0 1", false, true},
    {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", false, true},
    {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", false, true},
    {"1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", true, false},
    {"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", true, false},  // c8 light, f8 dark
    {"2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", true, true},
    {START_FEN, false, false},
};

TEST(Eval, CannotWinFollowsMatingMaterial) {
    for (const Win_Row& r : win_rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        e.fill_counts();
        EXPECT_EQ(e.cannot_win(WHITE), r.white_cannot) << r.fen;
        EXPECT_EQ(e.cannot_win(BLACK), r.black_cannot) << r.fen;
        if (r.white_cannot && r.black_cannot) {
            EXPECT_EQ(fresh_score(b), 0) << r.fen;
        }
    }
}

TEST(Eval, DrawnMaterialLeavesThePawnCacheUntouched) {
    Board b = board_from("4k3/8/8/8/8/8/8/3NKB2 w - - 0 1");
    Pawn_Hash_Table& t = pawn_hash_table;
    slot_of(b) = Pawn_Hash_Entry{};
    uint64_t hits = t.hits, misses = t.misses, stores = t.stores;
    EXPECT_EQ(Eval(b, 0, 0).score(), 0);
    EXPECT_EQ(t.hits, hits);
    EXPECT_EQ(t.misses, misses);
    EXPECT_EQ(t.stores, stores);
    EXPECT_EQ(slot_of(b).key, 0u);
}

// The endgame keeps the minor-piece tables of the opening and gives heavy pieces nothing;
// the rook table is empty in both phases.
TEST(Eval, EndgameTablesShareTheMinorPiecesAndZeroTheHeavyOnes) {
    const auto& opening = Eval::opening_piece_square_table;
    const auto& endgame = Eval::endgame_piece_square_table;
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(endgame[KNIGHT][i], opening[KNIGHT][i]) << i;
        EXPECT_EQ(endgame[BISHOP][i], opening[BISHOP][i]) << i;
        EXPECT_EQ(opening[ROOK][i], 0) << i;
        EXPECT_EQ(endgame[ROOK][i], 0) << i;
        EXPECT_EQ(endgame[QUEEN][i], 0) << i;
    }
}

struct Psq_Row {
    const char* fen;
    int expected;
};

// (T x O + (8150 - T) x E) / 8150, truncated toward zero and never clamped.
//  - Kg1 + Ra1 v Ke8: T 500, O 40, E 10 - 30 = -20: -133000 / 8150 = -16 (floor would be -17).
//  - Nine White queens (eight on c1-f2, O 400) and Ka1 v Ke8: T 8775 > 8150, E -30:
//    (8775 x 400 + (-625) x (-30)) / 8150 = 3528750 / 8150 = 432; clamping would give 400.
//  - The same with colours swapped: -432 (truncation, not -433).
const Psq_Row psq_rows[] = {
    {START_FEN, 0},
    {"4k3/8/8/8/8/8/8/R5K1 w - - 0 1", -16},
    {"4k3/8/8/Q7/8/8/2QQQQ2/K1QQQQ2 w - - 0 1", 432},
    {"k1qqqq2/2qqqq2/8/8/q7/8/8/4K3 w - - 0 1", -432},
};

TEST(Eval, PieceSquareTermBlendsByMaterialWithoutClamping) {
    for (const Psq_Row& r : psq_rows) {
        Board b = board_from(r.fen);
        EXPECT_EQ(Eval(b, 0, 0).piece_square(), r.expected) << r.fen;
    }
}

struct Term_Row {
    const char* fen;
    int white, black;
};

// Mobility: weight x squares + squares in the enemy half + tropism to the enemy king.
//  - start: each knight reaches two squares (12 each), every other piece is shut in; all seven
//    pieces are seven ranks from the enemy king (tropism 0).
//  - Qd4: 27 squares x4 + 11 in ranks 5-8 + tropism(4) 5 = 124.
//  - Ra4 with Pa2 and a Black pawn on d4: b4 c4 d4 a3 a5-a8 = 8 x5 + 4 + tropism(4) 5 = 49.
//  - Nc7 next to the king on b8: 6 x6 + 6 + tropism(1) 8 = 50.
//  - Black Bc3: 11 squares (e1 holds the enemy king and counts) x8 + 6 in ranks 1-4 +
//    tropism(2) 7 = 101.
const Term_Row mobility_rows[] = {
    {START_FEN, 24, 24},
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", 124, 0},
    {"4k3/8/8/8/R2p4/8/P7/4K3 w - - 0 1", 49, 0},
    {"1k6/2N5/8/8/8/8/8/4K3 w - - 0 1", 50, 0},
    {"4k3/8/8/8/8/2b5/8/4K3 b - - 0 1", 0, 101},
};

TEST(Eval, MobilityCountsWeightedSquaresEnemyHalfAndTropism) {
    for (const Term_Row& r : mobility_rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        EXPECT_EQ(e.mobility(WHITE), r.white) << r.fen;
        EXPECT_EQ(e.mobility(BLACK), r.black) << r.fen;
    }
}

const Term_Row shelter_rows[] = {
    {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", 25, 0},  // f2 10, g3 5, h2 10
    {"4k3/8/8/8/8/6P1/5PPP/6K1 w - - 0 1", 30, 0},  // g2 counts, g3 behind it does not add
    {"4k3/8/8/8/5P2/8/6PP/6K1 w - - 0 1", 20, 0},   // f4 is too far forward
    {"4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1", 0, 0},    // king on e1
    {"4k3/8/8/8/8/8/2PPP3/3K4 w - - 0 1", 0, 0},    // king on d1
    {"4k3/8/8/8/8/1P6/P1P5/K7 w - - 0 1", 25, 0},   // a2 10, b3 5, c2 10
    {"4k3/8/8/8/8/P7/1P6/2K5 w - - 0 1", 15, 0},    // a3 5, b2 10, nothing on c
    {"4k3/8/8/8/8/8/5PKP/8 w - - 0 1", 0, 0},       // king off its first rank
    {"6k1/8/8/8/8/8/5ppp/6K1 w - - 0 1", 0, 0},     // enemy pawns shelter nobody
    {"6k1/5p1p/6p1/8/8/8/8/4K3 w - - 0 1", 0, 25},  // f7 10, g6 5, h7 10
    {"1k6/pp6/2p5/8/8/8/8/4K3 w - - 0 1", 0, 25},   // a7 10, b7 10, c6 5
};

TEST(Eval, KingShelterCountsPawnsBeforeTheKing) {
    for (const Term_Row& r : shelter_rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        EXPECT_EQ(e.king_shelter(WHITE), r.white) << r.fen;
        EXPECT_EQ(e.king_shelter(BLACK), r.black) << r.fen;
    }
}

TEST(Eval, CastledBonusHoldsWhereverTheKingStands) {
    struct Row {
        const char* fen;
        int white_with_castling;
    } rows[] = {
        {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", 60},
        {"4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1", 35},
        {"4k3/8/8/8/4K3/8/8/8 w - - 0 1", 35},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        b.white_castled_queenside = 1;
        EXPECT_EQ(Eval(b, 0, 0).king_shelter(WHITE), r.white_with_castling) << r.fen;
        b.white_castled_queenside = 0;
        b.white_castled_kingside = 1;
        EXPECT_EQ(Eval(b, 0, 0).king_shelter(WHITE), r.white_with_castling) << r.fen;
        EXPECT_EQ(Eval(b, 0, 0).king_shelter(BLACK), 0) << r.fen;
    }
    Board b = board_from("6k1/5p1p/6p1/8/8/8/8/4K3 w - - 0 1");
    b.black_castled_kingside = 1;
    EXPECT_EQ(Eval(b, 0, 0).king_shelter(BLACK), 60);
}

const Term_Row outpost_rows[] = {
    {"4k3/8/8/4N3/3P4/8/8/4K3 w - - 0 1", 8, 0},    // e5, table entry 8
    {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - - 0 1", 8, 0},  // f7 covers e6 and g6, not e5
    {"4k3/8/3p4/4N3/3P4/8/8/4K3 w - - 0 1", 0, 0},  // d6 covers e5
    {"4k3/8/8/4N3/8/8/8/4K3 w - - 0 1", 0, 0},      // no pawn behind it
    {"4k3/8/2N5/1P6/8/8/8/4K3 w - - 0 1", 4, 0},    // c6
    {"4k3/8/8/4p3/3n4/8/8/4K3 w - - 0 1", 0, 8},    // Black d4
    {"4k3/8/8/8/2p5/1n6/8/4K3 w - - 0 1", 0, 1},    // Black b3
    {"4k3/8/8/N7/1P6/8/8/4K3 w - - 0 1", 0, 0},     // the a-file is worth nothing
};

TEST(Eval, KnightOutpostsNeedAnOwnPawnAndNoEnemyPawn) {
    for (const Term_Row& r : outpost_rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        EXPECT_EQ(e.knight_outposts(WHITE), r.white) << r.fen;
        EXPECT_EQ(e.knight_outposts(BLACK), r.black) << r.fen;
    }
}

const Term_Row bishop_rows[] = {
    {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -150, 0},
    {"4k3/B7/2p5/8/8/8/8/4K3 w - - 0 1", 0, 0},
    {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", -150, 0},
    {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", -75, 0},
    {"4k3/8/7B/6p1/8/8/8/4K3 w - - 0 1", -75, 0},
    {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", 0, -150},
    {"4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", 0, -150},
    {"4k3/8/8/8/1P6/b7/8/4K3 w - - 0 1", 0, -75},
    {"4k3/8/8/8/6P1/7b/8/4K3 w - - 0 1", 0, -75},
    {"4k3/B7/1P6/8/8/8/8/4K3 w - - 0 1", 0, 0},  // an own pawn traps nothing
    {"4k3/b7/1P6/8/8/8/8/4K3 w - - 0 1", 0, 0},  // only White's bishop is caught on a7
    {"4k3/B7/1p6/8/8/8/8/2B1K3 w - - 0 1", -135, 0},
    {"4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1", -285, 0},
    {START_FEN, 15, 15},
};

TEST(Eval, BishopsPayForTrapsAndEarnThePair) {
    for (const Term_Row& r : bishop_rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        EXPECT_EQ(e.bishops(WHITE), r.white) << r.fen;
        EXPECT_EQ(e.bishops(BLACK), r.black) << r.fen;
    }
}

// A file counts for rooks of both colours when White has a pawn on it or Black has none.
const Term_Row rook_rows[] = {
    {"r3k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 0, 0},
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, 5},
    {"r3k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 5, 5},
    {"r3k3/p7/8/8/8/8/P7/R3K3 w - - 0 1", 5, 5},
    {"r3k2r/p7/8/8/8/8/7P/R3K2R w - - 0 1", 5, 5},
    {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 10, 0},
    {START_FEN, 10, 10},
};

TEST(Eval, RooksScoreOnFlaggedFiles) {
    for (const Term_Row& r : rook_rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        e.fill_counts();
        EXPECT_EQ(e.rook_bonus(WHITE), r.white) << r.fen;
        EXPECT_EQ(e.rook_bonus(BLACK), r.black) << r.fen;
    }
}

// Kingless boards are refused before they reach the evaluation, but it must still be safe:
// the tropism term is dropped when there is no enemy king to measure against.
//  - Ra1 alone: material 500, win 10000, mobility 14 x5 + 4 = 74, rook file 5.
//  - Ra1 v Ke8: as above with psq 7650 x -30 / 8150 = -28.
//  - Ra1 v Nh1, no kings: material 175, psq 50 (Black's knight -50 on h1), win 10000,
//    mobility 74 - (2 x6 + 2), rook file 5.
TEST(Eval, KinglessPositionScoreWithoutTropism) {
    const Score_Row rows[] = {
        {"8/8/8/8/8/8/8/R7 w - - 0 1", 10579},
        {"4k3/8/8/8/8/8/8/R7 w - - 0 1", 10551},
        {"8/8/8/8/8/8/8/R6n w - - 0 1", 10290},
    };
    for (const Score_Row& r : rows) {
        Board b = board_from(r.fen);
        EXPECT_EQ(fresh_score(b), r.white_to_move) << r.fen;
    }
}

}  // namespace
