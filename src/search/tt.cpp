// The transposition table: one entry per slot, always replaced except by a result without a
// move, mate scores (and the tables' wins) kept relative to the node.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "search/worker.h"

namespace {

// The tables' wins count their distance from the root as mates do. No score of a search
// without tables lies in their range, so such a search reads and writes as it always has.
bool relative_to_node(Score s) {
    const Score a = s < 0 ? -s : s;
    return a > MATE_THRESHOLD || (a > TB_WIN_THRESHOLD && a <= TB_WIN);
}

}  // namespace

Score tt_score_to_table(Score s, int ply) {
    if (!relative_to_node(s)) return s;
    return s > 0 ? s + ply : s - ply;
}

Score tt_score_from_table(Score t, int ply) {
    if (!relative_to_node(t)) return t;
    return t > 0 ? t - ply : t + ply;
}

namespace {

// Relaxed, whole-word access: no order is needed between the words, since the check word
// catches a mix of writes, but no word may be half one write and half another.
uint64_t load_word(const uint64_t& w) {
    return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(w)).load(std::memory_order_relaxed);
}
void store_word(uint64_t& w, uint64_t v) { std::atomic_ref<uint64_t>(w).store(v, std::memory_order_relaxed); }

// The data word enters the key multiplied by an odd constant, so that any change in it
// changes the key read back.
uint64_t digest(uint64_t data) { return data * 0x9E3779B97F4A7C15ull; }

// The data word's fields, from its low bits: the move (its 28 bits of content, the Chess960
// castle's mark among them), the type, the depth, and the score in the 26 bits left, which
// hold every score a search can reach: mates within 20,256, bounds within 30,000, and no
// evaluation near 2^25.
constexpr uint32_t MOVE_BITS = 0x0FFFFFFF;
constexpr int TYPE_SHIFT = 28, DEPTH_SHIFT = 30, SCORE_SHIFT = 38;
constexpr Score SCORE_LIMIT = Score(1) << 25;

}  // namespace

TT_Entry tt_load(const TT_Slot& slot) {
    const uint64_t check = load_word(slot.check), data = load_word(slot.data);
    TT_Entry e;
    e.key = check ^ digest(data);
    const uint32_t move = uint32_t(data) & MOVE_BITS;
    std::memcpy(&e.move, &move, sizeof move);
    e.type = uint8_t((data >> TYPE_SHIFT) & 3);
    e.depth = int8_t(uint8_t(data >> DEPTH_SHIFT));
    e.score = Score(int64_t(data) >> SCORE_SHIFT);  // arithmetic: the sign comes back
    return e;
}

void tt_save(TT_Slot& slot, const TT_Entry& e) {
    assert(e.score > -SCORE_LIMIT && e.score < SCORE_LIMIT && e.type <= TT_EXACT);
    uint32_t move;
    std::memcpy(&move, &e.move, sizeof move);
    const uint64_t data = uint64_t(move & MOVE_BITS) | uint64_t(e.type & 3) << TYPE_SHIFT |
                          uint64_t(uint8_t(e.depth)) << DEPTH_SHIFT | uint64_t(int64_t(e.score)) << SCORE_SHIFT;
    store_word(slot.data, data);
    store_word(slot.check, e.key ^ digest(data));
}

bool Search_Worker::tt_probe(const Board& b, TT_Entry& e) {
    e = tt_load(tt_slot(b));
    if (e.key == b.hash && e.type != TT_EMPTY) {
        tt_hits++;
        return true;
    }
    tt_misses++;
    return false;
}

Move Search_Worker::tt_best_move(const Board& b) {
    TT_Entry e;
    return tt_probe(b, e) ? e.move : NULL_MOVE;
}

void Search_Worker::tt_update(const Board& b, int32 depth, int32 ply, const Move_Vector& pv, Score score, int32 alpha,
                              int32 beta) {
    assert(alpha <= beta);
    TT_Slot& slot = tt_slot(b);
    const hash_t held = tt_load(slot).key;
    if (pv.count == 0 && held != 0) return;
    uint8_t type = score >= beta ? TT_LOWER : score <= alpha ? TT_UPPER : TT_EXACT;
    tt_writes++;
    if (held != 0 && held != b.hash) tt_collisions++;
    // The low 8 bits of the depth: depths past 127 wrap and are never used again.
    tt_save(slot, {b.hash, pv.count ? pv[0] : NULL_MOVE, tt_score_to_table(score, ply), int8_t(depth), type});
}

void Search_Worker::tt_store_root(const Board& b, int depth, const Move& m, Score score) {
    TT_Slot& slot = tt_slot(b);
    const hash_t held = tt_load(slot).key;
    tt_writes++;
    if (held != 0 && held != b.hash) tt_collisions++;
    tt_save(slot, {b.hash, m, score, int8_t(depth), TT_EXACT});
}

void Search_Worker::tt_store_verdict(const Board& b, int ply, Score score, uint8_t type) {
    TT_Slot& slot = tt_slot(b);
    const hash_t held = tt_load(slot).key;
    tt_writes++;
    if (held != 0 && held != b.hash) tt_collisions++;
    tt_save(slot, {b.hash, NULL_MOVE, tt_score_to_table(score, ply), int8_t(MAX_SEARCH_PLY - 1), type});
}

// The slots come from the system as zero pages, untouched until the engine first clears them,
// so that the advice reaches them before their first touch.
Transposition_Table::Transposition_Table()
    : slot_array(static_cast<TT_Slot*>(std::calloc(DEFAULT_TT_SLOTS, sizeof(TT_Slot)))), slot_count(DEFAULT_TT_SLOTS) {
    if (!slot_array) throw std::bad_alloc();
    advise_large_pages(slot_array, slot_count * sizeof(TT_Slot));
}

Transposition_Table::~Transposition_Table() { std::free(slot_array); }

bool Transposition_Table::resize(uint64_t slots) {
    assert(slots > 0 && (slots & (slots - 1)) == 0);
    // Zeroed only after the advice, so that its first touch already gets large pages.
    TT_Slot* fresh = static_cast<TT_Slot*>(std::malloc(slots * sizeof(TT_Slot)));
    if (!fresh) return false;
    advise_large_pages(fresh, slots * sizeof(TT_Slot));
    std::memset(static_cast<void*>(fresh), 0, slots * sizeof(TT_Slot));
    std::free(slot_array);
    slot_array = fresh;
    slot_count = slots;
    return true;
}

void Transposition_Table::clear() { std::memset(static_cast<void*>(slot_array), 0, slot_count * sizeof(TT_Slot)); }

int Transposition_Table::hashfull() const {
    const uint64_t sample = std::min<uint64_t>(1000, slot_count);
    uint64_t used = 0;
    for (uint64_t i = 0; i < sample; i++) used += tt_load(slot_array[i]).type != TT_EMPTY;
    return int(used * 1000 / sample);
}

uint64_t tt_slots_for_megabytes(uint64_t mb) {
    uint64_t slots = 1;
    while (slots * 2 * TT_SLOT_BUDGET <= mb << 20) slots *= 2;
    return slots;
}
