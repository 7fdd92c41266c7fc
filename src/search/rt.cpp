// The repetition table: how often each position occurred in the game, and in the game and on
// a worker's search path together.
#include <cassert>

#include "search/worker.h"

void Search_Engine::rt_push(const Board& b) {
    // A long game may pass a thousand distinct positions; the map simply grows then.
    ++rt[b.hash];
}

void Search_Engine::rt_pop(const Board& b) {
    auto it = rt.find(b.hash);
    assert(it != rt.end());
    if (--it->second == 0) rt.erase(it);
}

int Search_Engine::rt_count(const Board& b) const {
    auto it = rt.find(b.hash);
    return it == rt.end() ? 0 : it->second;
}

int Search_Worker::rt_count(const Board& b) const {
    int n = engine.rt_count(b);
    for (int i = 0; i < path_length; i++) n += path[i] == b.hash;
    return n;
}

bool Search_Engine::is_triple_rep(const Board& b) const {
    // Play may go on past a threefold repetition (in force mode, say); the position stays
    // a repeated one however often it returns.
    return rt_count(b) >= 3;
}
