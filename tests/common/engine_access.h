// The suites' view of the engine's internals: its main worker, clock, table, limits and the
// state of the last search, which no caller of the engine may touch.
#pragma once

#include <vector>

#include "search/search.h"
#include "search/threads.h"
#include "search/worker.h"

// Hands tests references straight into a live engine, so what they write through one changes the
// engine itself and no copy has to be put back. Search state is reached from the engine, while
// deadline state takes two steps: clock() or clock_of() gives the Time_Manager, which the deadline
// accessors then open. The free functions below shorten the common first step. A reference must
// not outlive its engine.
struct Engine_Access {
    // Dereferences main_worker unchecked, so the engine must already hold a worker.
    static Search_Worker& worker(Search_Engine& e) { return *e.main_worker; }
    static Time_Manager& clock(Search_Engine& e) { return e.time; }
    static Transposition_Table& table(Search_Engine& e) { return e.table; }
    static Search_Limits& limits(Search_Engine& e) { return e.limits; }
    static const Repetition_Map& game_positions(const Search_Engine& e) { return e.rt; }
    static Search_Statistics& stats(Search_Engine& e) { return e.stats; }
    static std::vector<Root_Line>& root_lines(Search_Engine& e) { return e.root_lines; }
    // Separate from the size of root_lines: changing one leaves the other as it was, so a test
    // that sets up lines by hand sets both.
    static int& root_line_count(Search_Engine& e) { return e.root_line_count; }
    static uint64_t& nodes_before_iteration(Search_Engine& e) { return e.nodes_before_iteration; }
    static Board& ponder_board(Search_Engine& e) { return e.ponder_board; }
    static int64_t& ponder_time(Search_Engine& e) { return e.ponder_time; }
    static Score& ponder_score(Search_Engine& e) { return e.ponder_score; }
    static Move_Vector& ponder_pv(Search_Engine& e) { return e.ponder_pv; }
    // The list is read-only, but const stops at the unique_ptr: each Search_Helper can still be
    // modified.
    static const std::vector<std::unique_ptr<Search_Helper>>& helpers(Search_Engine& e) { return e.pool->helpers; }
    static void new_deadline(Search_Engine& e) { e.new_deadline(); }
    // The clock's deadline state, as a search leaves it.
    static int64_t& hard_deadline(Time_Manager& t) { return t.hard; }
    static int64_t& soft_deadline(Time_Manager& t) { return t.soft; }
    static int64_t& last_check(Time_Manager& t) { return t.last_check; }
    static int64_t& stretch(Time_Manager& t) { return t.stretch; }
    static Time_Control& record(Time_Manager& t) { return t.tc; }
    static bool fixed_time(const Time_Manager& t) { return t.fixed_time(); }
    static void extend_pv(Search_Engine& e, const Board& b, Move_Vector& pv, int length) { e.extend_pv(b, pv, length); }
};

inline Search_Worker& worker(Search_Engine& e) { return Engine_Access::worker(e); }
inline Time_Manager& clock_of(Search_Engine& e) { return Engine_Access::clock(e); }
inline const Time_Manager& clock_of(const Search_Engine& e) {
    // The cast only satisfies clock(), which takes a mutable engine; nothing is written here, and
    // the result is const again for the caller.
    return Engine_Access::clock(const_cast<Search_Engine&>(e));
}
inline Transposition_Table& table_of(Search_Engine& e) { return Engine_Access::table(e); }
inline Search_Limits& limits_of(Search_Engine& e) { return Engine_Access::limits(e); }
inline Search_Statistics& stats_of(Search_Engine& e) { return Engine_Access::stats(e); }
