// The one search engine and the workers its searches run on: transposition and repetition
// tables, time control, move ordering, alpha-beta with quiescence, the iterative-deepening
// driver and its thinking output.
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>

#include "board/board.h"

inline constexpr Score MATE = 20000;
inline constexpr Score MATE_THRESHOLD = MATE - 256;
inline constexpr Score INFINITE_SCORE = 30000;

// Nodes of an iteration between two interruption checks.
inline constexpr uint64_t CHECK_INTERVAL = 65536;

// The deepest ply a full-width node may sit at. Paths, killer lists and variations hold 256
// moves; stopping well short of that leaves room for the quiescence tail and keeps every
// mate score above MATE_THRESHOLD.
inline constexpr int MAX_SEARCH_PLY = 128;

// OUTPUT_UCI: one "info" line per iteration, and neither the header nor the statistics.
enum Output_Mode { OUTPUT_CONSOLE = 0, OUTPUT_XBOARD = 2, OUTPUT_UCI = 3 };
// CLOCK: a front end's clock as plan_time spreads it (UCI); the console and xboard never use it.
enum Time_Mode : int32_t { UNLIMITED = 0, CONVENTIONAL = 1, ICS = 2, EXACT = 3, CLOCK = 4 };
enum TT_Type : uint8_t { TT_EMPTY = 0, TT_LOWER = 1, TT_UPPER = 2, TT_EXACT = 3 };

// What one slot of the table says: the position's key and what its last search found.
struct TT_Entry {
    hash_t key;
    Move move;
    Score score;
    int8_t depth;
    uint8_t type;
};
static_assert(std::is_trivially_copyable_v<TT_Entry>);

// One slot as it lies in the table: 16 bytes, so that no slot crosses a cache line. Search
// threads read and write slots without a lock, one word at a time, so a slot may hold words
// of two different writes. The first word is the key XOR a digest of the other: a torn slot
// reads back under a key that is nobody's, which is a miss. All zeros is an empty slot.
struct alignas(16) TT_Slot {
    uint64_t check;  // key ^ digest(data)
    uint64_t data;   // the move's 27 bits, type (2), depth (8), score (27, signed)
};
static_assert(sizeof(TT_Slot) == 16 && std::is_trivially_copyable_v<TT_Slot>);
// The table's size in slots has always been worked out at 24 bytes a slot; it still is, so
// that a Hash size gives the same slots, and the same searches, as it always has.
inline constexpr uint64_t TT_SLOT_BUDGET = 24;

// The slot's words read and written one by one, each whole; the caller checks the key.
TT_Entry tt_load(const TT_Slot& slot);
void tt_save(TT_Slot& slot, const TT_Entry& e);

// Mate scores live in the table relative to the node that stored them.
Score tt_score_to_table(Score s, int ply);
Score tt_score_from_table(Score t, int ply);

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

// --- Time management for a front end's clock (UCI) ---------------------------------------------
// The console and xboard spend their clock by Time_Control; a UCI front end gives the clock
// with every go, and plan_time turns it into the budget of that one move.

// What go says of the clock of the side to move, in milliseconds.
struct Clock_Request {
    int64_t time_left = 0;  // a clock the front end left out is empty, never unlimited
    int64_t increment = 0;  // added after the move
    int moves_to_go = 0;    // moves to the next time control; 0: the clock is for the whole game
    int64_t overhead = 0;   // what the front end and the pipes take per move (Move Overhead)
    bool forced = false;    // the side to move has one legal move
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

// The positions of the game so far, each with its number of occurrences. The search keeps
// its own path apart (Search_Worker), so this map changes only between searches.
typedef boost::unordered_map<hash_t, int32, boost::hash<hash_t>> Repetition_Map;

// An ordering key joined with the move's place in the list: the highest key comes first and,
// among equal keys, the move generated first, so that taking the best one at a time gives
// exactly the order of a stable sort.
typedef uint64_t Sort_Key;
inline Sort_Key sort_key(int32 key, int index) {
    return uint64_t(uint32_t(key) ^ 0x80000000u) << 32 | uint32_t(255 - index);
}
inline int32 key_of(Sort_Key k) { return int32(uint32_t(k >> 32) ^ 0x80000000u); }
inline int place_of(Sort_Key k) { return 255 - int(k & 0xFF); }  // the index given to sort_key

// n / d for one divisor d >= 1 and many numerators n < 2^63, without a hardware division.
// With r = floor((2^64 - 1) / d), floor(n * r / 2^64) lies between n/d - 2n/2^64 and n/d,
// so it is the quotient or one short of it, and one comparison of the remainder settles it.
struct Divider {
    uint64_t d, r;
    explicit Divider(uint64_t divisor) : d(divisor), r(~uint64_t(0) / divisor) {}
    uint64_t operator()(uint64_t n) const {
        __extension__ typedef unsigned __int128 wide;
        const uint64_t q = uint64_t(wide(n) * r >> 64);
        return q + (n - q * d >= d);
    }
};

// Keeps the higher of top and k, and the place of whichever it keeps, without a branch: where
// the highest key of a list lies is anybody's guess.
inline void keep_higher(Sort_Key& top, int& best, Sort_Key k, int j) {
    const uint64_t higher = uint64_t(0) - uint64_t(k > top);  // all ones when k is higher
    top ^= (top ^ k) & higher;
    best ^= (best ^ j) & int(higher);
}

// Brings the best of moves[i..count) to place i. Most nodes end after a move or two, so the
// list is never sorted in full.
inline void pick_best(Move_Vector& moves, Sort_Key* keys, int i) {
    int best = i;
    Sort_Key top = keys[i];
    for (int j = i + 1; j < moves.count; j++) keep_higher(top, best, keys[j], j);
    std::swap(keys[i], keys[best]);
    std::swap(moves.moves[i], moves.moves[best]);
}

class Search_Engine;

// The one seam through which a running search consults the session that owns it. With no
// link installed the search never ponders, prints the console form and stops only at its
// deadline.
struct Session_Link {
    virtual ~Session_Link() = default;
    virtual bool ponder() const = 0;
    virtual Output_Mode output_mode() const = 0;
    // Called every 65,536 nodes; ends the search by throwing the int 1.
    virtual void check_interrupt(Search_Engine& engine) = 0;
};

// One line of thinking output, with the clock reading and node counts passed in so that the
// layout does not depend on a clock. Leaves the stream right-aligned and fixed.
void write_thinking(std::ostream& os, const Board& b, int depth, Score score, double seconds, uint64_t nodes,
                    uint64_t qnodes, const Move_Vector& pv, Output_Mode mode);
// What a UCI "info" line says of one root line, beside its variation.
struct Uci_Info {
    int depth = 0;
    int seldepth = 0;
    int multipv = 1;  // the line's rank among the lines of a MultiPV search, from 1
    Score score = 0;
    TT_Type bound = TT_EXACT;  // TT_LOWER when the root failed high, TT_UPPER when it failed low
    uint64_t nodes = 0;        // of the whole search so far
    int64_t elapsed_ms = 0;    // since the search started
    int hashfull = 0;          // permill of the table in use
};
// One root line as a UCI "info" line: the score as "cp N" or "mate N" (moves, negative when
// the side to move is mated), a bound word when the score is one, and the variation in
// coordinate form, cut at its first move that is not legal (a variation ends in moves from
// the shared table, which another position may have written); no "pv" when no move is left.
void write_uci_info(std::ostream& os, const Board& b, const Uci_Info& info, const Move_Vector& pv);
// The root move a search has just begun, numbered from 1 among the root moves it has tried.
void write_uci_currmove(std::ostream& os, const Board& b, int depth, const Move& m, int number);

// Within an iteration a front end is told of the move under search, of a new best move and of
// a failed aspiration search only once the search has run this long: a short search would
// spend its time writing.
inline constexpr int64_t PROGRESS_AFTER_MS = 1000;
inline bool shows_progress(int64_t elapsed_ms, int64_t after_ms = PROGRESS_AFTER_MS) { return elapsed_ms >= after_ms; }

// What a front end may ask of one search beyond its depth and time; the defaults leave the
// search as it always is.
struct Search_Limits {
    uint64_t nodes = 0;      // the whole search's node budget; 0: none
    int mate = 0;            // stop after an iteration that mates within this many moves; 0: none
    Move_Vector root_moves;  // the root moves to search; empty: every legal move
    int lines = 1;           // MultiPV: the best this many root moves, each with its variation

    bool allows(const Move& m) const {
        if (root_moves.count == 0) return true;
        for (int i = 0; i < root_moves.count; i++)
            if (root_moves[i] == m) return true;
        return false;
    }
};

struct Pawn_Cache;
struct Own_Pawn_Cache;
// --- Playing strength for people -------------------------------------------------------------
// A level is an Elo on the scale of Stockfish's UCI_Elo, Garnock's own full strength at the
// top. It plays weaker as a person does: a short search, and now and then a weaker one of the
// best few moves, by a margin and with a chance that grow as the level falls.

inline constexpr int MIN_STRENGTH_ELO = 1000;
// Full strength on that scale, as measured at 1 minute + 1 second against Stockfish's UCI_Elo
// levels (about 1940 against 2000, give or take 90).
inline constexpr int MAX_STRENGTH_ELO = 1950;
inline constexpr int MAX_SKILL_LEVEL = 20;
// From here up a level never plays a line that leaves a piece hanging: its margin stays below
// the cheapest piece but a pawn.
inline constexpr int HANGING_PIECE_ELO = 1500;

struct Strength_Level {
    int elo = MAX_STRENGTH_ELO;

    // Held to the range, so that every level means something.
    static Strength_Level of_elo(int elo);
    // Skill Level 0 to 20 on the same scale, 20 being full strength.
    static Strength_Level of_skill(int skill);
    // Full strength is no limit at all: the search is exactly the one without a level.
    bool limited() const { return elo < MAX_STRENGTH_ELO; }

    // What a limited level means for a search. Each holds whatever the clock allows; the
    // clock still bounds the search, so a level never thinks longer than full strength.
    uint64_t node_budget() const;
    int depth_limit() const;
    int lines() const;           // root lines to choose among
    Score margin() const;        // the most a weaker line may score below the best
    int weaker_permill() const;  // the chance of a weaker line, in thousandths
};
static_assert(std::is_trivially_copyable_v<Strength_Level>);

struct Root_Line;
// The rank of the line a level plays among lines sorted best first: the best, or with the
// level's chance one of the others within its margin. Draws from `random` only when there is
// such a line, in integers, so that a seed gives the same choices on every system.
int choose_line(const Strength_Level& level, const Root_Line* lines, int count, std::mt19937_64& random);
// A root move of b that the limits allow and that mates at once; NULL_MOVE when none does.
Move mate_in_one(const Board& b, const Search_Limits& limits);

struct Pawn_Hash_Table;

// One line of a MultiPV iteration: the best root move not in the lines above it, and its
// variation.
struct Root_Line {
    Move_Vector pv;
    Score score = 0;
};

// Sorts the lines by score, best first, keeping the search's order among equal scores (a line
// searched later never overtakes one of the same score).
void sort_root_lines(Root_Line* lines, int count);

// Who owns what in a search. The transposition table is the engine's: it alone allocates,
// resizes and clears it, and every worker reads and writes its slots. Everything else a
// search writes belongs to one worker: the ordering tables, the path for the repetition
// test, the counters, the best root move so far and the pawn cache it evaluates with. Of the
// engine a worker only reads the rest (the game's positions, the search limits), which do
// not change while it searches, and it writes nothing static. The engine's main worker is
// the one the session's searches run on. It evaluates with the process-wide pawn cache, kept
// exactly as the program has always kept it (its entries depend on more than the pawns), and
// it alone hands control to the engine every 65,536 nodes, where the clock, the input and
// the node budget are looked at.
class Search_Worker {
  public:
    // The main worker, evaluating with the process-wide pawn cache.
    Search_Worker(Search_Engine& engine, Pawn_Hash_Table& pawns);
    // Another worker: a pawn cache of its own (as large as the process-wide one unless told
    // otherwise), and no say in when the search ends: it stops when the engine's stop flag
    // is raised.
    explicit Search_Worker(Search_Engine& engine, uint64_t pawn_slots = 1048576);
    ~Search_Worker();
    Search_Worker(const Search_Worker&) = delete;
    Search_Worker& operator=(const Search_Worker&) = delete;

    // Back to the state of a new engine: ordering tables, path and root move cleared.
    void reset();
    void clear_statistics();

    // The search's repetition table: the game's positions (the engine's map, only read
    // here) and this worker's path, the node being searched included. The path is a stack
    // of keys, so a node's push and pop touch no map and allocate nothing.
    void rt_push(const Board& b) {
        assert(path_length < MAX_PATH);
        path[path_length++] = b.hash;
    }
    void rt_pop(const Board& b) {
        assert(path_length > 0 && path[path_length - 1] == b.hash);
        (void)b;
        path_length--;
    }
    int rt_count(const Board& b) const;

    // The interruption check, counted after each node: every multiple of the interval is
    // checked once. The full-width and quiescence counts take turns, so a test for an exact
    // multiple in one of them alone would skip some and see others twice, and the clock
    // would go unread for twice the interval.
    void count_toward_check() {
        if (nodes + qnodes >= next_check) reach_check();
    }
    void reach_check();

    // The shared transposition table, through this worker's view of it.
    void bind_table(TT_Slot* slots, uint64_t size) {
        tt = slots;
        tt_size = size;
    }
    TT_Slot& tt_slot(const Board& b) { return tt[b.hash & (tt_size - 1)]; }
    // Starts the fetch of b's slot.
    void tt_prefetch(const Board& b) { __builtin_prefetch(&tt_slot(b)); }
    // Whether the slot holds b, its entry then in e; counts a hit or a miss.
    bool tt_probe(const Board& b, TT_Entry& e);
    Move tt_best_move(const Board& b);
    void tt_update(const Board& b, int32 depth, int32 ply, const Move_Vector& pv, Score score, int32 alpha, int32 beta);
    void tt_store_root(const Board& b, int depth, const Move& m, Score score);

    // Exchange evaluation and ordering
    Score see_inner(const Board& b, const Move& m) const;
    void order_moves(const Board& b, int ply, Move_Vector& moves);
    // The ordering keys of order_moves, one per move, as Sort_Key values; the search takes
    // its moves one at a time with pick_best, in the order order_moves would give them.
    // With exchanges given, exchanges[i] receives the exchange value of move i when the
    // ordering worked it out, and NO_EXCHANGE otherwise.
    static constexpr Score NO_EXCHANGE = INT32_MIN;
    void key_moves(const Board& b, int ply, const Move_Vector& moves, Sort_Key* keys, Score* exchanges = nullptr);
    void collect_fail_high(int ply, const Move& m, Score score, int depth);
    void update_history(int depth, int ply, const Move& m, Score score);
    // Start-of-search treatment of the ordering tables: cleared when pondering, else aged.
    void age_ordering_tables(bool clear);

    // The search itself: one iteration at the root and the tree below it. A root line below
    // the first leaves out the first moves of the lines above it (`above`).
    Score search_root(const Board& b, int depth, Move_Vector& pv, Score guess,
                      const Move_Vector& above = Move_Vector());
    // Tells the front end, once the search has run long enough, which root move is searched
    // now and of a new best root move; only the main worker speaks.
    void root_move_started(const Move& m);
    void root_best_changed(Score score, const Move_Vector& pv);
    // A helper thread's search of the main thread's root: iterative deepening as the main
    // worker's, without output, until max_depth or the stop flag. `index` (from 1) varies
    // the depths it searches, so that the threads do not all search the same tree.
    void helper_search(const Board& b, int max_depth, int index, bool clear_tables);
    // This search's nodes so far, as the main thread may read them while it runs.
    void publish_nodes() {
        published_nodes.store(searched_nodes + nodes, std::memory_order_relaxed);
        published_qnodes.store(searched_qnodes + qnodes, std::memory_order_relaxed);
    }

    int extension(const Board& b, const Move& m, int ply);
    // check: whether the side to move is in check, when the caller knows (CHECK_UNKNOWN: find
    // out); a node has worked it out for each move it searches.
    enum Check_Known : int8_t { CHECK_UNKNOWN = -1, NOT_IN_CHECK = 0, IN_CHECK = 1 };
    Score search_with_memory(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha, Score beta,
                             bool allow_null, Check_Known check = CHECK_UNKNOWN);
    Score search(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha, Score beta, bool allow_null,
                 Check_Known check = CHECK_UNKNOWN);
    Score quiescence(const Board& b, Score alpha, Score beta);

    Search_Engine& engine;
    const bool is_main;  // the worker that answers to the clock, the input and the budget

    // The shared table's slots, as the engine last allocated them.
    TT_Slot* tt = nullptr;
    uint64_t tt_size = 0;

    // Statistics of this worker's search. The full-width and quiescence counts restart
    // every iteration.
    uint64_t tt_hits = 0, tt_misses = 0, tt_writes = 0, tt_collisions = 0;
    uint64_t nodes = 0, qnodes = 0;
    uint64_t pv_hist[10] = {};
    uint64_t qpv_hist[10] = {};
    uint64_t asp = 0, dlt = 0, ext = 0, xft = 0, fut = 0, lmr = 0, null = 0, rzr = 0;
    // The node count (nodes + qnodes) of the iteration's next check.
    uint64_t next_check = CHECK_INTERVAL;

    // The path: at most a real and a null-move node per ply, and the ply is capped.
    static constexpr int MAX_PATH = 2 * MAX_SEARCH_PLY + 8;
    int path_length = 0;
    hash_t path[MAX_PATH];

    // Move ordering
    Move current_line[256];
    uint64_t history[64][64];
    uint64_t history_max = 0;
    uint64_t mate_history[64][64];
    uint64_t mate_history_max = 0;
    Move killers[256];
    Move killers2[256];
    Move mate_killers[256];

    // The deepest ply a full-width node of this iteration reached.
    int seldepth = 0;
    // The root search in progress: its depth, its line (0 for the first) and how many root
    // moves it has begun.
    int root_depth = 0;
    int root_line = 0;
    int root_moves_started = 0;

    // The best root move of the iteration in progress, kept so that an interruption before
    // the first iteration completes still leaves a move to play.
    Move root_best = NULL_MOVE;
    Score root_best_score = 0;

    // A helper's search: the nodes of its completed iterations, the same counts as the
    // main thread reads them, and its deepest completed iteration.
    uint64_t searched_nodes = 0, searched_qnodes = 0;
    std::atomic<uint64_t> published_nodes{0}, published_qnodes{0};
    int completed_depth = 0;
    Score completed_score = 0;
    Move_Vector completed_pv;

    // The pawn cache this worker evaluates with, and the one it owns when it does not use
    // the process-wide one.
    std::unique_ptr<Own_Pawn_Cache> own_pawns;  // deleted as what it is: its base has no virtual destructor
    Pawn_Cache& pawns;
};

// A helper worker and the thread it searches on.
struct Search_Helper {
    Search_Helper(Search_Engine& engine, int index);
    Search_Worker worker;
    const int index;  // from 1; the main worker is 0
    std::thread thread;
};

// How many threads a search may run on at most.
inline constexpr int MAX_THREADS = 1024;
// A helper's pawn cache: 65,536 slots (1 MB). Its searches meet few pawn structures, and
// many helpers must fit beside the table.
inline constexpr uint64_t HELPER_PAWN_SLOTS = 65536;
// Nodes between a helper's looks at the stop flag: a stop reaches it within a millisecond.
inline constexpr uint64_t HELPER_CHECK_INTERVAL = 1024;

// Cuts pv at its first move that is not legal where it is played: a move read from the
// shared table may be another thread's, written for another position.
void keep_legal(const Board& b, Move_Vector& pv);

// The table's slots for a size in megabytes (1 to MAX_HASH_MB): the largest power of two
// of slots that fits at TT_SLOT_BUDGET bytes a slot.
inline constexpr int MAX_HASH_MB = 2048;
uint64_t tt_slots_for_megabytes(uint64_t mb);

class Search_Engine {
  public:
    Search_Engine();
    ~Search_Engine();
    Search_Engine(const Search_Engine&) = delete;
    Search_Engine& operator=(const Search_Engine&) = delete;

    Session_Link* link = nullptr;

    void reset();
    // Zeroes the per-search counters, histograms and per-iteration figures.
    void clear_statistics();
    Score compute_pv(const Board& b, int depth, Move_Vector& pv);
    // The search as `level` plays: its budget, depth and lines on top of the limits already
    // set, then its move, whose variation is left in pv. A mate in one is always played. At
    // full strength this is the search above, node for node.
    Score compute_pv(const Board& b, int depth, Move_Vector& pv, const Strength_Level& level, std::mt19937_64& random);
    void ponder_search(const Board& b);

    // The game's repetition table
    void rt_push(const Board& b);
    void rt_pop(const Board& b);
    int rt_count(const Board& b) const;
    bool is_triple_rep(const Board& b) const;

    // Time control
    void set_level(int moves, int time_ms, int increment);
    void set_fixed_time(int ms);
    void set_fixed_depth(int depth);
    void set_time_remaining(int ms);
    void new_deadline();
    void print_time_control(std::FILE* out = stdout) const;  // the DTC printout
    // The deadline half of the interruption check, shared by the session's check and the
    // default one: throws the int 1 once the deadline has passed or, with a fixed time per
    // move, would pass before the next check.
    void check_deadline();
    // A fixed time per move is a limit never to pass, so only then does the search stop
    // short of its deadline; a share of a clock is spent up to the deadline.
    bool fixed_time_search() const { return tc.mode == EXACT || tc.fixed_time >= 0; }
    // The next searches spend `b` of a front end's clock (mode CLOCK), until another setter.
    void set_budget(const Time_Budget& b);
    // Whether iterative deepening may start iteration `depth` on the budget: the allotment
    // is not spent, and the iteration is expected to end within it.
    bool budget_allows_iteration(int depth) const;
    // What the main worker calls every 65,536 nodes: the session's check, or the deadline
    // alone; with a node budget also at the node where the budget runs out.
    void check_interrupt();
    // With a node budget, moves the next check back to the node where the budget runs out,
    // so that the limit costs nothing per node.
    void budget_check_point();

    // Transposition table: owned here, searched by the workers.
    TT_Slot& tt_slot(const Board& b) { return tt[b.hash & (tt_size - 1)]; }
    // What b's slot holds, whoever wrote it, and a write of it (for tests and tools).
    TT_Entry tt_entry(const Board& b) const { return tt_load(tt[b.hash & (tt_size - 1)]); }
    void tt_write(const Board& b, const TT_Entry& e) { tt_save(tt_slot(b), e); }
    // A new, empty table of `slots` entries (a power of two); false, and the old table kept,
    // when the memory is not there.
    bool tt_resize(uint64_t slots);
    void tt_clear();

    // Threads. The main worker searches on the caller's thread; each of the others on a
    // thread of its own, started here and parked between searches. 1 is the main worker
    // alone, which searches exactly as it always has.
    void set_threads(int n);
    int threads() const { return 1 + int(helpers.size()); }
    // The nodes (full-width, quiescence) the helpers have searched in this search so far.
    uint64_t helper_nodes() const;
    uint64_t helper_qnodes() const;
    // The flag that ends the helpers' searches: raised by the main thread when its own
    // search ends, read by the helpers where the main worker checks for an interruption.
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Search_Helper>> helpers;

    // The driver
    Score new_search(const Board& b, int depth, Move_Vector& pv);
    Score iterative_deepening(const Board& b, int max_depth, Move_Vector& pv);
    Score search_lines(const Board& b, int depth, Move_Vector& first, Score score);
    void extend_pv(const Board& b, Move_Vector& pv, int length);

    // Thinking output
    Output_Mode output_mode() const { return link ? link->output_mode() : OUTPUT_CONSOLE; }
    void post_header(const Board& b);
    void post_thinking(const Board& b, int depth, Score score, const Move_Vector& pv);
    // A UCI front end's progress lines within an iteration: one root line (a bound when the
    // aspiration search failed, a new best move) and the root move under search.
    void post_root_line(const Board& b, int depth, int line, Score score, TT_Type bound, const Move_Vector& pv);
    void post_root_move(const Board& b, int depth, const Move& m, int number);
    // What every info line of iteration `depth` says now, beside its line.
    Uci_Info uci_info(int depth) const;
    bool shows_progress_now() const;
    // Permill of the table in use, from its first thousand slots: a slot is a hash's low
    // bits, so they are as good a sample as any.
    int hashfull() const;
    void post_statistics();
    void write_statistics(std::ostream& os) const;

    // Transposition table
    uint64_t tt_size = 1048576;  // a power of two, so the slot is a mask of the hash
    TT_Slot* tt = nullptr;

    // Repetition table: the game's positions
    Repetition_Map rt;

    // Ponder result
    Board ponder_board;
    int64_t ponder_time = 0;
    Score ponder_score = 0;
    Move_Vector ponder_pv;

    // Time control
    Time_Control tc;
    int64_t time_allocated = 1;
    int64_t search_start = 0;
    int64_t deadline = -1;
    bool interrupted = false;
    // Mode CLOCK: the budget, and the clock reading at which its allotment is spent.
    Time_Budget budget;
    int64_t soft_deadline = -1;
    // The clock reading of the previous deadline check (or of the start of the iteration),
    // so that the check knows how long one stretch of 65,536 nodes takes.
    int64_t last_check = 0;
    // How long the last stretch between two checks took; 0 before the search's first check.
    int64_t stretch = 0;
    // Nodes between two checks. A front end that expects answers while the engine thinks
    // (UCI's isready) gets a shorter stretch; the search itself is the same.
    uint64_t check_interval = CHECK_INTERVAL;
    // Limits of the next search, set by the front end that starts it.
    Search_Limits limits;
    // The nodes of this search's completed iterations, before the current one.
    uint64_t nodes_before_iteration = 0;
    // How long a search runs before a front end hears of its progress within an iteration.
    int64_t progress_after_ms = PROGRESS_AFTER_MS;
    // The lines of the last completed iteration, best first (one unless MultiPV asks for
    // more); the first is the variation the search answers with. The iteration in progress
    // gathers its lines apart.
    std::vector<Root_Line> root_lines;
    int root_line_count = 0;
    std::vector<Root_Line> iteration_lines;
    const Move_Vector& main_line() const {
        static const Move_Vector none;
        return root_line_count > 0 ? root_lines[0].pv : none;
    }
    // The root position of the search in progress, for the progress lines.
    Board root_board;
    // The helpers' counts when the main thread's current iteration began, and all their
    // nodes once the search has ended.
    uint64_t helper_nodes_before = 0, helper_qnodes_before = 0;
    uint64_t helper_nodes_searched = 0;

    // Statistics of the driver. Iterations are numbered from 1 up to 256, so the
    // per-iteration arrays carry a slot for each of them.
    int64_t iteration_start = 0;
    uint64_t nodes_at_depth[257] = {};
    uint64_t time_at_depth[257] = {};

    // The worker the session's searches run on.
    Search_Worker main_worker;

  private:
    // The helpers' side of a search: start them on the root, then stop them and wait
    // until every one has unwound its search.
    void start_helpers(const Board& b, int depth, bool clear_tables);
    void finish_helpers();
    void helper_loop(Search_Helper& h);

    std::mutex pool_mutex;
    std::condition_variable pool_wake;  // a new search, or the end of the threads
    std::condition_variable pool_idle;  // the last helper finished its search
    uint64_t generation = 0;            // counts the searches handed to the helpers
    int helpers_busy = 0;
    bool pool_quit = false;
    // The search handed over, read by the helpers once woken.
    Board job_board;
    int job_depth = 0;
    bool job_clear = false;
};

void apply_fast_capture(Board& b, const Move& m);
// A value the exchange evaluation of capture m never falls below: what m takes less what the
// capturer is worth, which is the most the other side can win back.
inline Score exchange_floor(const Board& b, const Move& m) {
    assert(m.is_capture());
    // a side without a king loses every exchange
    if (!(b.kings & b.color_to_board(b.to_move))) return -INFINITE_SCORE;
    return piece_values[m.get_capture()] - piece_values[m.get_kind()];
}
// A value the exchange evaluation of capture m never exceeds, found without playing it out:
// what m takes, less what the capturer is worth above a pawn when an enemy pawn guards the
// square.
inline Score exchange_bound(const Board& b, const Move& m) {
    assert(m.is_capture());
    const Score taken = piece_values[m.get_capture()];
    const bitboard them = b.color_to_board(invert(b.to_move));
    // the pawn takes back first, and whatever follows can win back no more than the pawn; an
    // exchange whose king is taken, or that ends a side without one, is worth what it takes
    if (!(pawn_attacks[b.to_move][m.to] & b.pawns & them) || !(b.kings & them) || m.get_capture() == KING) return taken;
    return taken - std::max(0, piece_values[m.get_kind()] - piece_values[PAWN]);
}
