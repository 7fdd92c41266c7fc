// A running search through the real program: isready answered while it goes on, infinite and
// ponder searches held until stop or ponderhit, and the lines that stop a search and are then
// carried out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "common/harness.h"
#include "common/positions.h"
#include "program.h"

namespace {

using uci_test::AFTER_E4_E5;
using uci_test::bestmove_of;
using uci_test::count_of;
using uci_test::Iteration;
using uci_test::legal_in;
using uci_test::normalize;
using uci_test::uci_iterations;

// An infinite search from the start position, asked isready once it has reported `depth`:
// the answer comes while it goes on (a deeper report follows, and no bestmove), and stop then
// ends it with its bestmove.
void isready_then_stop(harness::Live_Garnock& g, int depth) {
    g.send("position startpos\ngo infinite\n");
    ASSERT_TRUE(g.wait_for("info depth " + std::to_string(depth) + " ", 60000)) << g.out;
    size_t before = g.out.size();
    g.send("isready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 60000, before)) << g.out;
    size_t answered = g.out.find("readyok\n", before);
    ASSERT_TRUE(g.wait_for("info depth ", 120000, answered)) << g.out;
    EXPECT_EQ(g.out.find("bestmove"), std::string::npos);
    g.send("stop\n");
    ASSERT_TRUE(g.wait_for("bestmove", 60000)) << g.out;
}

// On four threads isready is answered while the search goes on, and stop ends it with one
// bestmove; the info lines count the nodes of all threads, and the node budget holds them
// together, give or take what the helpers search before they report.
TEST(Uci, FourThreadsAnswerIsreadyAndStopAndKeepTheBudget) {
    harness::Live_Garnock g;
    g.send("uci\nsetoption name Threads value 4\nisready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 30000));
    isready_then_stop(g, 6);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    size_t first = g.out.size();
    const uint64_t budget = 400000;
    g.send("position startpos\ngo nodes " + std::to_string(budget) + "\n");
    ASSERT_TRUE(g.wait_for("bestmove", 120000, first)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    EXPECT_EQ(count_of(r.out, "bestmove"), 2) << r.out;
    std::vector<Iteration> budgeted = uci_iterations(r.out.substr(first));
    ASSERT_FALSE(budgeted.empty());
    for (const Iteration& it : budgeted) EXPECT_LE(it.nodes, 2 * budget) << it;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// isready is answered while the search runs, and the search goes on: a deeper iteration is
// reported after the answer, and the bestmove comes only after stop.
TEST(Uci, IsreadyDuringASearchIsAnsweredWithoutStoppingIt) {
    harness::Live_Garnock g;
    g.send("uci\nisready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 30000));
    isready_then_stop(g, 4);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    g.send("quit\n");
    harness::Result r = g.finish();
    bestmove_of(r.out, START_FEN);
    EXPECT_EQ(r.status, 0);
}

// In infinite and ponder mode the bestmove waits for its release even when the search has
// ended by itself (here at its depth limit); what comes meanwhile is answered.
TEST(Uci, InfiniteAndPonderSearchesWaitForTheirRelease) {
    struct Case {
        const char* go;
        const char* release;
    } cases[] = {
        {"go infinite depth 2", "stop"},
        {"go ponder depth 2", "stop"},
        {"go ponder depth 2 wtime 1000 btime 1000", "ponderhit"},
        {"go infinite mate 1", "stop"},
    };
    const std::string answered = "isready\ndebug off\nwhatever\nisready\n";
    const std::string fen = BACK_RANK_MATE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        harness::Live_Garnock g;
        g.send("uci\nposition fen " + fen + "\n" + c.go + "\n");
        ASSERT_TRUE(g.wait_for("info depth ", 60000)) << g.out;
        size_t asked = g.out.size();
        // A ponderhit means nothing to an infinite search.
        bool infinite = std::string(c.go).find("infinite") != std::string::npos;
        g.send(answered + (infinite ? "ponderhit\nisready\n" : ""));
        ASSERT_TRUE(g.wait_for("info string unknown command: whatever\nreadyok\n", 60000, asked)) << g.out;
        if (infinite) {
            ASSERT_TRUE(g.wait_for("whatever\nreadyok\nreadyok\n", 60000, asked)) << g.out;
        }
        EXPECT_EQ(g.out.find("bestmove"), std::string::npos) << "released before " << c.release;
        g.send(std::string(c.release) + "\n");
        ASSERT_TRUE(g.wait_for("bestmove", 60000)) << g.out;
        g.send("quit\n");
        harness::Result r = g.finish();
        EXPECT_EQ(bestmove_of(r.out, fen), "d1d8");
    }
}

// A ponder search runs without a clock until ponderhit; from then on the clock given with go
// applies, so the search ends by itself with a bestmove.
TEST(Uci, PonderhitHandsThePonderSearchToTheClock) {
    harness::Live_Garnock g;
    g.send("uci\nposition startpos moves e2e4 e7e5\ngo ponder wtime 3000 btime 3000\n");
    ASSERT_TRUE(g.wait_for("info depth 3 ", 60000)) << g.out;
    g.send("isready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 60000)) << g.out;
    EXPECT_EQ(g.out.find("bestmove"), std::string::npos);
    g.send("ponderhit\n");
    ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    bestmove_of(r.out, AFTER_E4_E5);
}

// A position, go, option or quit arriving during a search stops it (with its bestmove) and is
// then carried out; the end of input ends the search and the program.
TEST(Uci, LinesThatStopASearchAreCarriedOutAfterItsBestmove) {
    struct Case {
        const char* name;
        std::string lines;
        int bestmoves;
        std::string last;  // what the output ends with
    } cases[] = {
        {"position and go", "position startpos moves e2e4\ngo depth 1 searchmoves c7c5\n", 2,
         "info depth 1 pv c7c5\nbestmove c7c5\n"},
        {"go alone", "go depth 1 searchmoves a2a4\n", 2, "info depth 1 pv a2a4\nbestmove a2a4\n"},
        {"setoption", "setoption name Hash value 0\n", 1,
         "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"},
        {"ucinewgame", "ucinewgame\nisready\n", 1, "readyok\n"},
        {"quit", "quit\n", 1, ""},
        {"the end of input", "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Live_Garnock g;
        g.send("uci\nposition startpos\ngo infinite\n");
        ASSERT_TRUE(g.wait_for("info depth 4 ", 60000)) << g.out;
        g.send(c.lines);
        harness::Result r = g.finish(120000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        static const std::regex ponder(" ponder [a-h1-8qrbn]+");
        std::string out = std::regex_replace(normalize(r.out), ponder, "");
        EXPECT_EQ(count_of(out, "bestmove"), c.bestmoves) << out;
        size_t first = out.find("bestmove ");
        ASSERT_NE(first, std::string::npos);
        EXPECT_TRUE(legal_in(START_FEN, out.substr(first + 9, 4))) << out;
        if (!c.last.empty())
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), c.last.size())), c.last) << out;
        else
            EXPECT_EQ(out.substr(out.size() - std::min<size_t>(out.size(), 1)), "\n");
    }
}

}  // namespace
