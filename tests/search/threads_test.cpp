// The search on several threads: one thread is the main worker alone, node for node; more
// threads find what one finds, stop when the main thread stops and keep the node budget
// together; the shared table turns a torn slot into a miss and never lets a move that is not
// legal out of the search.
#include <algorithm>
#include <iostream>
#include <iterator>

#include "common/search_fixture.h"
#include "eval/eval.h"

namespace {

struct Searched {
    Move best = NULL_MOVE;
    Score score = 0;
    uint64_t nodes = 0;  // the main worker's completed iterations
};

Searched search_to(Search_Engine& e, const Board& b, int depth) {
    Quiet quiet;
    e.reset();
    e.set_fixed_time(1 << 30);
    Move_Vector pv;
    Searched r;
    r.score = e.compute_pv(b, depth, pv);
    r.best = pv.count ? pv[0] : NULL_MOVE;
    for (int d = 1; d <= depth; d++) r.nodes += stats_of(e).nodes_at_depth[d];
    return r;
}

void clear_pawn_cache() {
    std::fill(std::begin(pawn_hash_table.entries), std::end(pawn_hash_table.entries), Pawn_Hash_Entry{});
}

const char* const MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7";

// Helpers started and then sent away leave nothing behind: the search is again the one of
// an engine that never had them.
TEST(Threads, BackToOneThreadSearchesAsAnEngineThatNeverHadMore) {
    const Board b = board_from(MIDDLEGAME);
    clear_pawn_cache();
    auto reference = make_engine();
    const Searched expected = search_to(*reference, b, 7);

    auto engine = make_engine();
    engine->set_threads(4);
    ASSERT_EQ(engine->threads(), 4);
    search_to(*engine, b, 7);
    engine->set_threads(1);
    ASSERT_EQ(engine->threads(), 1);
    clear_pawn_cache();
    const Searched got = search_to(*engine, b, 7);
    EXPECT_TRUE(got.best == expected.best) << coord_text(got.best) << " " << coord_text(expected.best);
    EXPECT_EQ(got.score, expected.score);
    EXPECT_EQ(got.nodes, expected.nodes);
    EXPECT_EQ(engine->statistics().helper_nodes, 0u);
}

// Positions with one winning move: every thread count finds it, with the mate score.
TEST(Threads, EveryThreadCountFindsTheMate) {
    struct Row {
        const char* fen;
        int depth;
        const char* best;
        Score score;
    } rows[] = {
        {BACK_RANK_MATE, 5, "d1d8", MATE - 1},
        {"3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 5, "d8d1", MATE - 1},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 6, "h5f7", MATE - 1},
    };
    for (int threads : {2, 4, 8}) {
        auto engine = make_engine();
        engine->set_threads(threads);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.fen) + " at " + std::to_string(threads) + " threads");
            const Board b = board_from(r.fen);
            const Searched got = search_to(*engine, b, r.depth);
            EXPECT_EQ(coord_text(got.best), r.best);
            EXPECT_EQ(got.score, r.score);
        }
    }
}

// A timed search ends when the main thread's time is up; the helpers have searched, have
// stopped and are ready for the next search.
TEST(Threads, HelpersStopWhenTheMainThreadStops) {
    const Board b = board_from(MIDDLEGAME);
    auto engine = make_engine();
    engine->set_threads(4);
    Quiet quiet;
    for (int ms : {50, 200}) {
        SCOPED_TRACE(ms);
        engine->set_fixed_time(ms);
        Move_Vector pv;
        engine->compute_pv(b, 256, pv);
        ASSERT_GT(pv.count, 0);
        EXPECT_TRUE(is_legal(b, pv[0]));
        EXPECT_GT(engine->statistics().helper_nodes, 0u);
        for (const auto& h : Engine_Access::helpers(*engine)) EXPECT_EQ(h->worker.path_length, 0);
    }
}

// The budget counts the nodes of every thread. The helpers report their counts every so often,
// so the search may pass the budget a little; counting the main thread's nodes alone would pass
// it by about the number of threads. The helpers stop by themselves at their share of it, so
// not even a main thread held back by a loaded machine lets them run far past it.
TEST(Threads, TheNodeBudgetHoldsAllThreadsTogether) {
    const Board b = board_from(MIDDLEGAME);
    auto engine = make_engine();
    engine->set_threads(4);
    Quiet quiet;
    for (uint64_t budget : {uint64_t(300000), uint64_t(1000000)}) {
        SCOPED_TRACE(budget);
        engine->reset();
        engine->set_fixed_time(1 << 30);
        limits_of(*engine).nodes = budget;
        Move_Vector pv;
        engine->compute_pv(b, 256, pv);
        limits_of(*engine) = Search_Limits();
        ASSERT_GT(pv.count, 0);
        EXPECT_TRUE(is_legal(b, pv[0]));
        const Search_Worker& w = worker(*engine);
        const uint64_t all =
            Engine_Access::nodes_before_iteration(*engine) + w.nodes + w.qnodes + engine->statistics().helper_nodes;
        EXPECT_LE(all, 2 * budget);
        EXPECT_GT(engine->statistics().helper_nodes, 0u);
    }
}

// A slot whose words come from two different writes is a miss, whichever word is foreign.
TEST(Threads, ATornSlotReadsAsAMiss) {
    const Board b = board_from(MIDDLEGAME);
    auto engine = make_engine();
    Search_Worker& w = worker(*engine);
    Move_Vector pv;
    pv.push(find_move(b, "c1g5"));
    w.tt_update(b, 5, 0, pv, 40, 0, 100);
    const TT_Slot first = table_of(*engine).slot(b);
    pv.clear();
    pv.push(find_move(b, "a2a3"));
    w.tt_update(b, 3, 0, pv, -12, 0, 100);
    const TT_Slot second = table_of(*engine).slot(b);
    const TT_Entry back = table_of(*engine).entry(b);
    EXPECT_EQ(back.key, b.hash);
    EXPECT_TRUE(back.move == pv[0]);
    EXPECT_EQ(back.score, -12);
    EXPECT_EQ(back.depth, 3);
    EXPECT_EQ(back.type, TT_UPPER);

    const TT_Slot torn[] = {
        {first.check, second.data},
        {second.check, first.data},
    };
    for (const TT_Slot& t : torn) {
        table_of(*engine).slot(b) = t;
        TT_Entry e;
        EXPECT_FALSE(w.tt_probe(b, e));
    }
    table_of(*engine).slot(b) = second;
    TT_Entry e;
    EXPECT_TRUE(w.tt_probe(b, e));
}

// An exact entry under the root's key whose move the root does not have (as another thread's
// write of another position could leave it) settles the aspiration search; the move is still
// never played nor shown, and the variation is not lengthened past it.
TEST(Threads, AMoveFromTheTableIsLegalBeforeItIsPlayed) {
    const Board b = board_from(MIDDLEGAME);
    const Board other = board_from("8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1");
    auto engine = make_engine();
    Quiet quiet;
    const Move foreign = find_move(other, "e3f4");  // no piece of b stands on e3
    ASSERT_FALSE(is_legal(b, foreign));
    table_of(*engine).write(b, {b.hash, foreign, 3, 60, TT_EXACT});
    engine->set_fixed_time(1 << 30);
    Move_Vector pv;
    engine->compute_pv(b, 1, pv);
    ASSERT_GT(pv.count, 0);
    Board work = b;
    for (int i = 0; i < pv.count; i++) {
        ASSERT_TRUE(is_legal(work, pv[i])) << i << ": " << coord_text(pv[i]);
        work.apply(pv[i]);
    }

    // Further on in a variation: the first move is the position's own, the second is not.
    Move_Vector line;
    line.push(find_move(b, "c1g5"));
    Board after = b;
    after.apply(line[0]);
    line.push(foreign);
    keep_legal(b, line);
    EXPECT_EQ(line.count, 1);
    Move_Vector lengthened;
    lengthened.push(find_move(b, "c1g5"));
    table_of(*engine).write(after, {after.hash, foreign, 0, 60, TT_EXACT});
    Engine_Access::extend_pv(*engine, b, lengthened, 10);
    EXPECT_EQ(lengthened.count, 1);
}

}  // namespace
