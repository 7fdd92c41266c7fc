// What a search tells of itself as it goes: plain reports handed to a listener, which each
// dialect writes in its own words. The search itself writes no text.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "board/board.h"

// One line of a MultiPV iteration: the best root move not in the lines above it, and its
// variation.
struct Root_Line {
    Move_Vector pv;
    Score score = 0;
};

// Sorts the lines by score, best first, keeping the search's order among equal scores (a line
// searched later never overtakes one of the same score).
void sort_root_lines(Root_Line* lines, int count);

// LOWER when the root's aspiration search failed high, UPPER when it failed low.
enum class Bound : uint8_t { EXACT, LOWER, UPPER };

// Where a search stands: what a front end is told beside a line.
struct Search_Progress {
    int depth = 0;
    int seldepth = 0;          // the deepest ply the full-width search reached, at least the depth
    uint64_t nodes = 0;        // of the whole search so far, every thread's
    int64_t elapsed_ms = 0;    // since the search started
    int hashfull = 0;          // permill of the table in use
    bool tables = false;       // whether endgame tables are loaded
    uint64_t tbhits = 0;       // positions found in them, every thread's
    bool root_ranked = false;  // the root is in the tables, whose verdicts the lines' scores are
};

// One root line within an iteration: a failed aspiration search (a bound) or a new best move.
struct Line_Report {
    Search_Progress progress;
    int line = 0;  // the line's rank among the lines of a MultiPV search, from 0
    Score score = 0;
    Bound bound = Bound::EXACT;
    Move_Vector pv;  // may end in moves of the shared table that are not legal here
};

// A completed iteration. The lines are the engine's, valid during the call.
struct Iteration_Report {
    Search_Progress progress;
    Score score = 0;                  // the best line's
    const Move_Vector* pv = nullptr;  // the best line's variation, as the search found it
    // The lines a front end is shown: as many as it asked for, best first, but for a strength
    // level's, whose own choice comes first (it searches more lines than it shows).
    const Root_Line* lines = nullptr;
    int line_count = 0;
    // The iteration alone, every thread's nodes while it ran.
    int64_t iteration_ms = 0;
    uint64_t nodes = 0, qnodes = 0;
};

// What a worker counts of its search: the table's use, where the moves that raised alpha stood
// in their lists, and how often each rule of the search applied.
struct Search_Counters {
    uint64_t tt_hits = 0, tt_misses = 0, tt_writes = 0, tt_collisions = 0;
    uint64_t pv_hist[10] = {};
    uint64_t qpv_hist[10] = {};
    uint64_t asp = 0, dlt = 0, ext = 0, xft = 0, fut = 0, lmr = 0, null = 0, rzr = 0;
};

// What a search did, for the block of statistics at its end: the main thread's counters and
// the pawn cache it evaluated with (whose counters run from program start); the speed counts
// every thread's nodes.
struct Search_Statistics : Search_Counters {
    uint64_t ph_hits = 0, ph_misses = 0, ph_stores = 0, ph_collisions = 0;
    // Iterations are numbered from 1 up to 256, so the per-iteration arrays carry a slot for
    // each of them: the main thread's nodes (full-width and quiescence) and milliseconds.
    uint64_t nodes_at_depth[257] = {};
    uint64_t time_at_depth[257] = {};
    uint64_t helper_nodes = 0;  // every helper thread's nodes of the whole search
    uint64_t main_nodes = 0;    // the main thread's, the interrupted iteration's included
};

// Whoever listens to a search: the thinking output of the console and xboard, the UCI dialect.
class Search_Listener {
  public:
    virtual ~Search_Listener() = default;
    virtual void search_started(const Board& root) { (void)root; }
    // A finished ponder search answers at once, with no search: how long it pondered.
    virtual void ponder_hit(int64_t pondered_ms) { (void)pondered_ms; }
    virtual void iteration(const Board& root, const Iteration_Report& r) = 0;
    virtual void root_move(const Board& root, int depth, const Move& m, int number) {
        (void)root, (void)depth, (void)m, (void)number;
    }
    virtual void root_line(const Board& root, const Line_Report& r) { (void)root, (void)r; }
    // The search has ended: where it stands, whether it ended inside an iteration (whose nodes
    // no iteration's report counts), and what it did.
    virtual void search_finished(const Search_Progress& last, bool mid_iteration, const Search_Statistics& s) {
        (void)last, (void)mid_iteration, (void)s;
    }
    // How long a search runs before it tells of its progress within an iteration (the root
    // move under search, a new best line, a bound): a short search would spend its time
    // writing. -1: never.
    virtual int64_t progress_after_ms() const { return -1; }
    // Whether the lines it is shown are to be continued from the table, where the search's
    // variation stops at a table hit.
    virtual bool whole_lines() const { return false; }
};

// The thinking output of the console and of xboard, on standard output: a header, one line
// per iteration that finds something new (once a mate is seen, only a shorter one), and the
// statistics.
class Thinking_Output final : public Search_Listener {
  public:
    explicit Thinking_Output(bool xboard_form = false) : xboard(xboard_form) {}
    bool xboard;  // the xboard form of the time and node columns

    void search_started(const Board& root) override;
    void ponder_hit(int64_t pondered_ms) override;
    void iteration(const Board& root, const Iteration_Report& r) override;
    void search_finished(const Search_Progress& last, bool mid_iteration, const Search_Statistics& s) override;

  private:
    bool mate_seen = false;
    Score best_mate = 0;
};

// One line of thinking output, with the clock reading and node counts passed in so that the
// layout does not depend on a clock. Leaves the stream right-aligned and fixed.
void write_thinking(std::ostream& os, const Board& b, int depth, Score score, double seconds, uint64_t nodes,
                    uint64_t qnodes, const Move_Vector& pv, bool xboard);
void write_statistics(std::ostream& os, const Search_Statistics& s);
