// The search engine's face: one object that holds every table of the search and answers with a
// move and its variation. It tells of its progress through reports (report.h) to the listener
// of the session that owns it, takes its time from one time manager (timeman.h) and searches on
// workers (worker.h) and helper threads (threads.h) of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>

#include "board/board.h"
#include "search/report.h"
#include "search/strength.h"
#include "search/timeman.h"
#include "search/tt.h"

inline constexpr Score MATE = 20000;
inline constexpr Score MATE_THRESHOLD = MATE - 256;
inline constexpr Score INFINITE_SCORE = 30000;

// The scores of the endgame tables' verdicts: a win below every mate and above every
// evaluation, less the further it lies from the root; a win that the fifty-move rule turns
// into a draw is nearly a draw.
inline constexpr Score TB_WIN = MATE_THRESHOLD - 1;
inline constexpr Score TB_WIN_THRESHOLD = TB_WIN - 129;  // every tablebase win lies above, at any ply
inline constexpr Score TB_CURSED_WIN = 2;

// How the search consults the endgame tables (tb/tb.h), as the front end's options set it.
struct Tablebase_Settings {
    int probe_depth = 1;  // the least remaining depth at which a node probes
    int probe_limit = 7;  // the most pieces, kings included, of a position probed
    bool rule50 = true;   // whether the fifty-move rule spoils a win that comes too late
};

// Nodes of an iteration between two interruption checks.
inline constexpr uint64_t CHECK_INTERVAL = 65536;
// How many threads a search may run on at most.
inline constexpr int MAX_THREADS = 1024;

// What a front end may ask of one search beyond its depth and time; the defaults leave the
// search as it always is.
struct Search_Limits {
    uint64_t nodes = 0;      // the whole search's node budget; 0: none
    int mate = 0;            // stop after an iteration that mates within this many moves; 0: none
    Move_Vector root_moves;  // the root moves to search; empty: every legal move
    int lines = 1;           // MultiPV: the best this many root moves, each with its variation
    bool ponder = false;     // no deadline until ponder_hit: the front end's clock runs from then

    bool allows(const Move& m) const {
        if (root_moves.count == 0) return true;
        for (int i = 0; i < root_moves.count; i++)
            if (root_moves[i] == m) return true;
        return false;
    }
};

// The positions of the game so far, each with its number of occurrences. The search keeps
// its own path apart (Search_Worker), so this map changes only between searches.
typedef boost::unordered_map<hash_t, int32, boost::hash<hash_t>> Repetition_Map;

class Search_Engine;

// The one seam through which a running search consults the session that owns it. With no
// link installed the search never ponders, writes the console's thinking output and stops
// only at its deadline.
struct Session_Link {
    virtual ~Session_Link() = default;
    // Whether the session ponders: the ordering tables then start every search empty.
    virtual bool ponder() const = 0;
    // Where the search's reports go.
    virtual Search_Listener& listener() = 0;
    // Nodes between two interruption checks. A front end that expects answers while the
    // engine thinks (UCI's isready) wants a shorter stretch; the search itself is the same.
    virtual uint64_t check_interval() const { return CHECK_INTERVAL; }
    // Called every check_interval nodes; ends the search with Search_Engine::interrupt.
    virtual void check_interrupt(Search_Engine& engine) = 0;
};

class Search_Worker;
class Thread_Pool;
class Root_Tables;

class Search_Engine {
  public:
    Search_Engine();
    ~Search_Engine();
    Search_Engine(const Search_Engine&) = delete;
    Search_Engine& operator=(const Search_Engine&) = delete;

    void set_link(Session_Link* link) { session_link = link; }
    Session_Link* link() const { return session_link; }

    // A new game: the tables, the clock record, the ordering and the ponder result as after
    // construction.
    void reset();
    // The move search: pv receives the variation, whose first move is the move to play.
    Score compute_pv(const Board& b, int depth, Move_Vector& pv);
    // The search as `level` plays: its budget, depth and lines on top of the limits already
    // set, then its move, whose variation is left in pv. A mate in one is always played. At
    // full strength this is the search above, node for node.
    Score compute_pv(const Board& b, int depth, Move_Vector& pv, const Strength_Level& level, std::mt19937_64& random);
    // The search of the position expected after the opponent's reply, on the opponent's time.
    void ponder_search(const Board& b);
    void forget_ponder_result() { ponder_pv.clear(); }
    // pv continued from the table up to `length` moves: each move legal where it stands, and
    // none past a position that repeats one of the line or of the game.
    void whole_line(const Board& b, Move_Vector& pv, int length) const;
    // The limits of the searches that follow, until set again (reset clears them).
    void set_limits(const Search_Limits& l) { limits = l; }

    // The end of a search in progress, called from the session's interruption check: the
    // search unwinds to iterative deepening, where the last completed iteration stands.
    [[noreturn]] void interrupt();
    bool was_interrupted() const { return interrupted; }
    // The deadline half of the interruption check, shared by the session's check and the
    // default one: interrupts once the deadline has passed or, with a fixed time per move,
    // would pass before the next check.
    void check_deadline();

    // The game's repetition table
    void rt_push(const Board& b);
    void rt_pop(const Board& b);
    int rt_count(const Board& b) const;
    bool is_triple_rep(const Board& b) const;
    void rt_clear() { rt.clear(); }

    // Time control: the console's and xboard's record, and a front end's clock.
    void set_level(int moves, int time_ms, int increment) { time.set_level(moves, time_ms, increment); }
    void set_fixed_time(int ms) { time.set_fixed_time(ms); }
    void set_fixed_depth(int depth) { time.set_fixed_depth(depth); }
    void set_time_remaining(int ms) { time.set_time_remaining(ms); }
    void print_time_control(std::FILE* out = stdout) const { time.print(out); }
    // After the engine's move, which took elapsed_ms of its clock.
    void charge_move(int64_t elapsed_ms) { time.charge(elapsed_ms); }
    Time_Control time_control() const { return time.record(); }
    void set_time_control(const Time_Control& tc) { time.set_record(tc); }
    // The time of the searches that follow a front end's go; answers the plan of its clock.
    Time_Budget request_clock(const Clock_Request& r);
    // The pondering search goes on as the search of the move, the time it has pondered counted
    // as spent: its allotment, and the time left to its limit from now; both -1 when it has no
    // deadline.
    Time_Budget ponder_hit();

    // The transposition table, shared by all threads: one of `megabytes` (MIN_HASH_MB to
    // MAX_HASH_MB), kept when it has the slots already; false, and it is kept, without memory.
    bool set_hash(int megabytes);
    uint64_t tt_slots() const { return table.size(); }
    bool tt_resize(uint64_t slots);
    void tt_clear() { table.clear(); }

    // Threads. The main worker searches on the caller's thread; each of the others on a
    // thread of its own, started here and parked between searches. 1 is the main worker
    // alone, which searches exactly as it always has.
    void set_threads(int n);
    int threads() const;

    // What the last search did.
    const Search_Statistics& statistics() const { return stats; }

    // The endgame tables, once loaded (tb/tb.h): how the searches that follow probe them.
    void set_tablebase_settings(const Tablebase_Settings& s) { tb_settings = s; }
    const Tablebase_Settings& tablebase_settings() const { return tb_settings; }

  private:
    friend class Search_Worker;
    friend class Thread_Pool;
    friend struct Engine_Access;  // the test suites' view of the internals

    void clear_statistics();
    Score new_search(const Board& b, int depth, Move_Vector& pv);
    Score iterative_deepening(const Board& b, int max_depth, Move_Vector& pv);
    Score search_lines(const Board& b, int depth, Move_Vector& first, Score score);
    void extend_pv(const Board& b, Move_Vector& pv, int length);
    void new_deadline();
    // What the main worker calls every check_interval nodes: the session's check, or the
    // deadline alone; with a node budget also at the node where the budget runs out.
    void check_interrupt();
    // With a node budget, moves the next check back to the node where the budget runs out,
    // so that the limit costs nothing per node.
    void budget_check_point();
    uint64_t nodes_so_far() const;  // every thread's, since the search started

    // Reports
    Search_Listener& listener();
    Search_Progress progress(int depth) const;
    bool shows_progress_now();
    void report_iteration(const Board& b, int depth, Score score, const Move_Vector& pv);
    int level_choice() const;  // the line the level in play would choose now; 0 at full strength
    void report_line(int depth, int line, Score score, Bound bound, const Move_Vector& pv);
    void report_root_move(int depth, const Move& m, int number);
    const Move_Vector& main_line() const;

    void consult_tables_at_root(const Board& b);  // what the workers start from (below)

    Session_Link* session_link = nullptr;
    Transposition_Table table;
    Repetition_Map rt;  // the game's positions

    // Ponder result
    Board ponder_board;
    int64_t ponder_time = 0;
    Score ponder_score = 0;
    Move_Vector ponder_pv;

    Time_Manager time;
    bool pondering = false;  // a search on the opponent's time (ponder_search)
    bool interrupted = false;
    uint64_t check_interval = CHECK_INTERVAL;  // the link's, for the search in progress
    Search_Limits limits;                      // of the searches that follow
    // The nodes of this search's completed iterations, before the current one.
    uint64_t nodes_before_iteration = 0;
    // The lines of the last completed iteration, best first (one unless MultiPV asks for
    // more); the first is the variation the search answers with. The iteration in progress
    // gathers its lines apart.
    std::vector<Root_Line> root_lines;
    int root_line_count = 0;
    std::vector<Root_Line> iteration_lines;
    // The root position of the search in progress, for the progress reports.
    Board root_board;
    // The level that plays the search in progress, and the random source it will choose its
    // line with (only read, in copies, until then); the lines the front end asked for.
    const Strength_Level* playing_level = nullptr;
    const std::mt19937_64* level_random = nullptr;
    int lines_asked = 1;
    std::vector<Root_Line> shown_lines;  // the last report's
    // The helpers' counts when the main thread's current iteration began.
    uint64_t helper_nodes_before = 0, helper_qnodes_before = 0;
    int64_t iteration_start = 0;
    Search_Statistics stats;

    Tablebase_Settings tb_settings;
    bool consult_tables = true;  // false while a strength level searches
    // What every worker of this search starts with: the root moves it searches (empty: all)
    // and the most pieces of a position it probes (0: none).
    Move_Vector search_root_moves;
    int probe_men = 0;

    // The flag that ends the helpers' searches: raised by the main thread when its own
    // search ends, read by the helpers where the main worker checks for an interruption.
    std::atomic<bool> stop{false};
    std::unique_ptr<Search_Worker> main_worker;  // the worker the session's searches run on
    std::unique_ptr<Thread_Pool> pool;
    std::unique_ptr<Root_Tables> root_tables;  // this search's root as the tables see it
};
