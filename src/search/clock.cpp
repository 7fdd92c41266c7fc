// Time management for a front end's clock (UCI): the budget of one move, and whether that
// budget has room for another iteration.
#include <algorithm>

#include "platform/platform.h"
#include "search/search.h"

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

}  // namespace

Time_Budget plan_time(const Clock_Request& c) {
    const double time = double(std::max<int64_t>(c.time_left, 0));
    const double increment = double(std::max<int64_t>(c.increment, 0));
    const double overhead = double(std::max<int64_t>(c.overhead, 0));
    // The overhead is the front end's to spend; when it would take the whole clock, a quarter
    // of the clock is still the engine's, since a reply must come.
    const double usable = std::max(time - overhead, time / 4);
    // The moves to the control and one more held back, or the horizon of a game's clock.
    const int moves = c.moves_to_go > 0 ? std::min(c.moves_to_go, 50) + 1 : SUDDEN_DEATH_MOVES;
    // This move's share of the clock and of the increments to come; an increment arrives only
    // after the move, so the share stays within the clock there is.
    const double soft = std::min((usable + increment * (moves - 1)) / moves, usable * MOST_PLANNED);
    const double hard = std::min(soft * HARD_PER_SOFT, usable * MOST_TAKEN);
    // A forced move needs no thought: the first iteration gives it, and a move to ponder on.
    return {c.forced ? 0 : int64_t(soft), int64_t(hard)};
}

void Search_Engine::set_budget(const Time_Budget& b) {
    set_fixed_time(-1);
    tc.mode = CLOCK;
    budget = b;
}

bool Search_Engine::budget_allows_iteration(int depth) const {
    const int64_t now = now_ms();
    if (now >= soft_deadline) return false;
    // The next iteration is expected to outgrow the last as the last outgrew the one before,
    // counted in nodes: the clock is too coarse for short iterations.
    double growth = 2;
    if (depth >= 3 && nodes_at_depth[depth - 2] > 0)
        growth = std::clamp(double(nodes_at_depth[depth - 1]) / double(nodes_at_depth[depth - 2]), 1.5, 6.0);
    return double(now) + growth * double(time_at_depth[depth - 1]) <= double(soft_deadline);
}
