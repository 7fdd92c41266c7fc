// Time: the clock rules of the console and xboard (a record that LEVEL, ST, SD and TIME set) and
// of a UCI front end (a plan for each move from the clock that go gives), turned at the start of
// every search into its allotment, a soft deadline (no iteration starts after it) and a hard one
// (the search ends there, even in mid-iteration).
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"

// CLOCK: a front end's clock as plan_time spreads it (UCI); the console and xboard never use it.
enum Time_Mode : int32_t { UNLIMITED = 0, CONVENTIONAL = 1, ICS = 2, EXACT = 3, CLOCK = 4 };

struct Time_Control {
    int32 mode;
    int32 moves_ptc;
    int32 time_ptc;
    int32 increment;
    int32 fixed_time;
    int32 fixed_depth;
    int32 time_remaining;
    int32 moves_remaining;
};

// What a front end's go says of the time of its searches, in milliseconds.
struct Clock_Request {
    int64_t move_time = -1;  // a fixed time for each move (movetime); -1: none
    bool has_clock = false;  // the side to move's clock is given, in the fields below
    int64_t time_left = 0;   // a clock the front end left out is empty, never unlimited
    int64_t increment = 0;   // added after the move
    int moves_to_go = 0;     // moves to the next time control; 0: the clock is for the whole game
    int64_t overhead = 0;    // what the front end and the pipes take per move (Move Overhead)
    int64_t move_cost = 0;   // what a move has lately taken on this machine beyond its limit
    int threads = 1;         // the threads that search it
    bool forced = false;     // the side to move has one legal move
    bool infinite = false;   // no deadline, whatever the rest says
};

// soft, the allotment: no iteration starts once it is spent, nor one that is not expected to
// end within it. hard: the limit that the search never passes, even in mid-iteration.
struct Time_Budget {
    int64_t soft = 0;
    int64_t hard = 0;
};

// Spends a share of the clock that shrinks with it, plus most of the increment, and holds the
// rest back, so that no number of moves runs the clock out.
Time_Budget plan_time(const Clock_Request& clock);

class Time_Manager {
  public:
    Time_Manager() { reset(); }
    // As after construction and NEW: EXACT, every other field of the record -1, no deadline.
    void reset();

    // The record of the console and xboard; none of the setters touches the depth limit.
    void set_level(int moves, int time_ms, int increment);
    void set_fixed_time(int ms);
    void set_fixed_depth(int depth) { tc.fixed_depth = depth; }
    void set_time_remaining(int ms) { tc.time_remaining = ms; }
    // After the engine's move: the time it took off the clock, the move off the period.
    void charge(int64_t elapsed_ms);
    const Time_Control& record() const { return tc; }
    void set_record(const Time_Control& record) { tc = record; }
    void print(std::FILE* out) const;
    // The iteration limit of the record; 0 or less: none.
    int depth_limit() const { return tc.fixed_depth; }

    // A front end's clock for the searches that follow; answers the plan when a clock is given.
    Time_Budget request(const Clock_Request& r);
    // The searches that follow spend `b` of a front end's clock (mode CLOCK).
    void set_budget(const Time_Budget& b);
    // At the start of every search: the allotment and the deadlines, counted from now. A
    // search that ponders has no deadline (only input ends it) until its ponder hit.
    void start(int64_t now, bool ponder = false);
    // A front end's ponder hit at `now`: the search goes on as the search of the move, its
    // deadlines counted from the start of the pondering.
    void ponder_hit(int64_t now);
    // The node count starts again with every iteration, and with it the stretch between checks.
    void iteration_started(int64_t now) { last_check = now; }
    // A search too short to pay for waking helper threads and waiting for them to stop.
    bool too_short_for_helpers() const { return hard > 0 && hard - start_ms < SHORT_SEARCH_MS; }
    static constexpr int64_t SHORT_SEARCH_MS = 40;
    // Whether iteration `depth` may start, after at least one has completed.
    bool iteration_may_start(int depth, const uint64_t* nodes_at_depth, const uint64_t* time_at_depth) const;
    // The rule of a front end's clock: the allotment is not spent, and the iteration is
    // expected to end within it.
    bool budget_allows_iteration(int depth, const uint64_t* nodes_at_depth, const uint64_t* time_at_depth) const;
    // At every interruption check: whether the search must end now.
    bool must_stop();

    int64_t search_start() const { return start_ms; }
    int64_t allocated() const { return allocated_ms; }  // the allotment; -1 when unlimited
    int64_t hard_deadline() const { return hard; }      // a clock reading; -1: none
    // Under a conventional clock or a front end's, no iteration starts from this reading on.
    int64_t soft_deadline() const { return soft; }
    int64_t last_stretch() const { return stretch; }  // ms between the last two checks; 0 before

  private:
    friend struct Engine_Access;  // the test suites' view of the internals

    int32 mode() const { return pondering ? int32(UNLIMITED) : tc.mode; }
    // A fixed time per move is a limit never to pass, so only then does the search stop
    // short of its deadline; a share of a clock is spent up to the deadline.
    bool fixed_time() const { return mode() == EXACT || tc.fixed_time >= 0; }
    // The share of the console's and xboard's clock for one move; tells it on standard error.
    int64_t conventional_allotment() const;

    Time_Control tc;
    bool pondering = false;  // the search in progress ponders
    Time_Budget budget;      // mode CLOCK: the plan of the move
    int64_t allocated_ms = 1;
    int64_t start_ms = 0;
    int64_t soft = -1, hard = -1;
    // The clock reading of the last check (or of the start of the iteration), so that the
    // check knows how long one stretch of nodes takes.
    int64_t last_check = 0;
    int64_t stretch = 0;
};
