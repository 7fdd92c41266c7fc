// What the fuzz targets share: one-time start-up, the positions the move readers are tried
// against, the legal-move oracle and a full consistency check of a board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace fuzz {

// Builds the tables once and sends standard output to /dev/null: the engine's replies are
// noise here, and libFuzzer reports on standard error.
void start_up();

// Positions with castling, en passant, promotions, checks, pins and mates in reach.
const std::vector<std::string>& positions();

// The legal moves of the side to move: generated, then kept when they apply to a copy.
std::vector<Move> legal_moves(const Board& b);

// Whether m (same from, to and promotion) is one of the legal moves.
bool is_legal(const Board& b, const Move& m);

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
