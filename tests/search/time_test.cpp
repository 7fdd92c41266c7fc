#include <cstdio>
#include <random>

#include "helpers.h"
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
        int fixed_time;                  // set_fixed_time first when >= -1
        int time_remaining;              // then set_time_remaining unless -2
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
        engine->new_deadline();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(engine->tc.mode, r.mode) << r.name;
        EXPECT_EQ(engine->time_allocated, r.allotted) << r.name;
        EXPECT_EQ(engine->deadline, engine->search_start + r.allotted) << r.name;
        EXPECT_EQ(err, r.stderr_text) << r.name;
        EXPECT_EQ(engine->tc.fixed_depth, 7) << r.name;  // no setter touches the depth limit
        EXPECT_FALSE(engine->interrupted);
    }
}

TEST(TimeControl, LevelFillsTheRecord) {
    auto engine = make_engine();
    engine->set_fixed_time(5000);
    engine->set_level(40, 300000, 0);
    EXPECT_EQ(engine->tc.fixed_time, -1);
    EXPECT_EQ(engine->tc.moves_ptc, 40);
    EXPECT_EQ(engine->tc.time_ptc, 300000);
    EXPECT_EQ(engine->tc.time_remaining, 300000);
    EXPECT_EQ(engine->tc.moves_remaining, 40);

    engine->set_level(0, 150000, 12);
    EXPECT_EQ(engine->tc.mode, ICS);
    EXPECT_EQ(engine->tc.increment, 12);
    EXPECT_EQ(engine->tc.moves_remaining, 40);  // unchanged by a zero move count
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
    engine->tc.mode = UNLIMITED;
    engine->new_deadline();
    EXPECT_EQ(engine->time_allocated, -1);
    EXPECT_EQ(engine->deadline, -1);
    EXPECT_NO_THROW(engine->check_deadline());
}

TEST(TimeControl, PassedDeadlineInterruptsWithTheIntegerOne) {
    auto engine = make_engine();
    engine->new_deadline();  // fixed time -1: the deadline is already behind us
    EXPECT_EQ(engine->deadline, engine->search_start - 1);
    int thrown = 0;
    try {
        engine->check_deadline();
    } catch (int v) {
        thrown = v;
    }
    EXPECT_EQ(thrown, 1);
    EXPECT_TRUE(engine->interrupted);
    engine->new_deadline();
    EXPECT_FALSE(engine->interrupted);

    engine->set_fixed_time(1048576);
    engine->new_deadline();
    EXPECT_NO_THROW(engine->check_deadline());
}

TEST(TimeControl, OnlyAFixedTimeStopsBeforeTheDeadline) {
    // A fixed time stops at the last check before the deadline; a share of a clock is
    // spent up to the deadline itself.
    enum Setting { FIXED, CLOCK, CLOCK_WITH_INCREMENT };
    struct Row {
        const char* name;
        Setting setting;
        int64_t deadline_in;    // ms from now; -1 sets no deadline
        int64_t last_check_ago; // ms since the previous check
        bool stops;
    };
    const Row rows[] = {
        {"far off", FIXED, 5000, 20, false},
        {"two stretches still fit", FIXED, 500, 100, false},
        {"the next stretch would pass it", FIXED, 150, 100, true},
        {"just passed", FIXED, -5, 0, true},
        {"no deadline", FIXED, -1, 100000, false},
        {"moves per period: the next stretch would pass it", CLOCK, 150, 100, false},
        {"moves per period: just passed", CLOCK, -5, 100, true},
        {"increment: the next stretch would pass it", CLOCK_WITH_INCREMENT, 150, 100, false},
        {"increment: just passed", CLOCK_WITH_INCREMENT, -5, 100, true},
    };
    for (const Row& r : rows) {
        auto engine = make_engine();
        if (r.setting == FIXED) engine->set_fixed_time(1000);
        if (r.setting == CLOCK) engine->set_level(40, 300000, 0);
        if (r.setting == CLOCK_WITH_INCREMENT) engine->set_level(0, 300000, 12);
        int64_t now = now_ms();
        engine->deadline = r.deadline_in == -1 ? -1 : now + r.deadline_in;
        engine->last_check = now - r.last_check_ago;
        bool stopped = false;
        try {
            engine->check_deadline();
        } catch (int v) {
            EXPECT_EQ(v, 1);
            stopped = true;
        }
        EXPECT_EQ(stopped, r.stops) << r.name;
        EXPECT_EQ(engine->interrupted, r.stops) << r.name;
    }
}

// Pretends that every stretch between two checks takes a day, so that the end of an
// iteration looks too close to the deadline for another one, whatever the real clock says.
struct Slow_Stretches : Test_Link {
    void check_interrupt(Search_Engine& engine) override {
        Test_Link::check_interrupt(engine);
        engine.stretch = 24 * 3600 * 1000;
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
    Board b = board_from("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    for (const Row& r : rows) {
        auto engine = make_engine();
        Slow_Stretches link;
        engine->link = &link;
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
        EXPECT_FALSE(engine->interrupted) << r.name;
        EXPECT_EQ(engine->nodes_at_depth[depth] > 0, r.reaches_depth) << r.name;
        ASSERT_GT(pv.count, 0) << r.name;
        EXPECT_TRUE(is_legal(b, pv[0])) << r.name;
    }
}

TEST(TimeControl, EveryMultipleOfTheIntervalIsCheckedOnce) {
    // Full-width and quiescence nodes take turns in reaching the multiples.
    auto engine = make_engine();
    Test_Link link;
    engine->link = &link;
    engine->set_fixed_time(1048576);
    engine->new_deadline();
    std::mt19937 random(5);
    const uint64_t total = 10 * CHECK_INTERVAL + 7;
    for (uint64_t i = 0; i < total; i++) {
        if (random() % 3 == 0)
            engine->main_worker.nodes++;
        else
            engine->main_worker.qnodes++;
        engine->main_worker.count_toward_check();
    }
    EXPECT_EQ(link.checks, 10);
}

TEST(TimeControl, EmptyClockStillSearchesTheFirstIteration) {
    // level 40 5 0 with the clock run down to 0: the allotment is 0 and the deadline has
    // passed before the search starts, yet the first iteration must run to give a move.
    Board b = board_from("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    auto engine = make_engine();
    engine->set_level(40, 300000, 0);
    engine->set_time_remaining(0);
    Move_Vector pv;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    engine->compute_pv(b, 256, pv);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine->time_allocated, 0);
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal(b, pv[0]));
    EXPECT_GT(engine->nodes_at_depth[1], 0u);
}

TEST(TimeControl, FreshEngineCutsEachSearchAtTheFirstCheck) {
    // With no time set, every iteration that reaches 65,536 nodes is cut off there, and the
    // move comes from the last iteration that stayed below.
    Board b = board_from("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    auto engine = make_engine();
    Move_Vector pv;
    testing::internal::CaptureStdout();
    engine->compute_pv(b, 256, pv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(engine->interrupted);
    ASSERT_GT(pv.count, 0);
    EXPECT_TRUE(is_legal(b, pv[0]));
    EXPECT_EQ(engine->main_worker.nodes + engine->main_worker.qnodes, 65536u);
}

}  // namespace
