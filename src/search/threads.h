// The helper threads of a parallel search (threads.cpp): a pool of workers, each on a thread of
// its own, parked between searches.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/worker.h"

// A helper's pawn cache: 65,536 slots (1 MB). Its searches meet few pawn structures, and
// many helpers must fit beside the table.
inline constexpr uint64_t HELPER_PAWN_SLOTS = 65536;

// A helper worker and the thread it searches on.
struct Search_Helper {
    Search_Helper(Search_Engine& engine, int index);
    Search_Worker worker;
    const int index;  // from 1; the main worker is 0
    std::thread thread;
};

class Thread_Pool {
  public:
    explicit Thread_Pool(Search_Engine& engine) : engine(engine) {}
    ~Thread_Pool() { resize(0); }
    Thread_Pool(const Thread_Pool&) = delete;
    Thread_Pool& operator=(const Thread_Pool&) = delete;

    // `count` helpers, started anew, searching `tt`; only between searches.
    void resize(int count);
    int size() const { return int(helpers.size()); }
    // The table's new slots, for every helper's view of it.
    void bind_table(TT_Slot* slots, uint64_t size);
    void reset();

    // The helpers' side of a search: start them on the root, then stop them and wait until
    // every one has unwound its search.
    void start(const Board& b, int depth, bool clear_tables);
    void finish();
    // Before a search, helped or not: its counts start from nothing.
    void clear_counts();
    // The nodes (full-width, quiescence) the helpers have searched in this search so far.
    uint64_t nodes() const;
    uint64_t qnodes() const;
    uint64_t tbhits() const;
    // The helper whose completed iteration outranks the main thread's (deeper, and better
    // when the main thread has a move), the deepest and best of them; nullptr when none does.
    const Search_Worker* outranking(int completed_depth, bool has_move, Score score) const;

  private:
    friend struct Engine_Access;  // the test suites' view of the internals

    void loop(Search_Helper& h);

    Search_Engine& engine;
    std::vector<std::unique_ptr<Search_Helper>> helpers;
    std::mutex mutex;
    std::condition_variable wake;  // a new search, or the end of the threads
    std::condition_variable idle;  // the last helper finished its search
    uint64_t generation = 0;       // counts the searches handed to the helpers
    int busy = 0;
    bool quit = false;
    // The search handed over, read by the helpers once woken.
    Board job_board;
    int job_depth = 0;
    bool job_clear = false;
};
