// The soak's referee: a small program on the engine's own board code (the code perft checks)
// that answers, one request per line on standard input:
//   legal <fen>          -> "moves <coord>|<san> ..." (the legal moves) or "nokings"
//   check <fen>|<move>   -> "ok <fen after the move>", "illegal", "over" or "nokings"
//   after <fen>|<move>   -> "ok <fen after the move>" or "illegal", finished or not (a UCI
//                           front end may ask for a move in any position with one)
//   uci <fen>            -> as legal, or "refused <why>" for what a UCI position refuses: a FEN
//                           out of form, or a position that cannot arise in a game
// "over" means the position is finished (no legal move, or the fifty-move count reached),
// so no move may be played in it at all.
#include <iostream>
#include <string>

#include "board/board.h"
#include "notation/notation.h"

namespace {

bool legal(const Board& b, const Move& m) {
    Board copy = b;
    return copy.apply(m);
}

std::string list(const Board& b) {
    Move_Vector moves;
    b.gen_all(moves);
    std::string out = "moves";
    for (int i = 0; i < moves.count; i++)
        if (legal(b, moves.moves[i])) out += " " + b.to_calg(moves.moves[i]) + "|" + b.to_san(moves.moves[i]);
    return out;
}

std::string play(const Board& b, const std::string& text) {
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board copy = b;
        if (b.to_calg(moves.moves[i]) == text && copy.apply(moves.moves[i])) return "ok " + copy.to_fen();
    }
    return "illegal";
}

std::string check(const Board& b, const std::string& text) {
    if (b.half_move_clock == 100 || b.count_legal_moves() == 0) return "over";
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board copy = b;
        if (b.to_calg(moves.moves[i]) == text && copy.apply(moves.moves[i])) return "ok " + copy.to_fen();
    }
    return "illegal";
}

}  // namespace

int main() {
    init_tables();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string reply;
        try {
            if (line.rfind("legal ", 0) == 0) {
                Board b = Board::from_fen(line.substr(6), false);
                reply = b.has_both_kings() ? list(b) : "nokings";
            } else if (line.rfind("uci ", 0) == 0) {
                string_vector fields = tokenize(line.substr(4));
                std::string why = fen_form_fault(fields);
                Board b;
                if (why.empty()) {
                    b = Board::from_fen(fields, false);
                    why = position_fault(b);
                }
                reply = why.empty() ? list(b) : "refused " + why;
            } else if (line.rfind("check ", 0) == 0) {
                size_t bar = line.find('|');
                Board b = Board::from_fen(line.substr(6, bar - 6), false);
                reply = b.has_both_kings() ? check(b, bar == std::string::npos ? "" : line.substr(bar + 1)) : "nokings";
            } else if (line.rfind("after ", 0) == 0) {
                size_t bar = line.find('|');
                Board b = Board::from_fen(line.substr(6, bar - 6), false);
                reply = b.has_both_kings() ? play(b, bar == std::string::npos ? "" : line.substr(bar + 1)) : "nokings";
            } else {
                reply = "unknown request";
            }
        } catch (const std::string& e) {
            reply = "badfen " + e;
        }
        std::cout << reply << std::endl;
    }
}
