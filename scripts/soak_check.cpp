// The soak's referee: a small program on the engine's own board code (the code perft checks)
// that answers, one request per line on standard input:
//   legal <fen>          -> "moves <coord>|<san> ..." (the legal moves) or "nokings"
//   check <fen>|<move>   -> "ok <fen after the move>", "illegal", "over" or "nokings"
//   after <fen>|<move>   -> "ok <fen after the move>" or "illegal", finished or not (a UCI
//                           front end may ask for a move in any position with one)
//   uci <fen>            -> as legal, or "refused <why>" for what a UCI position refuses: a FEN
//                           out of form, or a position that cannot arise in a game
//   rules 960|standard   -> "ok": the FENs and moves of the requests that follow are read and
//                           written under Chess960 rules, or standard ones (the default)
// "over" means the position is finished (no legal move, or the fifty-move count reached),
// so no move may be played in it at all.
#include <iostream>
#include <string>

#include "board/board.h"
#include "notation/notation.h"

namespace {

bool chess960 = false;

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
            if (line.rfind("rules ", 0) == 0) {
                chess960 = line.substr(6) == "960";
                reply = "ok";
            } else if (line.rfind("legal ", 0) == 0) {
                Board b = Board::from_fen(line.substr(6), false, chess960);
                reply = b.has_both_kings() ? list(b) : "nokings";
            } else if (line.rfind("uci ", 0) == 0) {
                string_vector fields = tokenize(line.substr(4));
                std::string why = fen_form_fault(fields, chess960);
                Board b;
                if (why.empty()) {
                    try {
                        b = Board::from_fen(fields, false, chess960);
                        why = position_fault(b);
                    } catch (const std::string& e) {
                        why = e.substr(e.rfind("Bad FEN: ", 0) == 0 ? 9 : 0);
                    }
                }
                reply = why.empty() ? list(b) : "refused " + why;
            } else if (line.rfind("check ", 0) == 0) {
                size_t bar = line.find('|');
                Board b = Board::from_fen(line.substr(6, bar - 6), false, chess960);
                reply = b.has_both_kings() ? check(b, bar == std::string::npos ? "" : line.substr(bar + 1)) : "nokings";
            } else if (line.rfind("after ", 0) == 0) {
                size_t bar = line.find('|');
                Board b = Board::from_fen(line.substr(6, bar - 6), false, chess960);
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
