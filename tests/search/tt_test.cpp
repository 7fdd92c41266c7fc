/*
 * Checks the transposition table from the packing of a single slot up to resizing and the fill
 * count, mostly through the main worker of a fresh engine. A test typically writes with tt_update
 * or tt_store_root, then reads the slot back through the table's entry or through tt_best_move and
 * compares counters. To get two positions into one slot, tests add tt_slots() to a board's hash:
 * the slot count is a power of two, so the masked index stays the same while the key differs. The
 * counters run on through a test, so their expected values depend on the exact order of calls.
 */
#include <cstring>

#include "common/search_fixture.h"

namespace {

// Storing moves a mate score away from zero by the ply, and reading moves it back by the reader's
// ply, so one entry serves a position reached at different plies. MATE - 5 at ply 3 is stored as
// MATE - 5 + 3 = MATE - 2, and at ply 1 it reads as MATE - 2 - 1 = MATE - 3. Negative mates mirror
// this.
TEST(TranspositionTable, MateScoresAreKeptRelativeToTheNode) {
    struct Row {
        Score score;
        int store_ply;
        Score stored;
        int read_ply;
        Score read;
    };
    // The bound is strict: MATE_THRESHOLD passes unchanged at ply 7, while MATE_THRESHOLD + 1 at
    // ply 2 is shifted to MATE_THRESHOLD + 3.
    const Row rows[] = {
        {MATE - 5, 3, MATE - 2, 1, MATE - 3},  // mate found at ply 3, read back at ply 1
        {-(MATE - 5), 3, -(MATE - 2), 1, -(MATE - 3)},
        {MATE - 1, 0, MATE - 1, 0, MATE - 1},
        {MATE_THRESHOLD, 7, MATE_THRESHOLD, 2, MATE_THRESHOLD},  // the threshold is no mate
        {-MATE_THRESHOLD, 7, -MATE_THRESHOLD, 2, -MATE_THRESHOLD},
        {MATE_THRESHOLD + 1, 2, MATE_THRESHOLD + 3, 2, MATE_THRESHOLD + 1},
        {123, 9, 123, 4, 123},
        {0, 5, 0, 5, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(tt_score_to_table(r.score, r.store_ply), r.stored) << r.score;
        // Starts from the expected stored value, not from the result above, so that errors in the
        // two directions cannot cancel out.
        EXPECT_EQ(tt_score_from_table(r.stored, r.read_ply), r.read) << r.score;
    }
}

// Both window edges count as bounds: with the window -10 to 10, a score of 10 is a lower bound and
// -10 an upper bound; only a score strictly between them, such as 3, is exact.
TEST(TranspositionTable, EntryTypeFollowsTheWindow) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "e2e4"));
    struct Row {
        Score score, alpha, beta;
        uint8_t type;
    };
    const Row rows[] = {
        {50, -10, 10, TT_LOWER},  {10, -10, 10, TT_LOWER}, {-10, -10, 10, TT_UPPER},
        {-50, -10, 10, TT_UPPER}, {3, -10, 10, TT_EXACT},
    };
    for (const Row& r : rows) {
        // All rows write the same position at the same depth. Each result carries a move, so it
        // replaces the previous row's entry.
        worker(*engine).tt_update(b, 4, 0, pv, r.score, r.alpha, r.beta);
        const TT_Entry e = table_of(*engine).entry(b);
        EXPECT_EQ(e.type, r.type) << r.score;
        EXPECT_EQ(e.key, b.hash);
        EXPECT_EQ(e.score, r.score);
        EXPECT_EQ(e.depth, 4);
        EXPECT_TRUE(e.move == pv[0]);
    }
}

// A slot gives back every field of its move, the Chess960 castle's mark too, and the
// extreme scores it must hold.
TEST(TranspositionTable, SlotKeepsTheWholeMove) {
    ensure_tables();
    const Board b = Board::from_fen("rk2r3/8/8/8/8/8/8/RK2R3 w KQkq - 0 1", false, true);
    // The castle is written as the king moving onto its own rook, b1 to a1. The assertion below
    // makes sure that the mark is set, or the round trip would not test it.
    const Move castle = b.from_calg("b1a1");
    ASSERT_TRUE(castle.castle);
    const Move moves[] = {castle, board_from(START_FEN).from_calg("e2e4"),
                          board_from("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1").from_calg("b7b8n")};
    const Score scores[] = {MATE - 1, -(MATE - 1), INFINITE_SCORE, -INFINITE_SCORE, 0};
    for (const Move& m : moves)
        for (Score s : scores) {
            TT_Slot slot{};
            // The negative depth shows that the sign survives the packing.
            tt_save(slot, {b.hash, m, s, -3, TT_LOWER});
            const TT_Entry e = tt_load(slot);
            uint32_t want, got;
            // Comparing the four raw bytes covers the whole move, whichever fields its equality
            // operator looks at.
            std::memcpy(&want, &m, 4);
            std::memcpy(&got, &e.move, 4);
            EXPECT_EQ(got, want);
            EXPECT_EQ(e.key, b.hash);
            EXPECT_EQ(e.score, s);
            EXPECT_EQ(e.depth, -3);
            EXPECT_EQ(e.type, TT_LOWER);
        }
}

TEST(TranspositionTable, DepthKeepsOnlyItsLowEightBits) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "d2d4"));
    // 130 does not fit a signed eight-bit depth and wraps to 130 - 256 = -126.
    worker(*engine).tt_update(b, 130, 0, pv, 77, -100, 100);
    EXPECT_EQ(table_of(*engine).entry(b).depth, -126);
    EXPECT_EQ(table_of(*engine).entry(b).type, TT_EXACT);

    // Such an entry is never deep enough: a depth-1 search must not return its score.
    TT_Entry deep = table_of(*engine).entry(b);
    // A marker far from any plausible score of the start position. The entry is exact, so only its
    // depth, -126 against the 1 required, keeps the search from returning it.
    deep.score = 12345;
    table_of(*engine).write(b, deep);
    engine->set_fixed_time(1048576);
    Move_Vector result;
    Score s = worker(*engine).search_with_memory(b, 1, 0, result, -INFINITE_SCORE, INFINITE_SCORE, false);
    EXPECT_NE(s, 12345);
    EXPECT_LT(std::abs(s), 200);
}

TEST(TranspositionTable, ResultWithoutMoveOnlyFillsAnEmptySlot) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    Move_Vector empty;
    // The score -20 is not above alpha 0, hence the upper bound expected below.
    worker(*engine).tt_update(b, 3, 0, empty, -20, 0, 10);
    EXPECT_EQ(worker(*engine).tt_writes, 1u);
    EXPECT_EQ(table_of(*engine).entry(b).key, b.hash);
    EXPECT_TRUE(table_of(*engine).entry(b).move == NULL_MOVE);
    EXPECT_EQ(table_of(*engine).entry(b).type, TT_UPPER);

    // Taken now, by the same position or by another one in the same slot: nothing is written.
    worker(*engine).tt_update(b, 9, 0, empty, 5, 0, 10);
    Board other = b;
    other.hash += engine->tt_slots();
    worker(*engine).tt_update(other, 9, 0, empty, 5, 0, 10);
    EXPECT_EQ(worker(*engine).tt_writes, 1u);
    EXPECT_EQ(table_of(*engine).entry(b).key, b.hash);
    // Still depth 3 and not 9: without a move, even a deeper result leaves a taken slot alone.
    EXPECT_EQ(table_of(*engine).entry(b).depth, 3);

    // A result with a move does replace it.
    Move_Vector pv;
    pv.push(find_move(b, "g1f3"));
    // Depth 2 replaces depth 3, so a result with a move is not held back by a deeper entry.
    worker(*engine).tt_update(other, 2, 0, pv, 5, 0, 10);
    EXPECT_EQ(worker(*engine).tt_writes, 2u);
    // Looking up b yields the other position's key: entry returns what the slot holds without
    // comparing keys, so a caller has to check the key itself.
    EXPECT_EQ(table_of(*engine).entry(b).key, other.hash);
}

TEST(TranspositionTable, CollisionsCountOnlyOtherPositions) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    Board other = b;
    other.hash += engine->tt_slots();  // same slot, another key
    Move_Vector pv;
    pv.push(find_move(b, "e2e4"));
    worker(*engine).tt_update(b, 2, 0, pv, 1, -5, 5);
    // Overwriting the position's own entry adds a write but no collision.
    worker(*engine).tt_update(b, 3, 0, pv, 1, -5, 5);
    EXPECT_EQ(worker(*engine).tt_writes, 2u);
    EXPECT_EQ(worker(*engine).tt_collisions, 0u);
    worker(*engine).tt_update(other, 3, 0, pv, 1, -5, 5);
    EXPECT_EQ(worker(*engine).tt_writes, 3u);
    EXPECT_EQ(worker(*engine).tt_collisions, 1u);
    // The slot now holds the other position, so this root store counts as a collision too, and it
    // is recorded as exact without being given a window.
    worker(*engine).tt_store_root(b, 4, pv[0], 7);
    EXPECT_EQ(worker(*engine).tt_writes, 4u);
    EXPECT_EQ(worker(*engine).tt_collisions, 2u);
    EXPECT_EQ(table_of(*engine).entry(b).type, TT_EXACT);
    EXPECT_EQ(table_of(*engine).entry(b).score, 7);
}

TEST(TranspositionTable, LookupsCountHitsAndMisses) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    EXPECT_TRUE(worker(*engine).tt_best_move(b) == NULL_MOVE);
    EXPECT_EQ(worker(*engine).tt_misses, 1u);
    Move_Vector pv;
    pv.push(find_move(b, "c2c4"));
    worker(*engine).tt_update(b, 1, 0, pv, 0, -1, 1);
    EXPECT_TRUE(worker(*engine).tt_best_move(b) == pv[0]);
    EXPECT_EQ(worker(*engine).tt_hits, 1u);
    // A slot written with type 0 is empty whatever its key says.
    TT_Entry emptied = table_of(*engine).entry(b);
    emptied.type = TT_EMPTY;
    table_of(*engine).write(b, emptied);
    EXPECT_TRUE(worker(*engine).tt_best_move(b) == NULL_MOVE);
    EXPECT_EQ(worker(*engine).tt_misses, 2u);
}

TEST(TranspositionTable, ResetZeroesEverySlot) {
    auto engine = make_engine();
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "e2e4"));
    worker(*engine).tt_update(b, 5, 0, pv, 1, -5, 5);
    TT_Slot* table = table_of(*engine).slots();
    engine->reset();
    EXPECT_EQ(table_of(*engine).slots(), table);  // cleared, not reallocated
    EXPECT_EQ(table_of(*engine).entry(b).key, 0u);
    EXPECT_EQ(worker(*engine).tt_writes, 0u);
}

// A resized table starts empty and indexes by its own size; clearing empties it in place.
TEST(TranspositionTable, ResizeGivesAnEmptyTableOfTheNewSize) {
    auto engine = make_engine();
    EXPECT_EQ(engine->tt_slots(), 1048576u);
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "e2e4"));
    // Shrinks the default table, grows it, then returns to the default size, so each step is a
    // real change of size.
    for (uint64_t slots : {uint64_t(1) << 15, uint64_t(1) << 21, uint64_t(1) << 20}) {
        // Fills the slot first, so that the miss after the resize shows that the old entry is
        // gone.
        worker(*engine).tt_update(b, 5, 0, pv, 1, -5, 5);
        ASSERT_TRUE(engine->tt_resize(slots));
        EXPECT_EQ(engine->tt_slots(), slots);
        EXPECT_EQ(&table_of(*engine).slot(b), table_of(*engine).slots() + (b.hash & (slots - 1)));
        EXPECT_TRUE(worker(*engine).tt_best_move(b) == NULL_MOVE);
        worker(*engine).tt_update(b, 5, 0, pv, 1, -5, 5);
        EXPECT_TRUE(worker(*engine).tt_best_move(b) == pv[0]);
        // Taken after the resize, because only clearing is expected to keep the address.
        TT_Slot* table = table_of(*engine).slots();
        engine->tt_clear();
        EXPECT_EQ(table_of(*engine).slots(), table);
        EXPECT_TRUE(worker(*engine).tt_best_move(b) == NULL_MOVE);
    }
}

// hashfull: the permill of the first thousand slots that hold an entry, whatever the rest
// holds; a table smaller than the sample is counted whole.
TEST(TranspositionTable, HashfullCountsTheFirstThousandSlots) {
    auto engine = make_engine();
    // Writes slot i directly, bypassing the hash index and the worker's counters. It asks for the
    // table on each call, so it still works after the resize below.
    auto mark = [&](uint64_t i, TT_Type type) {
        TT_Entry e{};
        e.key = i + 1;
        e.type = type;
        tt_save(table_of(*engine).slots()[i], e);
    };
    EXPECT_EQ(table_of(*engine).hashfull(), 0);
    // Every fourth slot of the first thousand makes 250 entries, thus 250 permill; the half-filled
    // remainder marked next must not change that.
    for (uint64_t i = 0; i < 1000; i += 4) mark(i, TT_LOWER);
    for (uint64_t i = 1000; i < engine->tt_slots(); i += 2) mark(i, TT_EXACT);
    EXPECT_EQ(table_of(*engine).hashfull(), 250);
    for (uint64_t i = 0; i < 1000; i++) mark(i, TT_UPPER);
    EXPECT_EQ(table_of(*engine).hashfull(), 1000);
    engine->tt_clear();
    EXPECT_EQ(table_of(*engine).hashfull(), 0);
    ASSERT_TRUE(engine->tt_resize(512));
    // 128 of 512 slots is a quarter, so 250; dividing by a fixed thousand would give 128.
    for (uint64_t i = 0; i < 128; i++) mark(i, TT_EXACT);
    EXPECT_EQ(table_of(*engine).hashfull(), 250);
}

}  // namespace
