// The split of the search state: a worker other than the engine's main one runs the same
// search on state of its own. It shares the transposition table and reads the game's
// positions, and writes nothing of the main worker's, of the game's or of the process-wide
// pawn cache.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/search_fixture.h"
#include "eval/eval.h"

namespace {

struct Deepened {
    Score score = 0;
    Move best = NULL_MOVE;
    uint64_t nodes = 0;
};

// Iterations 1 to depth at the root, each from the last one's score, as the driver runs them.
Deepened deepen(Search_Worker& w, const Board& b, int depth) {
    Deepened r;
    for (int d = 1; d <= depth; d++) {
        Move_Vector line;
        r.score = w.search_root(b, d, line, r.score);
        if (line.count > 0) r.best = line[0];
    }
    r.nodes = w.nodes + w.qnodes;
    return r;
}

// Whether w is still as a new engine has its main worker.
bool untouched(const Search_Worker& w) {
    static const auto fresh = make_engine();
    const Search_Worker& n = worker(*fresh);
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(w.history, n.history) && same(w.mate_history, n.mate_history) && same(w.killers, n.killers) &&
           same(w.killers2, n.killers2) && same(w.mate_killers, n.mate_killers) &&
           same(w.current_line, n.current_line) && w.history_max == 0 && w.mate_history_max == 0 && w.nodes == 0 &&
           w.qnodes == 0 && w.tt_hits == 0 && w.tt_misses == 0 && w.tt_writes == 0 && w.root_best == NULL_MOVE &&
           w.path_length == 0;
}

TEST(SearchWorker, AnotherWorkerSearchesAlikeOnStateOfItsOwn) {
    const Board b = board_from(TWO_KNIGHTS);
    // Both searches start from an empty pawn cache: what a cache holds steers a search.
    std::fill(std::begin(pawn_hash_table.entries), std::end(pawn_hash_table.entries), Pawn_Hash_Entry{});
    auto reference = make_engine();
    const Deepened expected = deepen(worker(*reference), b, 6);
    ASSERT_TRUE(is_legal(b, expected.best));

    auto engine = make_engine();
    Search_Worker helper(*engine);
    ASSERT_NE(&helper.pawns, &pawn_hash_table);
    const uint64_t stores = pawn_hash_table.stores, hits = pawn_hash_table.hits, misses = pawn_hash_table.misses;
    const Deepened got = deepen(helper, b, 6);

    EXPECT_EQ(got.score, expected.score);
    EXPECT_TRUE(got.best == expected.best) << coord_text(got.best) << " " << coord_text(expected.best);
    EXPECT_EQ(got.nodes, expected.nodes);
    EXPECT_GT(helper.pawns.stores, 0u);
    EXPECT_EQ(pawn_hash_table.stores, stores);
    EXPECT_EQ(pawn_hash_table.hits, hits);
    EXPECT_EQ(pawn_hash_table.misses, misses);
    EXPECT_TRUE(untouched(worker(*engine)));
    // The table is the one thing shared: the root's entry is the helper's result.
    const TT_Entry root = table_of(*engine).entry(b);
    EXPECT_EQ(root.key, b.hash);
    EXPECT_TRUE(root.move == got.best);
    EXPECT_EQ(root.depth, 6);
}

TEST(SearchWorker, EveryWorkerSeesTheGamesPositionsAndLeavesThemAlone) {
    const Board b = board_from(TWO_KNIGHTS);
    auto engine = make_engine();
    engine->rt_push(b);  // as the session does after the opponent's move
    const Repetition_Map before = Engine_Access::game_positions(*engine);
    Search_Worker helper(*engine);
    const Deepened got = deepen(helper, b, 5);
    // The root is a repetition on the helper's path too, so no aspiration search settles.
    EXPECT_EQ(helper.asp, 0u);
    EXPECT_TRUE(is_legal(b, got.best));
    EXPECT_TRUE(Engine_Access::game_positions(*engine) == before);
    EXPECT_EQ(helper.path_length, 0);
    EXPECT_TRUE(untouched(worker(*engine)));
}

TEST(SearchWorker, ANewTableReachesTheMainWorker) {
    auto engine = make_engine();
    ASSERT_TRUE(engine->tt_resize(1 << 12));
    EXPECT_EQ(worker(*engine).tt, table_of(*engine).slots());
    EXPECT_EQ(worker(*engine).tt_size, uint64_t(1) << 12);
    const Board b = board_from(TWO_KNIGHTS);
    Move_Vector pv;
    pv.push(find_move(b, "e1g1"));
    worker(*engine).tt_update(b, 3, 0, pv, 12, 0, 50);
    EXPECT_TRUE(table_of(*engine).entry(b).move == pv[0]);
}

}  // namespace
