// The time-control record, the allotment and deadline of each search, and the deadline
// half of the interruption check.
#include <algorithm>
#include <iostream>

#include "platform/platform.h"
#include "search/search.h"

void Search_Engine::set_level(int moves, int time_ms, int increment) {
    tc.mode = CONVENTIONAL;
    tc.moves_ptc = moves;
    tc.time_ptc = time_ms;
    tc.fixed_time = -1;
    tc.increment = increment;
    if (increment > 0) tc.mode = ICS;
    if (time_ms > 0) tc.time_remaining = time_ms;
    if (moves > 0) tc.moves_remaining = moves;
}

void Search_Engine::set_fixed_time(int ms) {
    tc.mode = EXACT;
    tc.fixed_time = ms;
    tc.moves_ptc = tc.time_ptc = tc.increment = tc.time_remaining = tc.moves_remaining = -1;
}

void Search_Engine::set_fixed_depth(int depth) { tc.fixed_depth = depth; }

void Search_Engine::set_time_remaining(int ms) { tc.time_remaining = ms; }

void Search_Engine::new_deadline() {
    interrupted = false;
    search_start = now_ms();
    last_check = search_start;
    stretch = 0;
    if (tc.mode == UNLIMITED) {
        time_allocated = -1;
        deadline = -1;
        return;
    }
    if (tc.mode == CLOCK) {
        time_allocated = budget.soft;
        soft_deadline = search_start + budget.soft;
        deadline = search_start + budget.hard;
        return;
    }
    if (tc.mode == EXACT || tc.fixed_time >= 0) {
        time_allocated = tc.fixed_time;
        deadline = search_start + time_allocated;
        return;
    }
    // A clock that was never set (LEVEL 40 0 0 straight after start-up) or has run out
    // counts as empty: the search then plays from its first iterations.
    // Wide arithmetic, so no setting can overflow; in range it equals the 32-bit division.
    int64_t remaining = std::max(tc.time_remaining, 0);
    if (tc.moves_remaining > 0) {
        time_allocated = (remaining - 1) / (int64_t(tc.moves_remaining) + 5);
        std::cerr << "time_remaining: " << tc.time_remaining << std::endl;
        std::cerr << "moves_remaining: " << tc.moves_remaining << std::endl;
        std::cerr << "time allocated: " << time_allocated << std::endl;
    } else {
        time_allocated = (remaining - 1) / 25;
    }
    deadline = search_start + time_allocated;
}

void Search_Engine::check_deadline() {
    if (deadline <= 0) return;
    const int64_t now = now_ms();
    stretch = now - last_check;
    last_check = now;
    // The clock is read only every so many nodes, so waiting for the deadline itself overruns
    // it by up to one stretch (tens of milliseconds, which a front end's fixed time per move
    // does not forgive). With a fixed time or the hard limit of a clock, stop at the last
    // check before it instead, leaving the next stretch room to take twice as long as this one.
    const int64_t margin = fixed_time_search() || tc.mode == CLOCK ? 2 * stretch : 0;
    if (now + margin >= deadline) {
        interrupted = true;
        throw 1;
    }
}

void Search_Worker::reach_check() {
    if (!is_main) {
        // A helper answers to the stop flag, and shows the main thread its nodes. Under a node
        // budget the helpers also stop by themselves once they have spent their share of it
        // together: a loaded machine may hold the main thread back while they run on.
        next_check = (nodes + qnodes) / HELPER_CHECK_INTERVAL * HELPER_CHECK_INTERVAL + HELPER_CHECK_INTERVAL;
        publish_nodes();
        if (engine.stop.load(std::memory_order_relaxed)) throw 1;
        const uint64_t budget = engine.limits.nodes;
        if (budget > 0 &&
            engine.helper_nodes() + engine.helper_qnodes() >= budget - budget / uint64_t(engine.threads()))
            throw 1;
        return;
    }
    const uint64_t interval = engine.check_interval;
    next_check = (nodes + qnodes) / interval * interval + interval;
    engine.check_interrupt();
}

void Search_Engine::budget_check_point() {
    if (limits.nodes == 0) return;
    Search_Worker& w = main_worker;
    const uint64_t used = nodes_before_iteration + w.nodes + w.qnodes + helper_nodes() + helper_qnodes();
    const uint64_t left = limits.nodes > used ? limits.nodes - used : 0;
    // The helpers spend the budget too, each at about the main thread's pace (or faster: it
    // alone reads the input), so the main thread looks again when half its share is spent.
    // The helpers show their counts every so many nodes; looking more often learns nothing.
    uint64_t step = left;
    if (!helpers.empty()) step = std::max(left / (2 * uint64_t(threads())), HELPER_CHECK_INTERVAL);
    w.next_check = std::min(w.next_check, w.nodes + w.qnodes + step);
}

void Search_Engine::check_interrupt() {
    if (limits.nodes > 0) {
        if (nodes_before_iteration + main_worker.nodes + main_worker.qnodes + helper_nodes() + helper_qnodes() >=
            limits.nodes) {
            interrupted = true;
            throw 1;
        }
        budget_check_point();
    }
    if (link)
        link->check_interrupt(*this);
    else
        check_deadline();
}

void Search_Engine::print_time_control(std::FILE* out) const {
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
