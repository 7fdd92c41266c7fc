// The search with endgame tables: the root ranked by them, probes after captures and pawn moves,
// the options that steer them, and the searches they leave alone.
#include <algorithm>
#include <iostream>
#include <iterator>

#include "common/search_fixture.h"
#include "common/syzygy.h"
#include "eval/eval.h"

namespace {

struct Searched {
    Move_Vector pv;
    Score score = 0;
    uint64_t nodes = 0;   // the main worker's, every iteration
    uint64_t tbhits = 0;  // every thread's
};

Searched search_to(Search_Engine& e, const Board& b, int depth, const Search_Limits& limits = Search_Limits()) {
    Quiet quiet;
    std::fill(std::begin(pawn_hash_table.entries), std::end(pawn_hash_table.entries), Pawn_Hash_Entry{});
    e.reset();
    e.set_limits(limits);
    e.set_fixed_time(1 << 30);
    Searched r;
    r.score = e.compute_pv(b, depth, r.pv);
    for (int d = 1; d <= depth; d++) r.nodes += stats_of(e).nodes_at_depth[d];
    r.tbhits = worker(e).tbhits;
    for (const auto& h : Engine_Access::helpers(e)) r.tbhits += h->worker.published_tbhits.load();
    return r;
}

bool is_tablebase_win(Score s) { return s > TB_WIN_THRESHOLD && s <= MATE_THRESHOLD; }

// Only Ke3 wins the pawn ending (every other move draws): the search plays it at every depth,
// with the tables' score, and the lines below it under MultiPV are the draws, scored 0.
TEST(TablebaseSearch, TheRootPlaysTheOnlyWinningMove) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    Loaded_Tables tables(dir);
    auto e = make_engine();
    const Board b = board_from("8/8/8/4k3/8/8/3PK3/8 w - - 0 1");
    for (int depth : {1, 2, 5, 9}) {
        const Searched r = search_to(*e, b, depth);
        ASSERT_GT(r.pv.count, 0);
        EXPECT_EQ(coord_text(r.pv[0]), "e2e3") << depth;
        EXPECT_EQ(r.score, TB_WIN - 1) << depth;
        EXPECT_GE(r.tbhits, 9u) << "the root's nine moves were looked up";
    }
    Search_Limits four;
    four.lines = 4;
    search_to(*e, b, 4, four);
    ASSERT_EQ(Engine_Access::root_line_count(*e), 4);
    const auto& lines = Engine_Access::root_lines(*e);
    EXPECT_EQ(coord_text(lines[0].pv[0]), "e2e3");
    EXPECT_EQ(lines[0].score, TB_WIN - 1);
    for (int k = 1; k < 4; k++) {
        EXPECT_NE(coord_text(lines[size_t(k)].pv[0]), "e2e3");
        EXPECT_EQ(lines[size_t(k)].score, 0) << k;
    }
}

// With win-draw-loss files alone the root is ranked by them, and the search below probes on
// its way to the win.
TEST(TablebaseSearch, WinDrawLossFilesAloneStillRankTheRoot) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    Table_Dir wdl;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".rtbw") wdl.copy(dir, entry.path().filename().string());
    Loaded_Tables tables(wdl.path);
    auto e = make_engine();
    const Board b = board_from("8/8/8/4k3/8/8/3PK3/8 w - - 0 1");
    const Searched r = search_to(*e, b, 6);
    ASSERT_GT(r.pv.count, 0);
    EXPECT_EQ(coord_text(r.pv[0]), "e2e3");
    EXPECT_TRUE(is_tablebase_win(r.score)) << r.score;
    EXPECT_GT(r.tbhits, 9u) << "probes below the root too";
}

// A root move the front end left out is not ranked: the best of the rest is a draw.
TEST(TablebaseSearch, TheRankingKeepsToTheSearchMoves) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    Loaded_Tables tables(dir);
    auto e = make_engine();
    const Board b = board_from("8/8/8/4k3/8/8/3PK3/8 w - - 0 1");
    Search_Limits only;
    only.root_moves.push(find_move(b, "d2d4"));
    only.root_moves.push(find_move(b, "e2d3"));
    const Searched r = search_to(*e, b, 4, only);
    ASSERT_GT(r.pv.count, 0);
    EXPECT_TRUE(coord_text(r.pv[0]) == "d2d4" || coord_text(r.pv[0]) == "e2d3") << coord_text(r.pv[0]);
    EXPECT_EQ(r.score, 0);
}

// Five pieces are in no table here, but the rook's capture leads into one: the search looks
// the position up below the root and scores the tables' win.
TEST(TablebaseSearch, AFivePieceRootFindsItsWayIntoTheTables) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    Loaded_Tables tables(dir);
    const Board b = board_from("8/8/8/4k3/8/8/2RPK3/4r3 w - - 0 1");
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        auto e = make_engine();
        e->set_threads(threads);
        const Searched r = search_to(*e, b, 6);
        EXPECT_GT(r.tbhits, 0u);
        ASSERT_GT(r.pv.count, 0);
        EXPECT_EQ(coord_text(r.pv[0]), "e2e1");
        EXPECT_TRUE(is_tablebase_win(r.score)) << r.score;
    }
}

// The options: no probe below SyzygyProbeDepth or beyond SyzygyProbeLimit (0: the tables are
// off, and the search is the one without them); a win that the fifty-move rule spoils is nearly
// a draw only with Syzygy50MoveRule.
TEST(TablebaseSearch, TheOptionsSteerTheProbes) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    const Board five = board_from("8/8/8/4k3/8/8/2RPK3/4r3 w - - 0 1");
    auto plain = make_engine();
    const Searched without = search_to(*plain, five, 6);

    Loaded_Tables tables(dir);
    auto e = make_engine();
    Tablebase_Settings deep;
    deep.probe_depth = 100;
    e->set_tablebase_settings(deep);
    EXPECT_EQ(search_to(*e, five, 6).tbhits, 0u);
    Tablebase_Settings off;
    off.probe_limit = 0;
    e->set_tablebase_settings(off);
    const Searched r = search_to(*e, five, 6);
    EXPECT_EQ(r.tbhits, 0u);
    EXPECT_EQ(r.nodes, without.nodes);
    EXPECT_EQ(r.score, without.score);
    // One ply: only the root can be looked up, its moves all at once.
    const Board four = board_from("8/8/1r6/8/8/k7/8/KQ6 w - - 0 1");
    e->set_tablebase_settings(Tablebase_Settings());
    EXPECT_EQ(search_to(*e, four, 1).tbhits, uint64_t(four.count_legal_moves()));
    Tablebase_Settings three;
    three.probe_limit = 3;
    e->set_tablebase_settings(three);
    EXPECT_EQ(search_to(*e, four, 1).tbhits, 0u);

    // Mate in the tables takes 15 plies here, and 90 are gone: the rule comes first.
    const Board late = board_from("7Q/8/8/3k4/8/8/8/K7 w - - 90 1");
    e->set_tablebase_settings(Tablebase_Settings());
    EXPECT_EQ(search_to(*e, late, 3).score, TB_CURSED_WIN);
    Tablebase_Settings no_rule;
    no_rule.rule50 = false;
    e->set_tablebase_settings(no_rule);
    EXPECT_EQ(search_to(*e, late, 3).score, TB_WIN - 1);
}

// A strength level plays as its own judgement gives it: no probe at all.
TEST(TablebaseSearch, AStrengthLevelDoesNotConsultThem) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    Loaded_Tables tables(dir);
    auto e = make_engine();
    std::mt19937_64 random(7);
    Move_Vector pv;
    e->set_fixed_time(1 << 30);
    {
        Quiet quiet;
        e->compute_pv(board_from("8/8/8/4k3/8/8/3PK3/8 w - - 0 1"), 6, pv, Strength_Level::of_elo(1400), random);
    }
    EXPECT_GT(pv.count, 0);
    EXPECT_EQ(worker(*e).tbhits, 0u);
}

// Loaded tables leave a search with more pieces than they hold as it was, node for node.
TEST(TablebaseSearch, TablesLeaveAMiddlegameSearchAsItWas) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    const Board b = board_from("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7");
    auto e = make_engine();
    const Searched without = search_to(*e, b, 7);
    Loaded_Tables tables(dir);
    const Searched with = search_to(*e, b, 7);
    EXPECT_EQ(with.nodes, without.nodes);
    EXPECT_EQ(with.score, without.score);
    EXPECT_EQ(coord_text(with.pv[0]), coord_text(without.pv[0]));
    EXPECT_EQ(with.tbhits, 0u);
}

// The tables' wins keep their distance from the root in the transposition table as mates do.
TEST(TablebaseSearch, AWinInTheTableIsKeptRelativeToTheNode) {
    struct Row {
        Score score;
        int ply;
        Score stored;
    };
    const Row rows[] = {
        {TB_WIN - 5, 3, TB_WIN - 2},
        {-(TB_WIN - 5), 3, -(TB_WIN - 2)},
        {TB_WIN_THRESHOLD, 4, TB_WIN_THRESHOLD},  // the threshold is no win
        {TB_CURSED_WIN, 4, TB_CURSED_WIN},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(tt_score_to_table(r.score, r.ply), r.stored) << r.score;
        EXPECT_EQ(tt_score_from_table(r.stored, r.ply), r.score) << r.score;
    }
}

}  // namespace
