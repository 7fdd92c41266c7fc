// The helper threads of a parallel search: every thread searches the same root with the same
// iterative deepening, and they share what they learn through the transposition table alone.
// The helpers are parked between searches; the main thread hands them each search, raises the
// stop flag when its own search ends and waits until they have all unwound theirs.
#include <algorithm>
#include <cassert>

#include "eval/eval.h"
#include "search/threads.h"

namespace {

// Every other helper searches every other depth from the second on, half of them the odd
// depths and half the even ones, so that some thread is always a depth ahead of the main
// thread and its results wait in the table when the main thread gets there.
bool skips_depth(int index, int depth) { return index % 2 == 1 && depth > 1 && (depth + index / 2) % 2 == 1; }

}  // namespace

Search_Helper::Search_Helper(Search_Engine& engine, int i) : worker(engine, HELPER_PAWN_SLOTS), index(i) {}

void Thread_Pool::resize(int count) {
    if (count == size()) return;
    // The threads are all parked: no search runs while a setting changes.
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    wake.notify_all();
    for (auto& h : helpers) h->thread.join();
    helpers.clear();
    quit = false;
    for (int i = 1; i <= count; i++) {
        helpers.push_back(std::make_unique<Search_Helper>(engine, i));
        Search_Helper& h = *helpers.back();
        h.thread = std::thread([this, &h] { loop(h); });
    }
}

void Thread_Pool::bind_table(TT_Slot* slots, uint64_t size) {
    for (auto& h : helpers) h->worker.bind_table(slots, size);
}

void Thread_Pool::reset() {
    for (auto& h : helpers) h->worker.reset();
}

uint64_t Thread_Pool::nodes() const {
    uint64_t n = 0;
    for (const auto& h : helpers) n += h->worker.published_nodes.load(std::memory_order_relaxed);
    return n;
}

uint64_t Thread_Pool::qnodes() const {
    uint64_t n = 0;
    for (const auto& h : helpers) n += h->worker.published_qnodes.load(std::memory_order_relaxed);
    return n;
}

uint64_t Thread_Pool::tbhits() const {
    uint64_t n = 0;
    for (const auto& h : helpers) n += h->worker.published_tbhits.load(std::memory_order_relaxed);
    return n;
}

// Before the main thread first reads them, not when a helper gets round to its search; the
// helpers are parked, so nothing else writes the counts now.
void Thread_Pool::clear_counts() {
    for (auto& h : helpers) {
        h->worker.published_nodes.store(0, std::memory_order_relaxed);
        h->worker.published_qnodes.store(0, std::memory_order_relaxed);
        h->worker.published_tbhits.store(0, std::memory_order_relaxed);
    }
}

void Thread_Pool::start(const Board& b, int depth, bool clear_tables) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        job_board = b;
        job_depth = depth;
        job_clear = clear_tables;
        engine.stop.store(false);
        busy = int(helpers.size());
        generation++;
    }
    wake.notify_all();
}

void Thread_Pool::finish() {
    engine.stop.store(true);
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return busy == 0; });
}

const Search_Worker* Thread_Pool::outranking(int completed_depth, bool has_move, Score score) const {
    const Search_Worker* pick = nullptr;
    for (const auto& h : helpers) {
        const Search_Worker& hw = h->worker;
        if (hw.completed_pv.count == 0 || hw.completed_depth <= completed_depth) continue;
        if (has_move && hw.completed_score <= score) continue;
        if (!pick || hw.completed_depth > pick->completed_depth ||
            (hw.completed_depth == pick->completed_depth && hw.completed_score > pick->completed_score))
            pick = &hw;
    }
    return pick;
}

void Thread_Pool::loop(Search_Helper& h) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return quit || generation != seen; });
        if (quit) return;
        seen = generation;
        const Board b = job_board;
        const int depth = job_depth;
        const bool clear = job_clear;
        lock.unlock();
        h.worker.helper_search(b, depth, h.index, clear);
        lock.lock();
        if (--busy == 0) idle.notify_all();
    }
}

void Search_Worker::helper_search(const Board& b, int max_depth, int index, bool clear_tables) {
    age_ordering_tables(clear_tables);
    clear_statistics();
    start_search(engine.search_root_moves, engine.probe_men);
    completed_depth = 0;
    completed_score = 0;
    completed_pv.clear();
    root_best = NULL_MOVE;
    Score guess = 0;
    try {
        for (int d = 1; d <= max_depth && !engine.stop.load(std::memory_order_relaxed); d++) {
            if (skips_depth(index, d)) continue;
            searched_nodes += nodes;
            searched_qnodes += qnodes;
            nodes = qnodes = 0;
            next_check = HELPER_CHECK_INTERVAL;
            Move_Vector line;
            const Score s = search_root(b, d, line, guess);
            // Checked as the main thread checks its own: the table's moves may be torn.
            keep_legal(b, line);
            if (line.count > 0) {
                completed_depth = d;
                completed_score = s;
                completed_pv = line;
            }
            guess = s;
        }
    } catch (int) {
        // Stopped: the last completed iteration stands.
    }
    // The stop skips the pops of the frames it unwinds.
    path_length = 0;
    publish_nodes();
}
