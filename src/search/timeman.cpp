// Every clock rule of the engine: the console's and xboard's record and its allotment, a front
// end's clock and the plan of each move, and how both end a search.
#include "search/timeman.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/platform.h"

namespace {

// A clock for the rest of the game is shared over this many moves, anew at every move, so the
// share shrinks with the clock: more is spent early, less when the clock is short.
constexpr int SUDDEN_DEATH_MOVES = 25;
// However few the moves to the control, one move is planned to take at most this share of
// the usable clock, and may take at most the second; the rest is the reserve.
constexpr double MOST_PLANNED = 0.5;
constexpr double MOST_TAKEN = 0.6;
// An iteration that runs on past the allotment may take up to this multiple of it.
constexpr double HARD_PER_SOFT = 4;
// Held back from the clock besides the front end's overhead: never less than this many
// overheads in all, and this much more for every helper thread, whose waking and stopping
// take longest on a loaded machine.
constexpr double RESERVE_OVERHEADS = 3;
constexpr double RESERVE_PER_HELPER_MS = 2;
// Under a conventional clock no iteration starts with less than this share of the allotment
// left before the deadline.
constexpr double LAST_ITERATION_SHARE = 0.2;

}  // namespace

Time_Budget plan_time(const Clock_Request& c) {
    const double time = double(std::max<int64_t>(c.time_left, 0));
    const double increment = double(std::max<int64_t>(c.increment, 0));
    const double overhead = double(std::max<int64_t>(c.overhead, 0));
    // The overhead is the front end's to spend, and what a move costs beyond its search the
    // machine's: the reserve grows with both, and with the threads. When it would take the
    // whole clock, a quarter of the clock is still the engine's, since a reply must come.
    const double reserve =
        std::max(RESERVE_OVERHEADS * overhead, overhead + double(std::max<int64_t>(c.move_cost, 0))) +
        RESERVE_PER_HELPER_MS * std::max(c.threads - 1, 0);
    const double usable = std::max(time - reserve, time / 4);
    // The moves to the control and one more held back, or the horizon of a game's clock.
    const int moves = c.moves_to_go > 0 ? std::min(c.moves_to_go, 50) + 1 : SUDDEN_DEATH_MOVES;
    // This move's share of the clock and of the increments to come; an increment arrives only
    // after the move, so the share stays within the clock there is.
    const double soft = std::min((usable + increment * (moves - 1)) / moves, usable * MOST_PLANNED);
    const double hard = std::min(soft * HARD_PER_SOFT, usable * MOST_TAKEN);
    // A forced move needs no thought: the first iteration gives it, and a move to ponder on.
    return {c.forced ? 0 : int64_t(soft), int64_t(hard)};
}

void Time_Manager::reset() {
    tc.mode = EXACT;
    tc.moves_ptc = tc.time_ptc = tc.increment = tc.fixed_time = tc.fixed_depth = -1;
    tc.time_remaining = tc.moves_remaining = -1;
    allocated_ms = 1;
    hard = -1;
}

void Time_Manager::set_level(int moves, int time_ms, int increment) {
    tc.mode = CONVENTIONAL;
    tc.moves_ptc = moves;
    tc.time_ptc = time_ms;
    tc.fixed_time = -1;
    tc.increment = increment;
    if (increment > 0) tc.mode = ICS;
    if (time_ms > 0) tc.time_remaining = time_ms;
    if (moves > 0) tc.moves_remaining = moves;
}

void Time_Manager::set_fixed_time(int ms) {
    tc.mode = EXACT;
    tc.fixed_time = ms;
    tc.moves_ptc = tc.time_ptc = tc.increment = tc.time_remaining = tc.moves_remaining = -1;
}

void Time_Manager::charge(int64_t elapsed_ms) {
    tc.time_remaining = int32(std::max<int64_t>(0, int64_t(tc.time_remaining) - elapsed_ms));
    if (tc.moves_remaining > 0)
        tc.moves_remaining--;
    else
        tc.moves_remaining = tc.moves_ptc;
}

void Time_Manager::print(std::FILE* out) const {
    static const char* const names[] = {"UNLIMITED", "CONVENTIONAL", "ICS", "EXACT", "CLOCK"};
    const char* name = tc.mode >= UNLIMITED && tc.mode <= CLOCK ? names[tc.mode] : "?";
    std::fprintf(out, "mode:            %s\n", name);
    std::fprintf(out, "moves_ptc:       %i\n", tc.moves_ptc);
    std::fprintf(out, "time_ptc:        %i\n", tc.time_ptc);
    std::fprintf(out, "increment:       %i\n", tc.increment);
    std::fprintf(out, "fixed_time:      %i\n", tc.fixed_time);
    std::fprintf(out, "fixed_depth:     %i\n", tc.fixed_depth);
    std::fprintf(out, "time_remaining:  %i\n", tc.time_remaining);
    std::fprintf(out, "moves_remaining: %i\n", tc.moves_remaining);
}

void Time_Manager::set_budget(const Time_Budget& b) {
    set_fixed_time(-1);
    tc.mode = CLOCK;
    budget = b;
}

Time_Budget Time_Manager::request(const Clock_Request& r) {
    Time_Budget plan;
    if (r.move_time >= 0) {
        set_fixed_time(int(std::min<int64_t>(r.move_time, INT32_MAX)));
    } else if (r.has_clock) {
        plan = plan_time(r);
        set_budget(plan);
    } else {
        set_fixed_time(-1);
        tc.mode = UNLIMITED;
    }
    if (r.infinite) tc.mode = UNLIMITED;
    return plan;
}

void Time_Manager::start(int64_t now, bool ponder) {
    pondering = ponder;
    start_ms = now;
    last_check = now;
    stretch = 0;
    const int32 m = mode();
    if (m == UNLIMITED) {
        allocated_ms = -1;
        hard = -1;
        return;
    }
    if (m == CLOCK) {
        allocated_ms = budget.soft;
        soft = now + budget.soft;
        hard = now + budget.hard;
        return;
    }
    if (m == EXACT || tc.fixed_time >= 0)
        allocated_ms = tc.fixed_time;
    else
        allocated_ms = conventional_allotment();
    hard = now + allocated_ms;
    // Under a conventional clock no iteration starts once less than the last share of the
    // allotment is left: a whole number of milliseconds before the deadline is less than that
    // share exactly when it is less than the share rounded up.
    soft = hard - int64_t(std::ceil(LAST_ITERATION_SHARE * double(allocated_ms))) + 1;
}

int64_t Time_Manager::conventional_allotment() const {
    // A clock that was never set (LEVEL 40 0 0 straight after start-up) or has run out
    // counts as empty: the search then plays from its first iterations.
    // Wide arithmetic, so no setting can overflow; in range it equals the 32-bit division.
    const int64_t remaining = std::max(tc.time_remaining, 0);
    if (tc.moves_remaining <= 0) return (remaining - 1) / 25;
    const int64_t allotment = (remaining - 1) / (int64_t(tc.moves_remaining) + 5);
    std::cerr << "time_remaining: " << tc.time_remaining << std::endl;
    std::cerr << "moves_remaining: " << tc.moves_remaining << std::endl;
    std::cerr << "time allocated: " << allotment << std::endl;
    return allotment;
}

void Time_Manager::ponder_hit(int64_t now) {
    // The time spent pondering counts as spent on this move: the deadlines run from the start
    // of the ponder search, as if it had been this move's from the first; the search keeps its
    // measure of the stretch between checks.
    const int64_t check = last_check, measured = stretch;
    start(start_ms, false);
    last_check = check;
    stretch = measured;
    // An allotment already spent (and a forced move's, which is none) answers at once.
    if (mode() == CLOCK && now >= soft) hard = now;
}

bool Time_Manager::iteration_may_start(int depth, const uint64_t* nodes_at_depth, const uint64_t* time_at_depth) const {
    const int32 m = mode();
    if ((m == CONVENTIONAL || m == ICS) && hard > 0 && now_ms() >= soft) return false;
    // With a fixed time, the end of an iteration is a check of its own: the first check of
    // the next one lies up to two stretches away from the last one of this.
    if (fixed_time() && hard > 0 && stretch > 0 && now_ms() + 2 * stretch >= hard) return false;
    return m != CLOCK || budget_allows_iteration(depth, nodes_at_depth, time_at_depth);
}

bool Time_Manager::budget_allows_iteration(int depth, const uint64_t* nodes_at_depth,
                                           const uint64_t* time_at_depth) const {
    // The next iteration is expected to outgrow the last as the last outgrew the one before,
    // counted in nodes: the clock is too coarse for short iterations.
    const int64_t now = now_ms();
    if (now >= soft) return false;
    double growth = 2;
    if (depth >= 3 && nodes_at_depth[depth - 2] > 0)
        growth = std::clamp(double(nodes_at_depth[depth - 1]) / double(nodes_at_depth[depth - 2]), 1.5, 6.0);
    return double(now) + growth * double(time_at_depth[depth - 1]) <= double(soft);
}

bool Time_Manager::must_stop() {
    if (hard <= 0) return false;
    const int64_t now = now_ms();
    stretch = now - last_check;
    last_check = now;
    // The clock is read only every so many nodes, so waiting for the deadline itself overruns
    // it by up to one stretch (tens of milliseconds, which a front end's fixed time per move
    // does not forgive). With a fixed time or the hard limit of a clock, stop at the last
    // check before it instead, leaving the next stretch room to take twice as long as this one.
    const int64_t margin = fixed_time() || mode() == CLOCK ? 2 * stretch : 0;
    return now + margin >= hard;
}
