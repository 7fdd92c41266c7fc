// Syzygy endgame tables: the only code that knows them. The tables belong to the process (the
// probing library keeps them in state of its own): loaded between searches, then read by every
// search thread. The build picks one form: fathom.cpp reads them through Debian's libfathom,
// none.cpp is the build without tables (Windows), where nothing is ever in them.
#pragma once

#include <string>

#include "board/board.h"

// Whether this build can read tables at all; without, the tablebase options do not exist.
bool tablebases_supported();

// What a load found, for the one line that tells the user.
struct Tablebase_Load {
    int wdl_files = 0, dtz_files = 0;  // files that passed the checks and are probed
    int damaged = 0;                   // files found but left out: they cannot be read whole
    int men = 0;                       // pieces of the largest table, kings included; 0: none
    std::string message;
};

// Loads the tables in the directories of `path` (joined by ':') in place of those loaded
// before; "" or "<empty>" unloads them. Never while a search runs: the searches read the
// tables without a lock.
Tablebase_Load load_tablebases(const std::string& path);
// The path of the tables loaded now; "" when none are.
const std::string& tablebase_path();
// Pieces of the largest loaded table, kings included; 0 without tables.
int tablebase_men();

// A verdict for the side to move, as the fifty-move rule bears on it: a cursed win is a win
// that the rule turns into a draw, a blessed loss its mirror.
enum Wdl : int8_t { WDL_LOSS = -2, WDL_BLESSED_LOSS = -1, WDL_DRAW = 0, WDL_CURSED_WIN = 1, WDL_WIN = 2 };

// Whether b can be looked up at all: no castling right, and no more pieces than `men`.
inline bool tablebase_candidate(const Board& b, int men) {
    return popcount(b.occupied) <= men && !b.white_can_castle_kingside && !b.white_can_castle_queenside &&
           !b.black_can_castle_kingside && !b.black_can_castle_queenside;
}

// The verdict of the win-draw-loss tables for b, whose last move was a capture or a pawn move
// (its half-move clock 0) and which is a candidate; false when the tables do not hold it.
// Safe on any thread at once.
bool probe_wdl(const Board& b, Wdl& verdict);

// The root's legal moves ranked by the tables: the distance-to-zeroing tables where they hold
// the position, else the win-draw-loss tables. A higher rank is a better move; moves of equal
// rank keep the same result. `repeated`: a position of the game has occurred twice since the
// last capture or pawn move, so only the fastest progress is safe. `rule50`: whether the
// fifty-move rule counts. Not safe beside another root ranking or a load: the main thread
// ranks once before its search starts.
struct Ranked_Move {
    Move move;
    int rank;
    Wdl verdict;  // for the side to move at the root, once this move is played
};
struct Tablebase_Root {
    int count = 0;
    Ranked_Move moves[256];
    bool by_dtz = false;
};
bool rank_root_moves(const Board& b, bool repeated, bool rule50, Tablebase_Root& out);
