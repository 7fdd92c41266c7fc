// What the suites build positions and moves from: the tables built once, boards from FEN text,
// moves found by their coordinate text, and the standard positions several suites test on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"

// The standard position for move-path counts: every kind of move from the first ply on.
inline constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

inline void ensure_tables() {
    static bool done = (init_tables(), true);
    (void)done;
}

inline Board board_from(const std::string& fen) {
    ensure_tables();
    return Board::from_fen(fen, false);
}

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

inline std::string coord_text(const Move& m) {
    std::string s;
    s += char('a' + m.from % 8);
    s += char('1' + m.from / 8);
    s += char('a' + m.to % 8);
    s += char('1' + m.to / 8);
    if (m.get_promote() != NULL_KIND) s += char(to_char(m.get_promote()) - 'A' + 'a');
    return s;
}

inline std::vector<Move> legal_moves(const Board& b) {
    Move_Vector all;
    b.gen_all(all);
    std::vector<Move> out;
    for (int i = 0; i < all.count; i++) {
        Board c = b;
        if (c.apply(all.moves[i])) out.push_back(all.moves[i]);
    }
    return out;
}

inline bool is_legal(const Board& b, const Move& m) {
    for (const Move& legal : legal_moves(b))
        if (legal == m) return true;
    return false;
}
