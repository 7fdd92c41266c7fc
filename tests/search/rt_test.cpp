/*
 * Exercises the engine's count of game positions, keyed by board hash, first by direct pushes and
 * pops and then through searches. A search pushes the positions on its path into the same table
 * and has to pop them again, so the tests compare counts, size or the whole map afterwards. Each
 * test makes its own engine, which starts with no positions counted.
 */
#include "common/search_fixture.h"

namespace {

TEST(RepetitionTable, CountsPushesAndRemovesTheLastOccurrence) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    Board c = b;
    c.apply(find_move(b, "e2e4"));

    EXPECT_EQ(engine->rt_count(b), 0);
    EXPECT_FALSE(engine->is_triple_rep(b));
    engine->rt_push(b);
    engine->rt_push(c);
    engine->rt_push(b);
    EXPECT_EQ(engine->rt_count(b), 2);
    EXPECT_EQ(engine->rt_count(c), 1);
    EXPECT_FALSE(engine->is_triple_rep(b));
    engine->rt_push(b);
    EXPECT_TRUE(engine->is_triple_rep(b));
    // Takes b from three to two, just under the threefold threshold. Its entry stays, which is why
    // one position remains at the end.
    engine->rt_pop(b);
    EXPECT_FALSE(engine->is_triple_rep(b));
    engine->rt_pop(c);
    EXPECT_EQ(engine->rt_count(c), 0);
    EXPECT_EQ(Engine_Access::game_positions(*engine).count(c.hash), 0u);  // gone, not kept at zero
    EXPECT_EQ(Engine_Access::game_positions(*engine).size(), 1u);
}

TEST(RepetitionTable, PlayPastThreefoldStaysARepetition) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    // Goes past three so that a check for a count of exactly three would fail here.
    for (int i = 0; i < 5; i++) engine->rt_push(b);
    EXPECT_EQ(engine->rt_count(b), 5);
    EXPECT_TRUE(engine->is_triple_rep(b));
}

TEST(RepetitionTable, LongGamesGrowPastAThousandPositions) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    for (int i = 0; i < 1500; i++) {
        Board p = b;
        // Only the hash differs between these boards, as the table looks at nothing else. The odd
        // multiplier keeps the products distinct under wraparound, and i = 0 gives 1.
        p.hash = hash_t(i) * 0x9E3779B97F4A7C15ull + 1;
        engine->rt_push(p);
    }
    EXPECT_EQ(Engine_Access::game_positions(*engine).size(), 1500u);
    // The search still runs with such a table behind it.
    Move_Vector pv;
    engine->set_fixed_time(1048576);
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 2, pv);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(pv.count, 0);
    EXPECT_EQ(Engine_Access::game_positions(*engine).size(), 1500u);
}

TEST(RepetitionTable, RepeatedPositionScoresADraw) {
    // White is a queen up: any real search scores it far above 0.
    Board b = board_from("4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - - 0 1");
    auto engine = make_engine();
    Move_Vector pv;
    Score fresh = worker(*engine).search_with_memory(b, 2, 0, pv, -INFINITE_SCORE, INFINITE_SCORE, true);
    EXPECT_GT(fresh, 500);

    // Once in the game and once on the path.
    engine->reset();
    // With the search's own push the count reaches 2, and that already scores as a draw inside the
    // search, whereas is_triple_rep needs 3.
    engine->rt_push(b);
    pv.clear();
    Score again = worker(*engine).search_with_memory(b, 2, 0, pv, -INFINITE_SCORE, INFINITE_SCORE, true);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(pv.count, 0);
    EXPECT_EQ(engine->rt_count(b), 1);  // the search popped what it pushed
}

TEST(RepetitionTable, RootSeenInTheGameLeavesTheChoiceToTheFullRootSearch) {
    Board b = board_from(TWO_KNIGHTS);
    auto engine = make_engine();
    engine->set_fixed_time(1048576);
    engine->rt_push(b);  // as the session does after the opponent's move
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 6, pv);
    testing::internal::GetCapturedStdout();
    // A root already in the table would score 0 with an empty variation, as in the test above, so
    // no iteration may be settled that way.
    EXPECT_EQ(worker(*engine).asp, 0u);
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal(b, pv[0]));
    EXPECT_EQ(engine->rt_count(b), 1);
    EXPECT_EQ(Engine_Access::game_positions(*engine).size(), 1u);

    // Without the game's push the narrow window can settle an iteration.
    engine->reset();
    engine->set_fixed_time(1048576);
    pv.clear();
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 6, pv);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(worker(*engine).asp, 0u);
}

TEST(RepetitionTable, InterruptedSearchLeavesTheTableAsItWas) {
    Board b = board_from(TWO_KNIGHTS);
    auto engine = make_engine();
    Test_Link link;
    link.stop_after_checks = 1;
    engine->set_link(&link);
    engine->rt_push(b);
    // A full copy, so that a wrong count is caught as well as a leftover or missing entry.
    Repetition_Map before = Engine_Access::game_positions(*engine);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    // The depth is out of reach, so the stop comes in mid-tree, and unwinding must still pop every
    // position pushed on the path.
    engine->compute_pv(b, 256, pv);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(engine->was_interrupted());
    EXPECT_TRUE(Engine_Access::game_positions(*engine) == before);
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal(b, pv[0]));
}

}  // namespace
