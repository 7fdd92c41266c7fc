// One searcher: its ordering tables, counters, path and pawn cache, and the alpha-beta and
// quiescence searches it runs (search.cpp), the root search (engine.cpp) and the exchange
// evaluation and ordering (ordering.cpp). Internal to the search: the session sees search.h.
#pragma once

#include <atomic>
#include <cassert>
#include <climits>
#include <cstdint>
#include <memory>

#include "board/board.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"

struct Pawn_Cache;
struct Own_Pawn_Cache;
struct Pawn_Hash_Table;

// The deepest ply a full-width node may sit at. Paths, killer lists and variations hold 256
// moves; stopping well short of that leaves room for the quiescence tail and keeps every
// mate score above MATE_THRESHOLD.
inline constexpr int MAX_SEARCH_PLY = 128;
// Nodes between a helper's looks at the stop flag: a stop reaches it within a millisecond.
inline constexpr uint64_t HELPER_CHECK_INTERVAL = 1024;

// A pawn move to either side's seventh rank.
inline bool pawn_to_seventh(const Move& m) {
    const int to_rank = m.to / 8;
    return m.get_kind() == PAWN && (to_rank == 1 || to_rank == 6);
}
// The plies a move is searched deeper: one for a side in check, one for a recapture on the
// square of the move before it, one for a pawn to the seventh rank.
inline int extension_of(const Move& m, bool in_check, const Move& previous, bool to_seventh) {
    int e = in_check ? 1 : 0;
    if (previous.is_capture() && m.to == previous.to) e++;
    if (to_seventh) e++;
    return e;
}

// Cuts pv at its first move that is not legal where it is played (a move read from the shared
// table may be another thread's, written for another position) and answers the position at
// its end; with `along`, the keys of the positions on the way, b's first, go there too.
Board keep_legal(const Board& b, Move_Vector& pv, hash_t* along = nullptr);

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
class Search_Worker : public Search_Counters {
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
    // The counters of this worker's search and of its pawn cache, into s.
    void gather_statistics(Search_Statistics& s) const;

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
    // The tables' verdict on b, written whatever the slot holds: it stands at every depth.
    void tt_store_verdict(const Board& b, int ply, Score score, uint8_t type);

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
        published_tbhits.store(tbhits, std::memory_order_relaxed);
    }
    // The settings of the search that starts: its root moves and how it probes the tables.
    void start_search(const Move_Vector& root_moves, int men);
    // The tables' verdict on b after a capture or pawn move: true, with the score in `result`,
    // when it settles the node; otherwise it may narrow the window.
    bool probe_tables(const Board& b, int ply, Score& alpha, Score& beta, Score& result);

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

    // The nodes of this worker's search, beside its other counters (Search_Counters); the
    // full-width and quiescence counts restart every iteration.
    uint64_t nodes = 0, qnodes = 0;
    // The node count (nodes + qnodes) of the iteration's next check.
    uint64_t next_check = CHECK_INTERVAL;

    // The endgame tables as this search probes them: positions of at most tb_men pieces
    // (0: never) at a remaining depth of at least tb_depth; and the probes that found one.
    int tb_men = 0;
    int tb_depth = 1;
    bool tb_rule50 = true;
    uint64_t tbhits = 0;
    // The root moves this worker searches; empty: every legal move.
    Move_Vector root_filter;
    bool allows_at_root(const Move& m) const {
        for (int i = 0; i < root_filter.count; i++)
            if (root_filter[i] == m) return true;
        return root_filter.count == 0;
    }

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
    std::atomic<uint64_t> published_nodes{0}, published_qnodes{0}, published_tbhits{0};
    int completed_depth = 0;
    Score completed_score = 0;
    Move_Vector completed_pv;

    // The pawn cache this worker evaluates with, and the one it owns when it does not use
    // the process-wide one.
    std::unique_ptr<Own_Pawn_Cache> own_pawns;  // deleted as what it is: its base has no virtual destructor
    Pawn_Cache& pawns;
};
