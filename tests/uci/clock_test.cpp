// go through the real program: the clock and the limits that stand in for it (movetime, nodes,
// mate), the clock's plan as the debug report gives it, and every kind of search on four
// threads; each ends with one legal bestmove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <regex>
#include "common/harness.h"
#include "common/positions.h"
#include "program.h"
#include "search/search.h"

namespace {

using uci_test::after_bestmove;
using uci_test::AFTER_E4_E5;
using uci_test::bestmove_of;
using uci_test::count_of;
using uci_test::Iteration;
using uci_test::register_row_tests;
using uci_test::uci_iterations;

TEST(Uci, MovetimeEndsWithALegalBestmove) {
    harness::Live_Garnock g;
    g.send("uci\nposition startpos moves e2e4 e7e5\ngo movetime 500\n");
    ASSERT_TRUE(g.wait_for("bestmove", 60000)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    bestmove_of(r.out, AFTER_E4_E5);
    EXPECT_NE(r.out.find("info depth 1 "), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

const std::string AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// Searches under a clock, or limits that stand in for one, after the moves played from the
// start: each ends with a legal bestmove in time.
struct Clock_Row {
    const char* test;
    const char* moves;
    std::string fen;  // where the moves lead
    int timeout_ms;
    const char* go;
};

const std::vector<Clock_Row> clock_rows = {
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000,
     "go wtime 2000 btime 2000 winc 100 binc 100"},
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000, "go wtime 3000 btime 1 movestogo 5"},
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000, "go wtime 0 btime 0"},
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000, "go wtime -500 btime -500 winc -3"},
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000,
     "go wtime 99999999999999999999 btime 5 movestogo 99999999999999999999 movetime 300"},
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000, "go nodes 0"},
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000, "go nodes 20000"},
    {"ClockSearchesEndWithALegalBestmove", "e2e4 e7e5", AFTER_E4_E5, 120000, "go movetime -100"},
    // A side whose clock go leaves out has no time left: such a search once ran until stop.
    {"AClockLeftOutIsEmptyNotUnlimited", "e2e4", AFTER_E4, 30000, "go wtime 100 winc 0"},
    {"AClockLeftOutIsEmptyNotUnlimited", "e2e4", AFTER_E4, 30000, "go wtime 100000 winc 100000 movestogo 3"},
    {"AClockLeftOutIsEmptyNotUnlimited", "e2e4", AFTER_E4, 30000, "go movestogo 5"},
    {"AClockLeftOutIsEmptyNotUnlimited", "e2e4", AFTER_E4, 30000, "go binc 2000"},
};

void ends_with_a_legal_bestmove(const Clock_Row& r) {
    SCOPED_TRACE(r.go);
    bestmove_of(
        after_bestmove(std::string("uci\nposition startpos moves ") + r.moves + "\n" + r.go + "\n", r.timeout_ms).out,
        r.fen);
}

[[maybe_unused]] const bool clock_rows_registered =
    register_row_tests("Uci", clock_rows, ends_with_a_legal_bestmove, __FILE__, __LINE__);

// The plan of a clock as the debug line tells it: what it planned, from what it was given. A
// line that is no such report reads as nothing planned.
struct Told_Plan {
    Time_Budget plan{-1, -1};
    Clock_Request clock;
};

Told_Plan told_plan(const std::string& line) {
    static const std::regex told(
        "^info string time for this move: allotment ([0-9]+) ms, limit ([0-9]+) ms \\(clock ([0-9]+) ms, increment "
        "([0-9]+) ms, (([0-9]+) moves to go, )?overhead ([0-9]+) ms(, move cost ([0-9]+) ms)?(, ([0-9]+) threads)?"
        "(, one legal move)?\\)$");
    std::smatch m;
    Told_Plan t;
    if (!std::regex_match(line, m, told)) return t;
    t.plan = {std::stoll(m[1]), std::stoll(m[2])};
    t.clock.time_left = std::stoll(m[3]);
    t.clock.increment = std::stoll(m[4]);
    t.clock.moves_to_go = m[6].matched ? std::stoi(m[6]) : 0;
    t.clock.overhead = std::stoll(m[7]);
    t.clock.move_cost = m[9].matched ? std::stoll(m[9]) : 0;
    t.clock.threads = m[11].matched ? std::stoi(m[11]) : 1;
    t.clock.forced = m[12].matched;
    return t;
}

// The plans the debug lines of out tell, each checked against the plan of what it was given.
std::vector<Told_Plan> told_plans(const std::string& out) {
    std::vector<Told_Plan> plans;
    for (const std::string& l : harness::lines_of(out)) {
        if (l.rfind("info string time for this move:", 0) != 0) continue;
        plans.push_back(told_plan(l));
        EXPECT_GE(plans.back().plan.soft, 0) << "not a plan's report: " << l;
        const Time_Budget expected = plan_time(plans.back().clock);
        EXPECT_EQ(plans.back().plan.soft, expected.soft) << l;
        EXPECT_EQ(plans.back().plan.hard, expected.hard) << l;
    }
    return plans;
}

// The clock's plan goes out as an info string with debug on, and nowhere else: standard error
// once had three lines for every go with movestogo. Move Overhead is held back from the clock,
// three times over while the clock has room.
TEST(Uci, TheClockIsReportedOnlyWhenDebugging) {
    harness::Live_Garnock g;
    g.send("uci\nposition startpos\ngo wtime 1000 btime 1000 winc 10 binc 10 movestogo 20\n");
    ASSERT_TRUE(g.wait_for("bestmove", 30000)) << g.out;
    EXPECT_EQ(g.out.find("info string"), std::string::npos) << g.out;
    size_t from = g.out.size();
    g.send("debug on\nposition startpos\ngo wtime 1000 btime 1000 winc 10 binc 10 movestogo 20\n");
    ASSERT_TRUE(g.wait_for("bestmove", 30000, from)) << g.out;
    from = g.out.size();
    g.send("setoption name Move Overhead value 100\nposition startpos moves e2e4\ngo wtime 1000 btime 2000\n");
    ASSERT_TRUE(g.wait_for("bestmove", 30000, from)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    EXPECT_NE(r.out.find(std::string("info string position ") + START_FEN + "\ninfo string time for this move: "),
              std::string::npos)
        << r.out;
    const std::vector<Told_Plan> plans = told_plans(r.out);
    ASSERT_EQ(plans.size(), 2u) << r.out;
    EXPECT_EQ(plans[0].clock.time_left, 1000);
    EXPECT_EQ(plans[0].clock.increment, 10);
    EXPECT_EQ(plans[0].clock.moves_to_go, 20);
    EXPECT_EQ(plans[0].clock.overhead, 30);
    EXPECT_EQ(plans[1].clock.time_left, 2000);
    EXPECT_EQ(plans[1].clock.overhead, 100);
    // With no cost measured yet the reserve is three overheads.
    Clock_Request first = plans[0].clock;
    first.move_cost = 0;
    EXPECT_EQ(plan_time(first).soft, 52);
    EXPECT_EQ(plan_time(first).hard, 211);
    EXPECT_EQ(r.err, "");
}

// A forced move is answered after one iteration, however much time the clock has: it once
// took the whole allotment.
TEST(Uci, AForcedMoveIsPlayedAtOnce) {
    const std::string fen = "7k/8/8/8/8/8/6q1/7K w - - 0 1";
    harness::Result r =
        after_bestmove("uci\ndebug on\nposition fen " + fen + "\ngo wtime 600000 btime 600000\n", 30000);
    EXPECT_EQ(bestmove_of(r.out, fen), "h1g2");
    EXPECT_EQ(count_of(r.out, "info depth"), 1) << r.out;
    EXPECT_NE(r.out.find("info string time for this move: allotment 0 ms, limit 95985 ms (clock 600000 ms, "
                         "increment 0 ms, overhead 30 ms, one legal move)\n"),
              std::string::npos)
        << r.out;
}

// The node budget holds the whole search: no iteration reports more nodes than it allows.
TEST(Uci, NodesLimitHoldsTheWholeSearch) {
    for (int budget : {1, 500, 5000, 40000}) {
        SCOPED_TRACE(budget);
        harness::Result r = after_bestmove("uci\nposition startpos\ngo nodes " + std::to_string(budget) + "\n", 120000);
        bestmove_of(r.out, START_FEN);
        for (const Iteration& it : uci_iterations(r.out)) EXPECT_LE(it.nodes, uint64_t(budget)) << it;
    }
}

// At one thread a node budget is spent to the node, in the middle of an iteration if need be,
// and the last info line says so: match runners that give a budget read the count back.
TEST(Uci, ANodeBudgetIsSpentToTheNodeAndReported) {
    const char* positions[] = {START_FEN,
                               KIWIPETE,
                               ROOK_ENDGAME,
                               TWO_KNIGHTS,
                               CASTLED_MIDDLEGAME,
                               PROMOTIONS_IN_CHECK,
                               PROMOTION_BY_CAPTURE,
                               AFTER_E4_E5.c_str()};
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        harness::Result r = after_bestmove("uci\nposition fen " + std::string(fen) + "\ngo nodes 20000\n", 120000);
        bestmove_of(r.out, fen);
        const std::vector<std::string> lines = harness::lines_of(r.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2].rfind("info nodes 20000 ", 0), 0u) << r.out;
    }
}

// Four threads: every kind of search ends with exactly one legal bestmove, within the moves
// it may choose from.
TEST(Uci, FourThreadsEndEverySearchWithOneLegalBestmove) {
    struct Case {
        const char* go;
        std::vector<std::string> allowed;  // empty: any legal move
    } cases[] = {
        {"go depth 9", {}},
        {"go movetime 300", {}},
        {"go nodes 200000", {}},
        {"go wtime 3000 btime 3000 winc 50 binc 50", {}},
        {"go depth 7 searchmoves d2d4 g1f3", {"d2d4", "g1f3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        harness::Result r = after_bestmove(
            std::string("uci\nsetoption name Threads value 4\nposition startpos moves e2e4 e7e5\n") + c.go + "\n",
            120000);
        std::string best = bestmove_of(r.out, AFTER_E4_E5);
        if (!c.allowed.empty()) {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), best), c.allowed.end()) << best;
        }
        EXPECT_EQ(r.err, "");
    }
    // A mate is found and played on four threads as on one.
    const std::string fen = BACK_RANK_MATE;
    harness::Result r =
        after_bestmove("uci\nsetoption name Threads value 4\nposition fen " + fen + "\ngo mate 1\n", 120000);
    EXPECT_EQ(bestmove_of(r.out, fen), "d1d8");
}

// A mate limit stops the search at the iteration that finds a mate that short.
TEST(Uci, MateLimitStopsAtTheMate) {
    struct Case {
        const char* fen;
        const char* go;
        const char* mate;
        const char* best;
    } cases[] = {
        {BACK_RANK_MATE, "go mate 1", "mate 1", "d1d8"},
        {BACK_RANK_MATE, "go mate 3", "mate 1", "d1d8"},
        {"3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "go mate 2", "mate 1", "d8d1"},
        {"3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "go mate 1 searchmoves d8d1", "mate 1", "d8d1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        harness::Live_Garnock g;
        g.send(std::string("uci\nposition fen ") + c.fen + "\n" + c.go + "\n");
        ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out;
        g.send("quit\n");
        harness::Result r = g.finish();
        EXPECT_EQ(bestmove_of(r.out, c.fen), c.best);
        std::vector<std::string> lines = harness::lines_of(r.out);
        ASSERT_GE(lines.size(), 2u);
        // The last info line is the iteration that found the mate.
        EXPECT_NE(lines[lines.size() - 2].find(std::string(" score ") + c.mate + " "), std::string::npos) << r.out;
    }
}

}  // namespace
