// A worker's life outside the tree: construction, reset, its counters and the interruption
// check it hands to the engine.
#include <cstring>

#include "eval/eval.h"
#include "search/threads.h"
#include "search/worker.h"

Search_Worker::Search_Worker(Search_Engine& e, Pawn_Hash_Table& shared_pawns)
    : engine(e), is_main(true), tt(e.table.slots()), tt_size(e.table.size()), pawns(shared_pawns) {
    reset();
}

Search_Worker::Search_Worker(Search_Engine& e, uint64_t pawn_slots)
    : engine(e),
      is_main(false),
      tt(e.table.slots()),
      tt_size(e.table.size()),
      own_pawns(new Own_Pawn_Cache(pawn_slots)),
      pawns(*own_pawns) {
    reset();
}

Search_Worker::~Search_Worker() = default;

void Search_Worker::reset() {
    clear_statistics();
    age_ordering_tables(true);  // history, killers and mate killers cleared
    std::memset(static_cast<void*>(current_line), 0, sizeof current_line);
    path_length = 0;
    root_best = NULL_MOVE;
    root_best_score = 0;
}

void Search_Worker::clear_statistics() {
    static_cast<Search_Counters&>(*this) = Search_Counters();
    nodes = qnodes = 0;
    tbhits = 0;
    next_check = is_main ? engine.check_interval : HELPER_CHECK_INTERVAL;
    searched_nodes = searched_qnodes = 0;
    publish_nodes();
}

void Search_Worker::gather_statistics(Search_Statistics& s) const {
    static_cast<Search_Counters&>(s) = *this;
    s.ph_hits = pawns.hits;
    s.ph_misses = pawns.misses;
    s.ph_stores = pawns.stores;
    s.ph_collisions = pawns.collisions;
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
        const Thread_Pool& pool = *engine.pool;
        if (budget > 0 && pool.nodes() + pool.qnodes() >= budget - budget / uint64_t(engine.threads())) throw 1;
        return;
    }
    const uint64_t interval = engine.check_interval;
    next_check = (nodes + qnodes) / interval * interval + interval;
    engine.check_interrupt();
}

int Search_Worker::extension(const Board& b, const Move& m, int ply) {
    const int e =
        extension_of(m, b.in_check(b.to_move), ply > 0 ? current_line[ply - 1] : NULL_MOVE, pawn_to_seventh(m));
    ext += e;
    return e;
}
