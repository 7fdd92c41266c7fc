// What the suites build positions and moves from: the boards of common/boards.h, and moves
// found by their coordinate text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/boards.h"

// The pseudo-legal move of b written as "e2e4" or "b7b8q"; a failure of the test when b has none.
inline Move find_move(const Board& b, const std::string& text) {
    auto square = [](const std::string& s, size_t at) { return Coord((s[at + 1] - '1') * 8 + (s[at] - 'a')); };
    Coord from = square(text, 0), to = square(text, 2);
    Kind promote = NULL_KIND;
    if (text.size() > 4) promote = to_kind(text[4]);
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++)
        if (moves[i].from == from && moves[i].to == to && moves[i].get_promote() == promote) return moves[i];
    ADD_FAILURE() << "no move " << text << " in " << b.to_fen();
    return NULL_MOVE;
}
