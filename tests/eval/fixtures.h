// Shared set-up for the evaluation tests: positions from FEN text, with the tables built once,
// and a pawn cache slot emptied on request so a test sees a freshly computed pawn score.
#pragma once

#include <string>

#include "board/board.h"
#include "eval/eval.h"

inline Board position(const std::string& fen) {
    static bool ready = (init_tables(), true);
    (void)ready;
    return Board::from_fen(fen, false);
}

inline Pawn_Hash_Entry& slot_of(const Board& b) { return pawn_hash_table.entries[b.pawn_hash % Pawn_Hash_Table::size]; }

// The full evaluation with the pawn term computed afresh rather than served from an earlier
// position with the same pawns (the cache keys on pawns and side to move only).
inline Score fresh_score(const Board& b) {
    slot_of(b) = Pawn_Hash_Entry{};
    return Eval(b, -30000, 30000).score();
}
