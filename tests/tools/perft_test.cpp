// Move-path counts against published figures, divide's listing and the hash test.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "common/positions.h"

namespace {

// Published counts. The start position's depth 6 and this position's depth 5 are checked by
// bench/perft_bench.cpp at release speed.
TEST(Perft, PublishedCounts) {
    struct Row {
        const char* fen;
        int depth;
        uint64_t nodes;
    };
    // Each depth is a row of its own, so when a count breaks, the shallowest failing depth shows
    // how many moves deep the fault first appears. Depth 1 is just the number of legal moves: 20
    // from the start, and 20 replies to each give 400 at depth 2.
    const Row rows[] = {
        {START_FEN, 1, 20},
        {START_FEN, 2, 400},
        {START_FEN, 3, 8902},
        {START_FEN, 4, 197281},
        {START_FEN, 5, 4865609},
        {KIWIPETE, 1, 48},
        {KIWIPETE, 2, 2039},
        {KIWIPETE, 3, 97862},
        {KIWIPETE, 4, 4085603},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 1, 14},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 2, 191},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3, 2812},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
        {PROMOTIONS_IN_CHECK, 1, 6},
        {PROMOTIONS_IN_CHECK, 2, 264},
        {PROMOTIONS_IN_CHECK, 3, 9467},
        {PROMOTIONS_IN_CHECK, 4, 422333},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
        {PROMOTION_BY_CAPTURE, 1, 44},
        {PROMOTION_BY_CAPTURE, 2, 1486},
        {PROMOTION_BY_CAPTURE, 3, 62379},
        {PROMOTION_BY_CAPTURE, 4, 2103487},
        {CASTLED_MIDDLEGAME, 1, 46},
        {CASTLED_MIDDLEGAME, 2, 2079},
        {CASTLED_MIDDLEGAME, 3, 89890},
        {CASTLED_MIDDLEGAME, 4, 3894594},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1, 26},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 2, 568},
    };
    // Each row builds its own board, and EXPECT lets the loop go on, so one run shows every
    // position and depth that fails.
    for (const Row& r : rows) EXPECT_EQ(board_from(r.fen).perft(r.depth), r.nodes) << r.fen << " depth " << r.depth;
}

// Small positions from a published suite, each built around one rule that move generators
// commonly get wrong; a fault in that rule changes the count.
TEST(Perft, PublishedPositionsForSingleRules) {
    struct Row {
        const char* what;
        const char* fen;
        int depth;
        uint64_t nodes;
    };
    // The depths leave room for the rule to come up inside the tree. In the first row no en
    // passant square is set: Black must first play d7d5, and then c5xd6 would take both pawns off
    // the fifth rank and open it from the rook on h5 to the king on a5.
    const Row rows[] = {
        {"en passant that would expose the king", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
        {"en passant pinned along a diagonal", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
        {"en passant that gives check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
        {"short castling that gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
        {"long castling that gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
        {"castling rights lost by captures", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
        {"castling prevented by attacks", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
        {"promotion out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
        {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
        {"promotion that gives check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
        {"under-promotion that gives check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
        {"self stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
        {"stalemate and checkmate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
        {"stalemate and checkmate by minor pieces", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
    };
    for (const Row& r : rows) EXPECT_EQ(board_from(r.fen).perft(r.depth), r.nodes) << r.what << ": " << r.fen;
}

TEST(Perft, SmallCases) {
    struct Row {
        const char* fen;
        int depth;
        uint64_t nodes;
    };
    // Depth 0 counts the position itself, so it is 1 even with no legal move. From depth 1 on, a
    // mated or stalemated side adds no paths, and a negative depth gives 0.
    const Row rows[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0, 1},  // mated
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 1, 0},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, 0},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 1},  // stalemate
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 0},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 1, 9},  // four promotions and five king moves
        {START_FEN, -1, 0},
        {START_FEN, -100, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(board_from(r.fen).perft(r.depth), r.nodes) << r.fen << " depth " << r.depth;
}

TEST(Perft, LeavesTheBoardAlone) {
    Board b = board_from(KIWIPETE);
    Board before = b;
    b.perft(3);
    b.divide(2);
    b.test_hashing(2);
    // The comparison is of raw bytes, so the hash and castling state must come back unchanged as
    // well as the pieces.
    EXPECT_EQ(std::memcmp(&b, &before, sizeof(Board)), 0);
}

TEST(Perft, DivideListsEachLegalMoveWithItsCount) {
    Board b = board_from("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ::testing::internal::CaptureStderr();
    b.divide(2);
    std::string out = ::testing::internal::GetCapturedStderr();

    std::istringstream in(out);
    std::string move;
    uint64_t count, total = 0;
    std::vector<std::string> moves;
    // The listing is read as pairs of move and count, and the loop ends at the first text that
    // does not fit. The total and the number of moves checked below catch a listing cut short that
    // way.
    while (in >> move >> count) {
        // The move is applied to a copy, because its text must be read against the parent position
        // and the next line starts from that parent again.
        Board child = b;
        ASSERT_TRUE(child.apply(b.from_calg(move))) << move;
        // One of the two plies is spent on the listed move, so its count is the child's perft at
        // depth 1.
        EXPECT_EQ(count, child.perft(1)) << move;
        moves.push_back(move);
        total += count;
    }
    // These are the depth 2 and depth 1 counts that PublishedCounts holds for the same position.
    EXPECT_EQ(total, 568u);
    EXPECT_EQ(moves.size(), 26u);
    EXPECT_EQ(moves.back(), "e1c1") << "generation order: castling comes last, queenside after kingside";
    EXPECT_EQ(moves[moves.size() - 2], "e1g1");
    EXPECT_EQ(out.substr(0, 5), "a1b1 ") << out.substr(0, 40);
}

TEST(Perft, DivideNamesPromotionsAndSkipsIllegalMoves) {
    // the rook on a2 holds the second rank: three king moves are generated but not listed
    Board b = board_from("4k3/P7/8/8/8/8/r7/4K3 w - - 0 1");
    ::testing::internal::CaptureStderr();
    b.divide(1);
    std::string out = ::testing::internal::GetCapturedStderr();
    // The text fixes the order too: promotions to rook, knight, bishop and queen, then the king
    // moves. Each count is 1 because nothing is left to search after the move.
    EXPECT_EQ(out, "a7a8r 1\na7a8n 1\na7a8b 1\na7a8q 1\ne1d1 1\ne1f1 1\n");
}

TEST(Perft, DivideBelowDepthOneWritesNothing) {
    Board b = board_from(START_FEN);
    for (int depth : {0, -1, -50}) {
        ::testing::internal::CaptureStderr();
        b.divide(depth);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << depth;
    }
}

TEST(Perft, HashTestCountsEveryNode) {
    struct Row {
        const char* fen;
        int depth;
    };
    const Row rows[] = {{START_FEN, 3}, {KIWIPETE, 2}, {PROMOTION_BY_CAPTURE, 2}};
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        uint64_t nodes = 0;
        // The hash test visits the inner positions as well as the leaves, so its result is the sum
        // of perft over all depths from 0. From the start at depth 3 that is 1 + 20 + 400 + 8902 =
        // 9323.
        for (int d = 0; d <= r.depth; d++) nodes += b.perft(d);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(b.test_hashing(r.depth), nodes) << r.fen;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << r.fen;
    }
    // Depth 0 checks the root alone; a negative depth checks nothing.
    EXPECT_EQ(board_from(START_FEN).test_hashing(0), 1u);
    EXPECT_EQ(board_from(START_FEN).test_hashing(-1), 0u);
}

TEST(Perft, HashTestReportsAWrongKey) {
    Board b = board_from(START_FEN);
    b.hash ^= 1;  // every position below inherits the fault
    ::testing::internal::CaptureStdout();
    // Positions with a wrong key are not counted, and here that is all 21 of them.
    EXPECT_EQ(b.test_hashing(1), 0u);
    std::string out = ::testing::internal::GetCapturedStdout();
    // The depth reported is what remains below the position: the root comes first with 1, then its
    // 20 children with 0. A wrong key therefore does not stop the descent.
    std::string expected = "FAIL at depth: 1\n";
    for (int i = 0; i < 20; i++) expected += "FAIL at depth: 0\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
