// BENCH through the real program: the exact layout of what a search writes, the same search
// written alike by one process after NEW and by another process, and SD limiting it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "notation/notation.h"

namespace {

// The lines of one search's output, from its FEN line to its "knps." line.
std::vector<std::string> search_block(const std::string& out, size_t from = 0) {
    size_t start = out.find(std::string(START_FEN) + "\n", from);
    size_t end = out.find("knps.\n", start);
    if (start == std::string::npos || end == std::string::npos) return {};
    return harness::lines_of(out.substr(start, end + 6 - start));
}

bool matches(const std::string& text, const char* pattern) { return std::regex_match(text, std::regex(pattern)); }

// Runs the lines one at a time, each after the previous search has finished, so that no
// waiting line cuts a search short.
harness::Result run_searches(const std::vector<std::string>& lines) {
    harness::Live_Garnock g;
    size_t seen = 0;
    for (const std::string& line : lines) {
        g.send(line + "\n");
        if (line.rfind("bench", 0) == 0) {
            EXPECT_TRUE(g.wait_for("knps.\n", 60000, seen)) << g.out;
            seen = g.out.find("knps.\n", seen) + 6;
        }
    }
    return g.finish();
}

// Checks one thinking line column by column and replays its variation as SAN.
void check_thinking_line(const std::string& line, int depth, bool xboard) {
    SCOPED_TRACE(line);
    ASSERT_GT(line.size(), xboard ? 32u : 42u);
    EXPECT_EQ(line.substr(0, 3), (depth < 10 ? "  " : " ") + std::to_string(depth));
    EXPECT_TRUE(matches(line.substr(3, 8), " *-?[0-9]+|  [+-]Mate[ 0-9][0-9]"));
    size_t rest;
    if (xboard) {
        EXPECT_TRUE(matches(line.substr(11, 8), " *[0-9]+"));  // whole centiseconds
        EXPECT_TRUE(matches(line.substr(19, 10), " *[0-9]+"));
        rest = 29;
    } else {
        EXPECT_TRUE(matches(line.substr(11, 8), " *[0-9]+\\.[0-9]{2}"));
        EXPECT_TRUE(matches(line.substr(19, 10), " *[0-9]+"));
        EXPECT_TRUE(matches(line.substr(29, 10), " *[0-9]+"));
        rest = 39;
    }
    EXPECT_EQ(line.substr(rest, 3), "   ");
    std::string moves = line.substr(rest + 3);
    ASSERT_TRUE(matches(moves, "([^ ]+ )+")) << "each move is followed by a blank";
    Board b = board_from(START_FEN);
    for (const std::string& san : tokenize(moves)) {
        Move m = b.from_san(san);
        ASSERT_EQ(b.to_san(m), san);
        ASSERT_TRUE(b.apply(m)) << san;
    }
}

void check_statistics(const std::vector<std::string>& s) {
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0], "");
    EXPECT_TRUE(matches(s[1], "pv hist: ([0-9]+\\.[0-9]{2}% ){10}")) << s[1];
    EXPECT_TRUE(matches(s[2], "qpv hist: ([0-9]+\\.[0-9]{2}% ){10}")) << s[2];
    EXPECT_TRUE(matches(s[3],
                        "tt hit rate [0-9]+\\.[0-9]{2}%, coll rate [0-9]+\\.[0-9]{2}%, "
                        "ph hit [0-9]+\\.[0-9]{2}%, ph coll [0-9]+\\.[0-9]{2}%, asp: [0-9]+"))
        << s[3];
    EXPECT_TRUE(matches(s[4],
                        "null: [0-9]+, ext: [0-9]+ rzr: [0-9]+, fut: [0-9]+, xft: [0-9]+, "
                        "lmr: [0-9]+"))
        << s[4];
    EXPECT_TRUE(matches(s[5], "dlt: [0-9]+(, [0-9]+\\.[0-9]{2}|\\?) knps\\.")) << s[5];
}

TEST(Bench, WritesTheFenTheHeaderOneLinePerIterationAndTheStatistics) {
    struct Form {
        const char* setup;
        bool xboard;
        const char* header;
    };
    const Form forms[] = {
        {"", false, "Ply    Eval    Time     Nodes    QNodes   Principal Variation"},
        {"xboard", true, "Ply    Eval    Time     Nodes   Principal Variation"},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.header);
        harness::Result r = run_searches({f.setup, "bench 6"});
        std::vector<std::string> lines = search_block(r.out);
        ASSERT_EQ(lines.size(), 2u + 6u + 6u) << r.out;
        EXPECT_EQ(lines[0], START_FEN);
        EXPECT_EQ(lines[1], f.header);
        for (int d = 1; d <= 6; d++) check_thinking_line(lines[1 + d], d, f.xboard);
        check_statistics(std::vector<std::string>(lines.begin() + 8, lines.end()));
        // A benchmark plays no move.
        EXPECT_EQ(r.out.find("move "), std::string::npos);
    }
}

// Blanks the figures that depend on the clock: the time column and the speed.
std::vector<std::string> without_clock(std::vector<std::string> lines, bool pawn_counters) {
    for (std::string& l : lines) {
        if (matches(l, " {0,2}[0-9]{1,3} .*")) l.replace(11, 8, 8, '#');
        l = std::regex_replace(l, std::regex("^dlt: ([0-9]+).*"), "dlt: $1");
        // The pawn cache and its counters live as long as the process (NEW keeps them).
        if (pawn_counters) l = std::regex_replace(l, std::regex("ph hit [0-9.]+%, ph coll [0-9.]+%"), "ph #");
    }
    return lines;
}

TEST(Bench, SameSearchWritesTheSameLinesAfterNewAndInAnotherProcess) {
    harness::Result one = run_searches({"bench 8", "new", "bench 8"});
    std::vector<std::string> first = search_block(one.out);
    ASSERT_FALSE(first.empty()) << one.out;
    std::vector<std::string> second = search_block(one.out, one.out.find("knps.\n"));
    ASSERT_EQ(second.size(), first.size()) << one.out;
    EXPECT_EQ(without_clock(first, true), without_clock(second, true));
    ASSERT_EQ(first[first.size() - 7].substr(0, 3), "  8") << "the search reached depth 8";

    harness::Result other = run_searches({"bench 8"});
    EXPECT_EQ(without_clock(search_block(other.out), false), without_clock(first, false));
}

TEST(Bench, DepthSetBySdCapsTheIterations) {
    struct Case {
        std::vector<std::string> lines;
        int deepest;
    };
    const Case cases[] = {
        {{"sd 3", "bench"}, 3},
        {{"sd 3", "bench 8"}, 3},
        {{"sd 3", "bench 2"}, 2},
        {{"sd 0", "bench 4"}, 4},  // 0 sets no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0] + " / " + c.lines[1]);
        harness::Result r = run_searches(c.lines);
        std::vector<std::string> lines = search_block(r.out);
        ASSERT_EQ(lines.size(), 2u + c.deepest + 6u) << r.out;
        EXPECT_EQ(lines[1 + c.deepest].substr(0, 3), "  " + std::to_string(c.deepest));
    }
}

}  // namespace
