// The transposition table: one slot per position key's low bits, shared by every search thread.
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/board.h"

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
    uint64_t data;   // the move's 28 bits, type (2), depth (8), score (26, signed)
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

// Sizes in megabytes, as the Hash option and --hash give them.
inline constexpr int MIN_HASH_MB = 1;
inline constexpr int MAX_HASH_MB = 2048;
// The slots of a new table: 1,048,576, which is 24 MB as sizes are reckoned.
inline constexpr uint64_t DEFAULT_TT_SLOTS = uint64_t(1) << 20;
inline constexpr int DEFAULT_HASH_MB = int(DEFAULT_TT_SLOTS * TT_SLOT_BUDGET >> 20);
// The table's slots for a size in megabytes (1 to MAX_HASH_MB): the largest power of two
// of slots that fits at TT_SLOT_BUDGET bytes a slot.
uint64_t tt_slots_for_megabytes(uint64_t mb);

// The table owns its slots: a power of two of them, so that a key's slot is a mask of its low
// bits. The workers search a view of the slots (TT_Slot* and size), taken anew after a resize.
class Transposition_Table {
  public:
    Transposition_Table();  // DEFAULT_TT_SLOTS, all empty
    ~Transposition_Table();
    Transposition_Table(const Transposition_Table&) = delete;
    Transposition_Table& operator=(const Transposition_Table&) = delete;

    // A new, empty table of `slots` slots (a power of two); false, and the old table kept,
    // when the memory is not there.
    bool resize(uint64_t slots);
    void clear();

    TT_Slot* slots() const { return slot_array; }
    uint64_t size() const { return slot_count; }
    TT_Slot& slot(const Board& b) const { return slot_array[b.hash & (slot_count - 1)]; }
    // What b's slot holds, whoever wrote it, and a write of it (for tests and tools).
    TT_Entry entry(const Board& b) const { return tt_load(slot(b)); }
    void write(const Board& b, const TT_Entry& e) const { tt_save(slot(b), e); }
    // Permill of the table in use, from its first thousand slots: a slot is a hash's low bits,
    // so they are as good a sample as any.
    int hashfull() const;

  private:
    TT_Slot* slot_array = nullptr;
    uint64_t slot_count = 0;
};
