// Shared set-up for the evaluation tests: a pawn cache slot emptied on request, so that a test
// sees a freshly computed pawn score.
#pragma once

#include "board/board.h"
#include "common/positions.h"
#include "eval/eval.h"

inline Pawn_Hash_Entry& slot_of(const Board& b) { return pawn_hash_table.entries[b.pawn_hash % Pawn_Hash_Table::size]; }

// The full evaluation with the pawn term computed afresh rather than served from an earlier
// position with the same pawns (the cache keys on pawns and side to move only).
inline Score fresh_score(const Board& b) {
    slot_of(b) = Pawn_Hash_Entry{};
    return Eval(b, -30000, 30000).score();
}
