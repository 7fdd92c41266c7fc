// The progress a UCI search shows within an iteration: the root move under search, bounds and
// new best lines, from the engine's reports.
#include <algorithm>
#include <iterator>
#include <regex>

#include "common/search_fixture.h"
#include "eval/eval.h"
#include "uci/internal.h"

namespace {

std::vector<std::string> run_search(Search_Engine& engine, const std::string& fen, int depth) {
    Board b = board_from(fen);
    engine.set_fixed_time(1048576);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine.compute_pv(b, depth, pv);
    return split_lines(testing::internal::GetCapturedStdout());
}

struct Progress_Run {
    std::vector<std::string> lines;
    uint64_t nodes[7] = {};
};

enum Form { UCI, CONSOLE, XBOARD };

// A search of fen to depth, reported to UCI's output (its progress shown after `after_ms`) or
// the thinking output of the console or xboard.
Progress_Run uci_search(const char* fen, int depth, int64_t after_ms, Form form = UCI) {
    // What the process-wide pawn cache holds steers a search, so each starts from an empty one.
    std::fill(std::begin(pawn_hash_table.entries), std::end(pawn_hash_table.entries), Pawn_Hash_Entry{});
    auto engine = make_engine();
    Test_Link link;
    Uci_Output uci(after_ms);
    link.thinking.xboard = form == XBOARD;
    if (form == UCI) link.output = &uci;
    engine->set_link(&link);
    Progress_Run p;
    p.lines = run_search(*engine, fen, depth);
    for (int d = 0; d < 7; d++) p.nodes[d] = stats_of(*engine).nodes_at_depth[d];
    return p;
}

bool starts(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

// Once the search has run its first second, the front end hears which root move is being
// searched, of a root search that failed high or low (a bound, with the line it has) and of
// each new best move. Here the knight's capture fails the first aspiration search high; in
// the second iteration a quiet mate fails it high again, and the full root search, which
// tries the table's move first, confirms it.
TEST(Progress, CurrentMoveBoundsAndNewBestMovesAfterTheFirstSecond) {
    const char* fen = "6k1/5ppp/8/8/8/4n3/5PPP/3R2K1 w - - 0 1";
    const Board b = board_from(fen);
    const std::vector<std::string> lines = uci_search(fen, 2, 0).lines;
    const int legal = int(legal_moves(b).size());
    static const std::regex currmove(
        "^info depth ([12]) currmove ([a-h][1-8][a-h][1-8][qrbn]?) currmovenumber ([0-9]+)$");
    static const std::regex root_line(
        "^info depth ([12]) seldepth [0-9]+ multipv 1 score (cp [0-9]+|mate 1)( lowerbound)? .* pv ([a-h1-8]{4}).*$");
    struct Seen {
        std::vector<std::string> bounds, exact;  // first moves
        int last_number = 0, started = 0;
    } seen[3];
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_match(l, m, currmove)) {
            Seen& s = seen[std::stoi(m[1])];
            const int n = std::stoi(m[3]);
            // Numbered from 1 in each root search: the aspiration search, then the full one.
            EXPECT_TRUE(n == s.last_number + 1 || n == 1) << l;
            EXPECT_LE(n, legal) << l;
            EXPECT_TRUE(is_legal(b, find_move(b, m[2]))) << l;
            s.last_number = n;
            s.started++;
        } else {
            ASSERT_TRUE(std::regex_match(l, m, root_line)) << l;
            Seen& s = seen[std::stoi(m[1])];
            (m[3].matched ? s.bounds : s.exact).push_back(m[4]);
            if (m[4] == "d1d8") {
                EXPECT_EQ(m[2], "mate 1") << l;
            }
        }
    }
    // Iteration 1: the capture fails high, and holds in the full search.
    EXPECT_EQ(seen[1].bounds, std::vector<std::string>({"f2e3"}));
    EXPECT_EQ(seen[1].exact, std::vector<std::string>({"f2e3"}));
    // Iteration 2: the mate fails high, and holds.
    EXPECT_EQ(seen[2].bounds, std::vector<std::string>({"d1d8"}));
    EXPECT_EQ(seen[2].exact, std::vector<std::string>({"d1d8"}));
    for (int d = 1; d <= 2; d++) {
        EXPECT_EQ(seen[d].last_number, legal) << "the full search of iteration " << d << " begins every root move";
        EXPECT_GT(seen[d].started, legal) << "the aspiration search of iteration " << d << " tells of its moves too";
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" pv d1d8"), std::string::npos) << lines.back();
}

// A move that overtakes the best one within an iteration is shown at once. Here the queen's
// pawn grab wins the first iterations; in the third the rook's check on the back rank
// refutes it, the aspiration search fails low with the grab's line, and the full root search,
// trying the grab first, finds better moves, each shown as it comes.
TEST(Progress, ANewBestMoveIsShownWhenItOvertakes) {
    const char* fen = "4r1k1/1p3ppp/8/8/8/1Q6/5PPP/6K1 w - - 0 1";
    const std::vector<std::string> lines = uci_search(fen, 3, 0).lines;
    static const std::regex root_line(
        "^info depth 3 seldepth [0-9]+ multipv 1 score (cp|mate) -?[0-9]+( upperbound)? .* pv ([a-h1-8]{4}).*$");
    std::vector<std::string> bounds, exact;
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_match(l, m, root_line)) (m[2].matched ? bounds : exact).push_back(m[3]);
    }
    EXPECT_EQ(bounds, std::vector<std::string>({"b3b7"}));
    ASSERT_GE(exact.size(), 2u) << "a new best move and the iteration's line";
    for (const std::string& first : exact) EXPECT_NE(first, "b3b7");
    EXPECT_EQ(exact[exact.size() - 2], exact.back()) << "the iteration ends with its last new best move";
}

// A root that fails low before any iteration has a line reports its bound without one.
TEST(Progress, AFailLowWithoutALineHasNoVariation) {
    const std::vector<std::string> lines = uci_search("4k3/8/8/8/8/8/8/3QK3 b - - 0 1", 1, 0).lines;
    int bounds = 0;
    for (const std::string& l : lines) {
        if (l.find(" upperbound ") == std::string::npos) continue;
        bounds++;
        EXPECT_TRUE(starts(l, "info depth 1 seldepth 1 multipv 1 score cp -")) << l;
        EXPECT_EQ(l.find(" pv"), std::string::npos) << l;
    }
    EXPECT_EQ(bounds, 1);
}

// Progress is only written: the search is node for node the same with it and without it, and
// before the first second (and in the console and xboard forms) nothing but the iterations'
// lines is written.
TEST(Progress, ShownOrNotTheSearchIsTheSame) {
    const char* fen = KIWIPETE;
    const Progress_Run shown = uci_search(fen, 6, 0);
    const Progress_Run quiet = uci_search(fen, 6, INT64_MAX);
    for (int d = 1; d <= 6; d++) EXPECT_EQ(shown.nodes[d], quiet.nodes[d]) << d;
    ASSERT_EQ(quiet.lines.size(), 6u);
    for (const std::string& l : quiet.lines) {
        EXPECT_TRUE(starts(l, "info depth ")) << l;
        EXPECT_EQ(l.find("currmove"), std::string::npos) << l;
        EXPECT_EQ(l.find("bound"), std::string::npos) << l;
    }
    EXPECT_GT(shown.lines.size(), quiet.lines.size());
    for (Form form : {CONSOLE, XBOARD}) {
        EXPECT_EQ(uci_search(fen, 6, 0, form).lines.size(), uci_search(fen, 6, INT64_MAX, form).lines.size());
    }
}

}  // namespace
