// go perft N through the real program: a line per root move with its count, then the whole, the
// counts of the console's perft.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/harness.h"
#include "common/positions.h"

namespace {

// Feeds the real program a short UCI script per case and compares its whole answer with text the
// test builds itself. The expected counts come from the board's own move list and perft, so the
// test checks that the command and the board code agree, not that either matches a published
// table.
const char* const POSITIONS[] = {
    START_FEN,
    KIWIPETE,
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/8/8/8/8/8/1k6/R3K2R w KQ - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
    "7k/8/8/8/8/8/8/R6K b - - 0 1",
};

// Each root move's line is "move: count"; the whole follows after a blank line, and a blank
// line ends the answer.
TEST(UciPerft, CountsEachRootMoveAndTheWholeAsTheConsoleDoes) {
    const int depth = 3;
    for (const char* fen : POSITIONS) {
        SCOPED_TRACE(fen);
        const Board b = board_from(fen);
        harness::Result r = harness::run_garnock("uci\nposition fen " + std::string(fen) + "\ngo perft " +
                                                 std::to_string(depth) + "\n");
        // Skips the greeting: 6 is the length of "uciok" and its newline, so the answer's first
        // line becomes lines[0].
        const std::string out = r.out.substr(r.out.find("uciok\n") + 6);
        const std::vector<std::string> lines = harness::lines_of(out);
        const std::vector<Move> legal = legal_moves(b);
        // Fatal because the checks below index up to legal.size() + 2. The starting position has
        // 20 moves, hence 23 lines: the moves at 0 to 19, a blank, the total 8902, a blank.
        ASSERT_EQ(lines.size(), legal.size() + 3) << out;
        uint64_t sum = 0;
        for (size_t i = 0; i < legal.size(); i++) {
            Board child = b;
            child.apply(legal[i]);
            // The root move has used one ply, so depth 3 leaves 2 for the child.
            const uint64_t n = child.perft(depth - 1);
            sum += n;
            // Compared by index, so the program must print moves in the order legal_moves gives
            // them.
            EXPECT_EQ(lines[i], b.to_calg(legal[i]) + ": " + std::to_string(n));
        }
        EXPECT_EQ(sum, b.perft(depth));
        EXPECT_EQ(lines[legal.size()], "");
        EXPECT_EQ(lines[legal.size() + 1], "Nodes searched: " + std::to_string(b.perft(depth)));
        EXPECT_EQ(lines[legal.size() + 2], "");
        EXPECT_EQ(out.find("bestmove"), std::string::npos) << "a count is not a search";
    }
}

TEST(UciPerft, ADepthBelowOneIsRefusedAndNothingIsSearched) {
    for (const char* go : {"go perft 0", "go perft -2", "go perft"}) {
        SCOPED_TRACE(go);
        harness::Result r = harness::run_garnock(std::string("uci\nposition startpos\n") + go + "\nisready\n");
        const std::string out = r.out.substr(r.out.find("uciok\n") + 6);
        // Only the start of the answer is compared here; the other two must match in full, with
        // readyok directly after the refusal.
        if (std::string(go) == "go perft")
            EXPECT_EQ(out.rfind("info string go: perft needs a number\n", 0), 0u) << out;
        else
            EXPECT_EQ(out, "info string go: perft takes a depth of 1 or more\nreadyok\n");
    }
}

}  // namespace
