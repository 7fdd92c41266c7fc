// Shared fixtures of the search tests: boards from FEN, moves from coordinate text, and a
// session stand-in that can switch pondering and the output form or stop a search.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/search.h"

// The initialiser of the static runs init_tables on the first call and is skipped on later ones,
// so each helper may call this freely.
inline void ensure_tables() {
    static bool done = (init_tables(), true);
    (void)done;
}

inline Board board_from(const std::string& fen) {
    ensure_tables();
    return Board::from_fen(fen, false);
}

// The pseudo-legal move of b written as "e2e4" or "b7b8q".
inline Move find_move(const Board& b, const std::string& text) {
    // Squares count from a1 = 0 along the ranks: "e4" gives 3 * 8 + 4 = 28.
    auto square = [](const std::string& s, size_t at) { return Coord((s[at + 1] - '1') * 8 + (s[at] - 'a')); };
    Coord from = square(text, 0), to = square(text, 2);
    // Without a fifth letter only a move that promotes to nothing matches, so "b7b8" does not find
    // a promotion.
    Kind promote = NULL_KIND;
    if (text.size() > 4) promote = to_kind(text[4]);
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++)
        if (moves[i].from == from && moves[i].to == to && moves[i].get_promote() == promote) return moves[i];
    // This marks the test failed but does not stop it; the caller goes on with NULL_MOVE.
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

// Generated moves may leave the own king attacked, so apply has the last word. It works on a copy,
// which leaves b as it was.
inline bool is_legal(const Board& b, const Move& m) {
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        if (moves[i] == m) {
            Board child = b;
            return child.apply(moves[i]);
        }
    }
    return false;
}

inline std::unique_ptr<Search_Engine> make_engine() {
    ensure_tables();
    return std::make_unique<Search_Engine>();
}

struct Test_Link : Session_Link {
    bool ponder_on = false;
    Output_Mode mode = OUTPUT_CONSOLE;
    int stop_after_checks = -1;  // throw on this many-th call; -1: only the deadline
    int checks = 0;

    bool ponder() const override { return ponder_on; }
    Output_Mode output_mode() const override { return mode; }
    // With stop_after_checks at 3 the third call throws, and 0 throws on the first just as 1 does.
    // The flag is set before the throw, so whoever catches it already sees the engine as
    // interrupted.
    void check_interrupt(Search_Engine& engine) override {
        checks++;
        if (stop_after_checks >= 0 && checks >= stop_after_checks) {
            engine.interrupted = true;
            throw 1;
        }
        engine.check_deadline();
    }
};

// A final newline adds no empty line, but blank lines inside the text are kept.
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
