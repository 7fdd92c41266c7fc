#include <cstdio>
#include <random>

#include "common/search_fixture.h"
#include "platform/platform.h"

namespace {

std::string dtc_text(const Search_Engine& engine) {
    std::FILE* f = std::tmpfile();
    engine.print_time_control(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    std::fclose(f);
    return text;
}

TEST(TimeControl, FreshEnginePrintsExactAndMinusOnes) {
    auto engine = make_engine();
    EXPECT_EQ(dtc_text(*engine),
              "mode:            EXACT\n"
              "moves_ptc:       -1\n"
              "time_ptc:        -1\n"
              "increment:       -1\n"
              "fixed_time:      -1\n"
              "fixed_depth:     -1\n"
              "time_remaining:  -1\n"
              "moves_remaining: -1\n");
}

TEST(TimeControl, AllotmentsFollowTheMode) {
    struct Row {
        const char* name;
        int moves, time_ms, increment;  // set_level arguments, or moves < -1 for none
        int fixed_time;                 // set_fixed_time first when >= -1
        int time_remaining;             // then set_time_remaining unless -2
        int32 mode;
        int64_t allotted;
        const char* stderr_text;
    };
    const Row rows[] = {
        {"level 40 5 0", 40, 300000, 0, -2, -2, CONVENTIONAL, 6666,
         "time_remaining: 300000\nmoves_remaining: 40\ntime allocated: 6666\n"},
        {"level 0 2:30 12", 0, 150000, 12, -2, -2, ICS, (150000 - 1) / 25, ""},
        {"level 40 :30 0", 40, 30000, 0, -2, -2, CONVENTIONAL, (30000 - 1) / 45,
         "time_remaining: 30000\nmoves_remaining: 40\ntime allocated: 666\n"},
        {"clock at zero", 40, 300000, 0, -2, 0, CONVENTIONAL, 0,
         "time_remaining: 0\nmoves_remaining: 40\ntime allocated: 0\n"},
        {"level 40 0 0 on a fresh clock", 40, 0, 0, -2, -2, CONVENTIONAL, 0,
         "time_remaining: -1\nmoves_remaining: 40\ntime allocated: 0\n"},
        {"clock far below zero", 0, 60000, 0, -2, -2000000000, CONVENTIONAL, 0, ""},
        {"st 5", -5, 0, 0, 5000, -2, EXACT, 5000, ""},
        {"fresh engine", -5, 0, 0, -2, -2, EXACT, -1, ""},
        {"st 5 then level", 40, 300000, 0, 5000, -2, CONVENTIONAL, 6666,
         "time_remaining: 300000\nmoves_remaining: 40\ntime allocated: 6666\n"},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        engine->set_fixed_depth(7);
        if (r.fixed_time >= -1) engine->set_fixed_time(r.fixed_time);
        if (r.moves >= -1) engine->set_level(r.moves, r.time_ms, r.increment);
        if (r.time_remaining != -2) engine->set_time_remaining(r.time_remaining);
        testing::internal::CaptureStderr();
        Engine_Access::new_deadline(*engine);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(clock_of(*engine).record().mode, r.mode) << r.name;
        EXPECT_EQ(clock_of(*engine).allocated(), r.allotted) << r.name;
        EXPECT_EQ(clock_of(*engine).hard_deadline(), clock_of(*engine).search_start() + r.allotted) << r.name;
        EXPECT_EQ(err, r.stderr_text) << r.name;
        EXPECT_EQ(clock_of(*engine).record().fixed_depth, 7) << r.name;  // no setter touches the depth limit
        EXPECT_FALSE(engine->was_interrupted());
    }
}

TEST(TimeControl, LevelFillsTheRecord) {
    auto engine = make_engine();
    engine->set_fixed_time(5000);
    engine->set_level(40, 300000, 0);
    EXPECT_EQ(clock_of(*engine).record().fixed_time, -1);
    EXPECT_EQ(clock_of(*engine).record().moves_ptc, 40);
    EXPECT_EQ(clock_of(*engine).record().time_ptc, 300000);
    EXPECT_EQ(clock_of(*engine).record().time_remaining, 300000);
    EXPECT_EQ(clock_of(*engine).record().moves_remaining, 40);

    engine->set_level(0, 150000, 12);
    EXPECT_EQ(clock_of(*engine).record().mode, ICS);
    EXPECT_EQ(clock_of(*engine).record().increment, 12);
    EXPECT_EQ(clock_of(*engine).record().moves_remaining, 40);  // unchanged by a zero move count
    EXPECT_EQ(dtc_text(*engine),
              "mode:            ICS\n"
              "moves_ptc:       0\n"
              "time_ptc:        150000\n"
              "increment:       12\n"
              "fixed_time:      -1\n"
              "fixed_depth:     -1\n"
              "time_remaining:  150000\n"
              "moves_remaining: 40\n");
}

TEST(TimeControl, UnlimitedHasNoDeadline) {
    auto engine = make_engine();
    Engine_Access::record(clock_of(*engine)).mode = UNLIMITED;
    Engine_Access::new_deadline(*engine);
    EXPECT_EQ(clock_of(*engine).allocated(), -1);
    EXPECT_EQ(clock_of(*engine).hard_deadline(), -1);
    EXPECT_NO_THROW(engine->check_deadline());
}

TEST(TimeControl, PassedDeadlineInterruptsWithTheIntegerOne) {
    auto engine = make_engine();
    Engine_Access::new_deadline(*engine);  // fixed time -1: the deadline is already behind us
    EXPECT_EQ(clock_of(*engine).hard_deadline(), clock_of(*engine).search_start() - 1);
    int thrown = 0;
    try {
        engine->check_deadline();
    } catch (int v) {
        thrown = v;
    }
    EXPECT_EQ(thrown, 1);
    EXPECT_TRUE(engine->was_interrupted());
    Engine_Access::new_deadline(*engine);
    EXPECT_FALSE(engine->was_interrupted());

    engine->set_fixed_time(1048576);
    Engine_Access::new_deadline(*engine);
    EXPECT_NO_THROW(engine->check_deadline());
}

TEST(TimeControl, OnlyHardLimitsStopBeforeTheDeadline) {
    // A fixed time and the hard limit of a UCI budget stop at the last check before the
    // deadline; a share of a LEVEL clock is spent up to the deadline itself.
    enum Setting { FIXED, LEVEL, LEVEL_WITH_INCREMENT, BUDGET };
    struct Row {
        const char* name;
        Setting setting;
        int64_t deadline_in;     // ms from now; -1 sets no deadline
        int64_t last_check_ago;  // ms since the previous check
        bool stops;
    };
    const Row rows[] = {
        {"far off", FIXED, 5000, 20, false},
        {"two stretches still fit", FIXED, 500, 100, false},
        {"the next stretch would pass it", FIXED, 150, 100, true},
        {"just passed", FIXED, -5, 0, true},
        {"no deadline", FIXED, -1, 100000, false},
        {"moves per period: the next stretch would pass it", LEVEL, 150, 100, false},
        {"moves per period: just passed", LEVEL, -5, 100, true},
        {"increment: the next stretch would pass it", LEVEL_WITH_INCREMENT, 150, 100, false},
        {"increment: just passed", LEVEL_WITH_INCREMENT, -5, 100, true},
        {"budget: two stretches still fit", BUDGET, 500, 100, false},
        {"budget: the next stretch would pass its hard limit", BUDGET, 150, 100, true},
        {"budget: just passed", BUDGET, -5, 0, true},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        if (r.setting == FIXED) engine->set_fixed_time(1000);
        if (r.setting == LEVEL) engine->set_level(40, 300000, 0);
        if (r.setting == LEVEL_WITH_INCREMENT) engine->set_level(0, 300000, 12);
        if (r.setting == BUDGET) clock_of(*engine).set_budget({100, 1000});
        int64_t now = now_ms();
        Engine_Access::hard_deadline(clock_of(*engine)) = r.deadline_in == -1 ? -1 : now + r.deadline_in;
        Engine_Access::last_check(clock_of(*engine)) = now - r.last_check_ago;
        bool stopped = false;
        try {
            engine->check_deadline();
        } catch (int v) {
            EXPECT_EQ(v, 1);
            stopped = true;
        }
        EXPECT_EQ(stopped, r.stops) << r.name;
        EXPECT_EQ(engine->was_interrupted(), r.stops) << r.name;
    }
}

// Pretends that every stretch between two checks takes a day, so that the end of an
// iteration looks too close to the deadline for another one, whatever the real clock says.
struct Slow_Stretches : Test_Link {
    void check_interrupt(Search_Engine& engine) override {
        Test_Link::check_interrupt(engine);
        Engine_Access::stretch(clock_of(engine)) = 24 * 3600 * 1000;
    }
};

TEST(TimeControl, OnlyAFixedTimeEndsTheSearchEarlyBetweenIterations) {
    // Far deadlines, so that only the rule between iterations can end the search before its
    // depth limit; the position needs more than one stretch by the fourth iteration.
    struct Row {
        const char* name;
        bool fixed;
        bool reaches_depth;
    };
    const Row rows[] = {
        {"fixed time", true, false},
        {"moves per period", false, true},
    };
    const int depth = 8;
    Board b = board_from(TWO_KNIGHTS);
    for (const Row& r : rows) {
        auto engine = make_engine();
        Slow_Stretches link;
        engine->set_link(&link);
        if (r.fixed)
            engine->set_fixed_time(1000000);
        else
            engine->set_level(1, 1000000, 0);
        Move_Vector pv;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        engine->compute_pv(b, depth, pv);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        ASSERT_GT(link.checks, 0) << r.name << ": no stretch was ever measured";
        EXPECT_FALSE(engine->was_interrupted()) << r.name;
        EXPECT_EQ(stats_of(*engine).nodes_at_depth[depth] > 0, r.reaches_depth) << r.name;
        ASSERT_GT(pv.count, 0) << r.name;
        EXPECT_TRUE(is_legal(b, pv[0])) << r.name;
    }
}

// Under a conventional clock an iteration starts only while a fifth of the allotment is still
// left before the deadline; the first iteration is never asked.
TEST(TimeControl, AConventionalClockStartsNoIterationInItsLastFifth) {
    struct Row {
        const char* name;
        int moves, time_ms, increment;
        int64_t allotted;
        int64_t left_ms;  // before the deadline, as the search start is placed
        bool may_start;
    };
    const Row rows[] = {
        {"the whole allotment left", 40, 45001, 0, 1000, 1000, true},
        {"just over a fifth", 40, 45001, 0, 1000, 205, true},
        {"just under a fifth", 40, 45001, 0, 1000, 195, false},
        {"the deadline reached", 40, 45001, 0, 1000, 0, false},
        {"the deadline passed", 40, 45001, 0, 1000, -50, false},
        {"increment: just over a fifth of 5999", 0, 150000, 12, 5999, 1205, true},
        {"increment: just under it", 0, 150000, 12, 5999, 1195, false},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        engine->set_level(r.moves, r.time_ms, r.increment);
        Time_Manager& clock = clock_of(*engine);
        testing::internal::CaptureStderr();
        clock.start(now_ms() - (r.allotted - r.left_ms));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(clock.allocated(), r.allotted) << r.name;
        const Search_Statistics& s = stats_of(*engine);
        EXPECT_EQ(clock.iteration_may_start(2, s.nodes_at_depth, s.time_at_depth), r.may_start) << r.name;
    }
}

TEST(TimeControl, EveryMultipleOfTheIntervalIsCheckedOnce) {
    // Full-width and quiescence nodes take turns in reaching the multiples.
    auto engine = make_engine();
    Test_Link link;
    engine->set_link(&link);
    engine->set_fixed_time(1048576);
    Engine_Access::new_deadline(*engine);
    std::mt19937 random(5);
    const uint64_t total = 10 * CHECK_INTERVAL + 7;
    for (uint64_t i = 0; i < total; i++) {
        if (random() % 3 == 0)
            worker(*engine).nodes++;
        else
            worker(*engine).qnodes++;
        worker(*engine).count_toward_check();
    }
    EXPECT_EQ(link.checks, 10);
}

TEST(TimeControl, EmptyClockStillSearchesTheFirstIteration) {
    // level 40 5 0 with the clock run down to 0: the allotment is 0 and the deadline has
    // passed before the search starts, yet the first iteration must run to give a move.
    Board b = board_from(TWO_KNIGHTS);
    auto engine = make_engine();
    engine->set_level(40, 300000, 0);
    engine->set_time_remaining(0);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    engine->compute_pv(b, 256, pv);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(clock_of(*engine).allocated(), 0);
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal(b, pv[0]));
    EXPECT_GT(stats_of(*engine).nodes_at_depth[1], 0u);
}

TEST(TimeControl, FreshEngineCutsEachSearchAtTheFirstCheck) {
    // With no time set, every iteration that reaches 65,536 nodes is cut off there, and the
    // move comes from the last iteration that stayed below.
    Board b = board_from(TWO_KNIGHTS);
    auto engine = make_engine();
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 256, pv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(engine->was_interrupted());
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal(b, pv[0]));
    EXPECT_EQ(worker(*engine).nodes + worker(*engine).qnodes, 65536u);
}

// --- the budget of a UCI clock ---------------------------------------------------------------

Clock_Request clock(int64_t time, int64_t increment, int moves_to_go, int64_t overhead, bool forced = false,
                    int threads = 1, int64_t move_cost = 0) {
    Clock_Request c;
    c.threads = threads;
    c.move_cost = move_cost;
    c.time_left = time;
    c.increment = increment;
    c.moves_to_go = moves_to_go;
    c.overhead = overhead;
    c.forced = forced;
    return c;
}

TEST(ClockBudget, SpendsAShareOfTheClockAndOfTheIncrements) {
    struct Row {
        const char* name;
        Clock_Request clock;
        int64_t soft, hard;
    };
    const Row rows[] = {
        {"10 s for the game: a 25th of what three overheads leave", clock(10000, 0, 0, 30), 396, 1585},
        {"40 moves in 10 s: a 41st", clock(10000, 0, 40, 30), 241, 966},
        {"the last move before the control: half, and never more than 60%", clock(10000, 0, 1, 30), 4955, 5946},
        {"1 s + 10 ms: the increments to come count", clock(1000, 10, 0, 30), 46, 184},
        {"an increment far above the clock: half the clock at most", clock(200, 1000, 0, 30), 55, 66},
        {"15 ms, less than the overhead: a quarter of the clock is the engine's", clock(15, 0, 0, 30), 0, 0},
        {"the clock left out counts as empty, never unlimited", clock(-1, 100, 0, 30), 0, 0},
        {"a clock below zero is empty", clock(-500, 0, 5, 0), 0, 0},
        {"a forced move: one iteration", clock(10000, 0, 0, 30, true), 0, 1585},
        {"four threads: 2 ms more for each helper", clock(10000, 0, 0, 30, false, 4), 396, 1584},
        {"a move that cost 200 ms beyond its limit: the reserve takes it", clock(10000, 0, 0, 30, false, 1, 200), 390,
         1563},
    };
    for (const Row& r : rows) {
        Time_Budget b = plan_time(r.clock);
        EXPECT_EQ(b.soft, r.soft) << r.name;
        EXPECT_EQ(b.hard, r.hard) << r.name;
    }
}

TEST(ClockBudget, NeverPlansTheWholeClock) {
    // Whatever the clock, the increment, the moves to go and the overhead: the allotment
    // lies within the hard limit, and the hard limit leaves part of the clock, so no number
    // of moves that each keep within it runs the clock out.
    for (int64_t time : {0, 1, 5, 15, 40, 100, 1000, 10000, 600000, 1000000000})
        for (int64_t increment : {0, 10, 100, 5000})
            for (int moves : {0, 1, 2, 5, 40, 200})
                for (int64_t overhead : {0, 30, 1000}) {
                    Time_Budget b = plan_time(clock(time, increment, moves, overhead));
                    SCOPED_TRACE(testing::Message()
                                 << time << "+" << increment << " moves " << moves << " overhead " << overhead);
                    EXPECT_GE(b.soft, 0);
                    EXPECT_LE(b.soft, b.hard);
                    EXPECT_LE(double(b.hard), 0.6 * double(time));
                    if (overhead < time) {
                        EXPECT_LE(b.hard, time - overhead);
                    }
                    // three overheads are held back while the clock has room for them
                    if (4 * overhead <= time) {
                        EXPECT_LE(b.hard, time - 3 * overhead);
                    }
                    Time_Budget more = plan_time(clock(time * 2, increment, moves, overhead));
                    EXPECT_GE(more.soft, b.soft) << "more time, less spent";
                }
}

TEST(ClockBudget, SetsTheAllotmentAndTheHardLimit) {
    auto engine = make_engine();
    engine->set_fixed_depth(7);
    clock_of(*engine).set_budget({120, 480});
    EXPECT_EQ(clock_of(*engine).record().mode, CLOCK);
    EXPECT_EQ(clock_of(*engine).record().fixed_depth, 7);
    EXPECT_FALSE(Engine_Access::fixed_time(clock_of(*engine)));
    testing::internal::CaptureStderr();
    Engine_Access::new_deadline(*engine);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a UCI clock writes no diagnostics";
    EXPECT_EQ(clock_of(*engine).allocated(), 120);
    EXPECT_EQ(clock_of(*engine).soft_deadline(), clock_of(*engine).search_start() + 120);
    EXPECT_EQ(clock_of(*engine).hard_deadline(), clock_of(*engine).search_start() + 480);
    EXPECT_NE(dtc_text(*engine).find("mode:            CLOCK\n"), std::string::npos);
}

TEST(ClockBudget, AnIterationStartsOnlyIfItCanEndWithinTheAllotment) {
    // The next iteration is expected to take as many times the last one's time as the last
    // one's nodes were the one before's, within 1.5 and 6 times.
    struct Row {
        const char* name;
        int64_t soft_in;  // ms from now
        uint64_t nodes_3, nodes_4;
        uint64_t time_4;
        bool allowed;
    };
    const Row rows[] = {
        {"three times 3 s fits in 10 s", 10000, 1000, 3000, 3000, true},
        {"four times 3 s does not", 10000, 1000, 4000, 3000, false},
        {"growth below 1.5 counts as 1.5", 10000, 1000, 1000, 6000, true},
        {"growth below 1.5 counts as 1.5, and 1.5 times 7.5 s does not fit", 10000, 1000, 1000, 7500, false},
        {"growth above 6 counts as 6", 10000, 1000, 100000, 1500, true},
        {"the allotment is spent", -1, 1000, 2000, 0, false},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        Time_Manager& clock = clock_of(*engine);
        Engine_Access::soft_deadline(clock) = now_ms() + r.soft_in;
        Search_Statistics& s = stats_of(*engine);
        s.nodes_at_depth[3] = r.nodes_3;
        s.nodes_at_depth[4] = r.nodes_4;
        s.time_at_depth[4] = r.time_4;
        EXPECT_EQ(clock.budget_allows_iteration(5, s.nodes_at_depth, s.time_at_depth), r.allowed) << r.name;
    }
}

// A search with no depth limit on the budget, which must still give a legal move.
std::unique_ptr<Search_Engine> search_on_budget(const Time_Budget& budget, uint64_t check_interval) {
    Board b = board_from(TWO_KNIGHTS);
    auto engine = make_engine();
    static Test_Link link;  // outlives the engine it is given to
    link.interval = check_interval;
    engine->set_link(&link);
    clock_of(*engine).set_budget(budget);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 256, pv);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(pv.count, 0);
    if (pv.count > 0) {
        EXPECT_TRUE(is_legal(b, pv[0]));
    }
    return engine;
}

TEST(ClockBudget, NoAllotmentSearchesOneIteration) {
    // A forced move, or a clock too short for more: the first iteration gives the move.
    auto engine = search_on_budget({0, 1000000}, CHECK_INTERVAL);
    EXPECT_FALSE(engine->was_interrupted());
    EXPECT_GT(stats_of(*engine).nodes_at_depth[1], 0u);
    EXPECT_EQ(stats_of(*engine).nodes_at_depth[2], 0u);
}

TEST(ClockBudget, TheHardLimitEndsAnIterationInTheMiddle) {
    // An allotment far off, so that only the hard limit can end the search.
    auto engine = search_on_budget({1000000000, 50}, 1024);
    EXPECT_TRUE(engine->was_interrupted());
    EXPECT_LT(now_ms() - clock_of(*engine).search_start(), 60000) << "the search ran past its hard limit";
}

}  // namespace
