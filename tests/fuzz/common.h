// What the fuzz targets share: one-time start-up, the positions the move readers are tried
// against and a full consistency check of a board; the legal-move oracle (legal_moves,
// is_legal) and the FEN reader come from common/boards.h, as in the test suites.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/boards.h"

namespace fuzz {

// Builds the tables once and sends standard output to /dev/null: the engine's replies are
// noise here, and libFuzzer reports on standard error.
void start_up();

// Positions with castling, en passant, promotions, checks, pins and mates in reach.
const std::vector<std::string>& positions();

// Castling is read from text without consulting the move list (rights are not looked at),
// so a castle the generator would not offer can still be a move the board applies.
bool is_castle(const Move& m);

// Aborts with a message unless every incrementally kept field of b agrees with a scan of
// its pieces.
void check_board(const Board& b, const char* where);

[[noreturn]] void fail(const std::string& what);

// Splits a fuzz input into lines at '\n', at most max_lines of them.
std::vector<std::string> lines(const uint8_t* data, size_t size, size_t max_lines);

}  // namespace fuzz
