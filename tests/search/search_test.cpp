#include <algorithm>
#include <iterator>
#include <regex>

#include "common/search_fixture.h"
#include "eval/eval.h"

namespace {

struct Search_Run {
    Score score;
    Move_Vector pv;
    std::vector<std::string> lines;
};

Search_Run run_search(Search_Engine& engine, const std::string& fen, int depth) {
    Board b = board_from(fen);
    Search_Run r;
    engine.set_fixed_time(1048576);
    testing::internal::CaptureStdout();
    r.score = engine.compute_pv(b, depth, r.pv);
    r.lines = split_lines(testing::internal::GetCapturedStdout());
    return r;
}

// The thinking lines of a run: those that start with a right-aligned depth.
std::vector<std::string> thinking_lines(const Search_Run& r) {
    std::vector<std::string> out;
    std::regex line("^ {0,2}[0-9]{1,3} .*");
    for (const std::string& l : r.lines)
        if (std::regex_match(l, line)) out.push_back(l);
    return out;
}

TEST(MateReport, FirstIterationOfEachShorterMateIsReported) {
    struct Row {
        const char* fen;
        const char* field;  // the score column of the one mate line
        Score score;
    };
    const Row rows[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", " +Mate 1", MATE - 1},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", " +Mate 3", MATE - 3},
        {"7k/1R6/8/8/8/8/R7/6K1 b - - 1 1", " -Mate 2", 2 - MATE},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        Search_Run run = run_search(*engine, r.fen, 6);
        EXPECT_EQ(run.score, r.score) << r.fen;
        std::vector<std::string> lines = thinking_lines(run);
        ASSERT_FALSE(lines.empty()) << r.fen;
        // The mate line is the last one written: deeper iterations find the same mate.
        EXPECT_EQ(lines.back().substr(3, 8), r.field) << r.fen;
        int mates = 0;
        for (const std::string& l : lines) mates += l.find("Mate") != std::string::npos;
        EXPECT_EQ(mates, 1) << r.fen;
        ASSERT_GT(run.pv.count, 0);
        EXPECT_TRUE(is_legal(board_from(r.fen), run.pv[0]));
    }
}

TEST(NodeScores, MatesStalematesAndDrawsAtTheirPly) {
    struct Row {
        const char* fen;
        int depth, ply;
        Score score;  // or, when above 500, a lower bound: the queen counts
    };
    const Row rows[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", 2, 3, 3 - MATE},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 2, 0},            // stalemated
        {"7k/5Q2/8/8/8/8/8/K7 w - - 100 80", 2, 1, 0},          // fifty moves
        {"7k/5Q2/8/8/8/8/8/K7 w - - 100 80", 0, 1, 0},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", 2, 3, 0},  // fifty moves come before the mate
        {"7k/5Q2/8/8/8/8/8/K7 w - - 99 80", 0, 1, 501},     // 99 does not end the game
        {"7k/5Q2/8/8/8/8/8/K7 w - - 98 80", 1, 1, 501},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        Board b = board_from(r.fen);
        Move_Vector pv;
        Score s = worker(*engine).search(b, r.depth, r.ply, pv, -INFINITE_SCORE, INFINITE_SCORE, true);
        if (r.score > 500) {
            EXPECT_GE(s, r.score) << r.fen;
        } else {
            EXPECT_EQ(s, r.score) << r.fen;
            EXPECT_EQ(pv.count, 0) << r.fen;
        }
    }
}

TEST(NodeScores, MateDistanceClipsTheWindowBeforeSearching) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    Move_Vector pv;
    EXPECT_EQ(worker(*engine).search(b, 5, 4, pv, MATE - 4, INFINITE_SCORE, true), MATE - 4);
    EXPECT_EQ(worker(*engine).search(b, 5, 4, pv, -INFINITE_SCORE, 4 - MATE, true), 4 - MATE);
    EXPECT_EQ(worker(*engine).nodes + worker(*engine).qnodes, 0u);
    EXPECT_EQ(pv.count, 0);
}

TEST(NullMove, TriedOnlyOutOfCheckWithTwelvePiecesAndNotTwiceInARow) {
    struct Row {
        const char* fen;
        bool allow_null;
        uint64_t nulls;
    };
    const Row rows[] = {
        // White a queen up with twelve pieces: the null move fails high at once.
        {"4k3/pppp4/8/8/8/8/PPPP4/3QK2N w - - 0 1", true, 1},
        {"4k3/pppp4/8/8/8/8/PPPP4/3QK2N w - - 0 1", false, 0},
        {"4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - - 0 1", true, 0},    // eleven pieces
        {"4k3/pppp4/8/8/8/8/PPPP4/3QK1rN w - - 0 1", true, 0},  // in check
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        Board b = board_from(r.fen);
        Move_Vector pv;
        worker(*engine).search(b, 1, 1, pv, -1, 0, r.allow_null);
        EXPECT_EQ(worker(*engine).null, r.nulls) << r.fen << " " << r.allow_null;
    }
}

TEST(Search, SameSearchTwiceWritesTheSameLines) {
    // Time and speed vary between runs, and the pawn cache counts from program start, so
    // those figures are masked.
    auto mask = [](std::vector<std::string> lines) {
        std::regex line("^ {0,2}[0-9]{1,3} .*");
        for (std::string& l : lines) {
            if (std::regex_match(l, line) && l.size() > 19) l.replace(11, 8, 8, '#');
            l = std::regex_replace(l, std::regex("ph hit [0-9.]+%, ph coll [0-9.]+%"), "ph #");
            l = std::regex_replace(l, std::regex("dlt: ([0-9]+).*"), "dlt: $1");
        }
        return lines;
    };
    auto engine = make_engine();
    Search_Run first = run_search(*engine, START_FEN, 8);
    engine->reset();
    Search_Run second = run_search(*engine, START_FEN, 8);
    EXPECT_EQ(mask(first.lines), mask(second.lines));
    EXPECT_EQ(first.score, second.score);
    ASSERT_EQ(first.pv.count, second.pv.count);
    for (int i = 0; i < first.pv.count; i++) EXPECT_TRUE(first.pv[i] == second.pv[i]);

    // And the shape of what was written: the FEN, the header, the lines, the statistics.
    const std::vector<std::string>& out = first.lines;
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], START_FEN);
    EXPECT_EQ(out[1], "Ply    Eval    Time     Nodes    QNodes   Principal Variation");
    std::vector<std::string> lines = thinking_lines(first);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 3), "  8");
    EXPECT_EQ(out[out.size() - 6], "");
    EXPECT_EQ(out[out.size() - 5].rfind("pv hist: ", 0), 0u);
    EXPECT_EQ(out[out.size() - 4].rfind("qpv hist: ", 0), 0u);
    EXPECT_EQ(out[out.size() - 3].rfind("tt hit rate ", 0), 0u);
    EXPECT_EQ(out[out.size() - 2].rfind("null: ", 0), 0u);
    EXPECT_TRUE(std::regex_match(out.back(), std::regex("dlt: [0-9]+(, [0-9]+\\.[0-9]{2}|\\?) knps\\."))) << out.back();
}

TEST(Search, DepthLimitCapsTheIterations) {
    auto engine = make_engine();
    engine->set_fixed_depth(3);
    Search_Run r = run_search(*engine, TWO_KNIGHTS, 256);
    std::vector<std::string> lines = thinking_lines(r);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 3), "  3");
    EXPECT_EQ(stats_of(*engine).nodes_at_depth[4], 0u);
    EXPECT_GT(stats_of(*engine).nodes_at_depth[3], 0u);
}

TEST(Search, VariationIsLengthenedFromTheTable) {
    const char* fen = TWO_KNIGHTS;
    auto engine = make_engine();
    Search_Run deep = run_search(*engine, fen, 7);
    Search_Run shallow = run_search(*engine, fen, 1);
    EXPECT_GT(shallow.pv.count, 1);
    EXPECT_LE(shallow.pv.count, 10);
    Board work = board_from(fen);
    for (int i = 0; i < shallow.pv.count; i++) {
        ASSERT_TRUE(is_legal(work, shallow.pv[i])) << i;
        work.apply(shallow.pv[i]);
    }
}

TEST(Search, InterruptionBeforeTheFirstIterationStillGivesAMove) {
    // Eight queens a side facing each other: the captures alone take the first iteration past
    // the 65,536-node check, where the session stops it.
    const char* fen = "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1";
    for (int stop : {1, 2}) {
        auto engine = make_engine();
        Test_Link link;
        link.stop_after_checks = stop;
        engine->set_link(&link);
        Search_Run r = run_search(*engine, fen, 256);
        ASSERT_GT(r.pv.count, 0);
        EXPECT_TRUE(is_legal(board_from(fen), r.pv[0]));
        EXPECT_TRUE(engine->was_interrupted());
        EXPECT_EQ(stats_of(*engine).nodes_at_depth[1], 0u) << "the first iteration completed";
    }
}

TEST(Search, PathsPastThePlyCapStayInsideTheLists) {
    auto engine = make_engine();
    Board b = board_from(TWO_KNIGHTS);
    for (int ply : {MAX_SEARCH_PLY - 2, MAX_SEARCH_PLY, 250}) {
        Move_Vector pv;
        Score s = worker(*engine).search_with_memory(b, 40, ply, pv, -INFINITE_SCORE, INFINITE_SCORE, true);
        EXPECT_LT(std::abs(s), MATE_THRESHOLD) << ply;
        EXPECT_LE(pv.count, 2) << ply;
    }
}

TEST(Search, PonderHitAnswersWithoutSearching) {
    const char* fen = TWO_KNIGHTS;
    Board b = board_from(fen);
    auto engine = make_engine();
    Test_Link link;
    link.stop_after_checks = 3;  // pending input ends the ponder search
    engine->set_link(&link);
    testing::internal::CaptureStdout();
    engine->ponder_search(b);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(clock_of(*engine).record().mode, EXACT);  // restored
    ASSERT_GT(Engine_Access::ponder_pv(*engine).count, 0);
    EXPECT_GE(Engine_Access::ponder_time(*engine), 0);

    link.stop_after_checks = -1;
    link.checks = 0;
    engine->set_fixed_time(0);  // any pondering lasts at least as long as this allotment
    Move_Vector pv;
    testing::internal::CaptureStdout();
    Score s = engine->compute_pv(b, 256, pv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ponder hit: " + std::to_string(Engine_Access::ponder_time(*engine)) + "\n");
    EXPECT_EQ(s, Engine_Access::ponder_score(*engine));
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(pv[0] == Engine_Access::ponder_pv(*engine)[0]);

    // Another position searches normally.
    engine->set_fixed_time(1048576);
    pv.clear();
    testing::internal::CaptureStdout();
    engine->compute_pv(board_from(START_FEN), 2, pv);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(START_FEN, 0), 0u);
}

TEST(Search, NonPositiveDepthSearchesOneIteration) {
    auto engine = make_engine();
    for (int depth : {0, -3}) {
        Search_Run r = run_search(*engine, START_FEN, depth);
        ASSERT_GT(r.pv.count, 0);
        std::vector<std::string> lines = thinking_lines(r);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, 3), "  1");
    }
}

TEST(Search, RootWithoutLegalMovesReturnsItsScore) {
    struct Row {
        const char* fen;
        Score score;
    };
    const Row rows[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", -MATE},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        Search_Run run = run_search(*engine, r.fen, 3);
        EXPECT_EQ(run.pv.count, 0) << r.fen;
        EXPECT_EQ(run.score, r.score) << r.fen;
    }
}

TEST(Search, ThreefoldRootIsStillSearched) {
    Board b = board_from(START_FEN);
    auto engine = make_engine();
    for (int i = 0; i < 3; i++) engine->rt_push(b);
    Search_Run r = run_search(*engine, START_FEN, 3);
    ASSERT_GT(r.pv.count, 0);
    EXPECT_TRUE(is_legal(b, r.pv[0]));
    EXPECT_EQ(engine->rt_count(b), 3);
}

}  // namespace

namespace {

// The root filter: whatever the moves allowed, the variation starts with one of them, also
// when the budget or an interruption cuts the first iteration short.
TEST(SearchLimits, RootFilterHoldsTheFirstMove) {
    const char* fen = TWO_KNIGHTS;
    const std::vector<std::vector<const char*>> filters = {{"a2a3"}, {"e1g1", "h2h4"}, {"c4f7", "d2d3", "b1c3"}};
    for (const auto& filter : filters) {
        for (uint64_t budget : {uint64_t(0), uint64_t(1), uint64_t(3000)}) {
            auto engine = make_engine();
            Board b = board_from(fen);
            for (const char* m : filter) limits_of(*engine).root_moves.push(find_move(b, m));
            limits_of(*engine).nodes = budget;
            Search_Run r = run_search(*engine, fen, 4);
            ASSERT_GT(r.pv.count, 0);
            EXPECT_TRUE(limits_of(*engine).allows(r.pv[0])) << coord_text(r.pv[0]) << " budget " << budget;
        }
    }
}

// The node budget counts the whole search, every iteration with its quiescence nodes.
TEST(SearchLimits, NodeBudgetHoldsTheWholeSearch) {
    const char* fen = KIWIPETE;
    for (uint64_t budget : {uint64_t(1), uint64_t(100), uint64_t(20000), uint64_t(200000)}) {
        auto engine = make_engine();
        limits_of(*engine).nodes = budget;
        Search_Run r = run_search(*engine, fen, 256);
        ASSERT_GT(r.pv.count, 0);
        uint64_t total =
            Engine_Access::nodes_before_iteration(*engine) + worker(*engine).nodes + worker(*engine).qnodes;
        EXPECT_LE(total, budget);
        EXPECT_GE(total, budget == 1 ? 1 : budget / 2) << "the budget ended the search early";
    }
}

// Without limits the search is the one it always was: the same figures as a search that
// never heard of them, and the running total is the sum of the iterations.
TEST(SearchLimits, NoLimitsLeaveTheSearchAsItWas) {
    const char* fen = PROMOTION_BY_CAPTURE;
    auto plain = make_engine();
    Search_Run a = run_search(*plain, fen, 5);
    auto limited = make_engine();
    limits_of(*limited).mate = 0;
    limits_of(*limited).nodes = 0;
    Search_Run b = run_search(*limited, fen, 5);
    EXPECT_EQ(thinking_lines(a).size(), 5u);
    uint64_t sum = 0;
    for (int d = 1; d <= 5; d++) {
        EXPECT_EQ(stats_of(*plain).nodes_at_depth[d], stats_of(*limited).nodes_at_depth[d]) << d;
        sum += stats_of(*plain).nodes_at_depth[d];
    }
    EXPECT_EQ(Engine_Access::nodes_before_iteration(*plain) + worker(*plain).nodes + worker(*plain).qnodes, sum);
}

// A mate limit ends the search after the iteration that finds a mate that short.
TEST(SearchLimits, MateLimitStopsAtTheFirstShortEnoughMate) {
    const char* fen = BACK_RANK_MATE;  // Rd8 mates
    for (int mate : {1, 2}) {
        auto engine = make_engine();
        limits_of(*engine).mate = mate;
        Search_Run r = run_search(*engine, fen, 256);
        EXPECT_EQ(r.score, MATE - 1);
        EXPECT_EQ(coord_text(r.pv[0]), "d1d8");
        int last = 0;
        for (int d = 1; d <= 256; d++)
            if (stats_of(*engine).nodes_at_depth[d] > 0) last = d;
        EXPECT_LE(last, 3) << "searched on past the mate";
    }
}

}  // namespace

namespace {

// Whether every move of pv is legal where it stands.
bool legal_line(Board b, const Move_Vector& pv) {
    for (int i = 0; i < pv.count; i++) {
        if (!is_legal(b, pv[i])) return false;
        b.apply(pv[i]);
    }
    return true;
}

// MultiPV: as many lines as asked for and the root has moves, each with a first move of its
// own, best first, each variation legal, and the search answers with the first.
TEST(MultiPv, LinesAreDistinctRankedAndLegal) {
    struct Row {
        const char* fen;
        int lines;
        std::vector<const char*> allowed;  // searchmoves; empty: every move
    };
    const Row rows[] = {
        {START_FEN, 3, {}},
        {KIWIPETE, 4, {}},
        {ROOK_ENDGAME, 2, {}},
        {BACK_RANK_MATE, 3, {}},                      // a mate and the rest
        {"k7/8/1K6/8/8/8/8/1R6 w - - 0 1", 256, {}},  // every move a line
        {"7k/8/8/8/8/8/6q1/7K w - - 0 1", 3, {}},     // one legal move
        {START_FEN, 3, {"a2a3", "g1f3"}},             // fewer moves allowed than lines
        {START_FEN, 2, {"a2a3", "g1f3", "e2e4", "h2h4"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.fen) + " lines " + std::to_string(r.lines));
        auto engine = make_engine();
        Board b = board_from(r.fen);
        for (const char* m : r.allowed) limits_of(*engine).root_moves.push(find_move(b, m));
        limits_of(*engine).lines = r.lines;
        Search_Run run = run_search(*engine, r.fen, 5);
        int movable = 0;
        for (const Move& m : legal_moves(b)) movable += limits_of(*engine).allows(m);
        ASSERT_EQ(Engine_Access::root_line_count(*engine), std::min(r.lines, movable));
        for (int k = 0; k < Engine_Access::root_line_count(*engine); k++) {
            const Root_Line& line = Engine_Access::root_lines(*engine)[size_t(k)];
            ASSERT_GT(line.pv.count, 0);
            EXPECT_TRUE(limits_of(*engine).allows(line.pv[0]));
            EXPECT_TRUE(legal_line(b, line.pv)) << k;
            if (k > 0) {
                EXPECT_LE(line.score, Engine_Access::root_lines(*engine)[size_t(k - 1)].score) << k;
            }
            for (int i = 0; i < k; i++) EXPECT_NE(line.pv[0], Engine_Access::root_lines(*engine)[size_t(i)].pv[0]) << k;
        }
        EXPECT_EQ(run.pv[0], Engine_Access::root_lines(*engine)[0].pv[0]);
        EXPECT_EQ(run.score, Engine_Access::root_lines(*engine)[0].score);
    }
}

// The ranking is a stable insertion sort: the best first, and among equal scores the line
// searched first stays first.
TEST(MultiPv, LinesAreSortedByScoreStably) {
    Board b = board_from(START_FEN);
    const char* moves[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3"};
    const Score scores[] = {5, 20, 5, 30, 20};
    Root_Line lines[5];
    for (int i = 0; i < 5; i++) {
        lines[i].pv.push(find_move(b, moves[i]));
        lines[i].score = scores[i];
    }
    sort_root_lines(lines, 5);
    std::string order;
    for (const Root_Line& l : lines) order += coord_text(l.pv[0]) + " ";
    EXPECT_EQ(order, "d2d3 b2b3 e2e3 a2a3 c2c3 ");
}

}  // namespace
