// The transposition table: one entry per slot, always replaced except by a result without a
// move, mate scores kept relative to the node.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "search/search.h"

Score tt_score_to_table(Score s, int ply) {
    if (s > MATE_THRESHOLD) return s + ply;
    if (s < -MATE_THRESHOLD) return s - ply;
    return s;
}

Score tt_score_from_table(Score t, int ply) {
    if (t > MATE_THRESHOLD) return t - ply;
    if (t < -MATE_THRESHOLD) return t + ply;
    return t;
}

const TT_Entry* Search_Worker::tt_probe(const Board& b) {
    const TT_Entry& e = tt_slot(b);
    if (e.key == b.hash && e.type != TT_EMPTY) {
        tt_hits++;
        return &e;
    }
    tt_misses++;
    return nullptr;
}

Move Search_Worker::tt_best_move(const Board& b) {
    const TT_Entry* e = tt_probe(b);
    return e ? e->move : NULL_MOVE;
}

void Search_Worker::tt_update(const Board& b, int32 depth, int32 ply, const Move_Vector& pv,
                              Score score, int32 alpha, int32 beta) {
    assert(alpha <= beta);
    TT_Entry& e = tt_slot(b);
    if (pv.count == 0 && e.key != 0) return;
    uint8_t type = score >= beta ? TT_LOWER : score <= alpha ? TT_UPPER : TT_EXACT;
    tt_writes++;
    if (e.key != 0 && e.key != b.hash) tt_collisions++;
    e.key = b.hash;
    e.move = pv.count ? pv[0] : NULL_MOVE;
    e.score = tt_score_to_table(score, ply);
    e.depth = int8_t(depth);  // the low 8 bits: depths past 127 wrap and are never used again
    e.type = type;
}

void Search_Worker::tt_store_root(const Board& b, int depth, const Move& m, Score score) {
    TT_Entry& e = tt_slot(b);
    tt_writes++;
    if (e.key != 0 && e.key != b.hash) tt_collisions++;
    e.key = b.hash;
    e.move = m;
    e.score = score;
    e.depth = int8_t(depth);
    e.type = TT_EXACT;
}

bool Search_Engine::tt_resize(uint64_t slots) {
    assert(slots > 0 && (slots & (slots - 1)) == 0);
    // Zeroed only after the advice, so that its first touch already gets large pages.
    TT_Entry* fresh = new (std::nothrow) TT_Entry[slots];
    if (!fresh) return false;
    advise_large_pages(fresh, slots * sizeof(TT_Entry));
    std::memset(static_cast<void*>(fresh), 0, slots * sizeof(TT_Entry));
    delete[] tt;
    tt = fresh;
    tt_size = slots;
    main_worker.bind_table(tt, tt_size);  // the workers search the new slots from now on
    return true;
}

void Search_Engine::tt_clear() { std::memset(static_cast<void*>(tt), 0, tt_size * sizeof(TT_Entry)); }
