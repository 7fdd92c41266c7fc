// position startpos|fen <fen> [moves <move> ...], and a new game.
#include "notation/notation.h"
#include "session/session.h"
#include "uci/internal.h"

Move read_move(const Board& b, const std::string& word) {
    std::string text = lower(word);
    if (text.size() != 4 && text.size() != 5) return NULL_MOVE;
    Move m = b.from_calg(text);
    if (m != NULL_MOVE) m = find_legal_move(b, m);
    if (m == NULL_MOVE || b.to_calg(m) != text) return NULL_MOVE;
    return m;
}

// Taken whole or not at all, so a bad FEN, a position that cannot arise in a game or a bad
// move leaves the last good position (and its repetition counts) as they were.
void set_position(const Words& w, size_t at) {
    size_t i = at + 1;
    Board b;
    if (i < w.size() && w[i] == "startpos") {
        b = Board::start_position(settings.chess960);
        i++;
    } else if (i < w.size() && w[i] == "fen") {
        string_vector fields;
        for (i++; i < w.size() && w[i] != "moves"; i++) fields.push_back(w[i]);
        std::string why = fen_form_fault(fields, settings.chess960);
        if (why.empty()) {
            try {
                b = Board::from_fen(fields, false, settings.chess960);
            } catch (const std::string& error) {
                // the reader's messages open with the words this line already has
                why = error.rfind("Bad FEN: ", 0) == 0 ? error.substr(9) : error;
            }
        }
        if (!why.empty()) {
            info_string("position refused, bad FEN: " + why);
            return;
        }
        why = position_fault(b);
        if (!why.empty()) {
            info_string("position refused, impossible position: " + why);
            return;
        }
    } else {
        info_string("position refused: startpos or fen expected");
        return;
    }
    if (i < w.size() && w[i] != "moves") {
        info_string("position refused: moves expected, not " + w[i]);
        return;
    }
    const Board start = b;
    std::vector<Move> moves;
    for (i++; i < w.size(); i++) {
        Move m = read_move(b, w[i]);
        if (m == NULL_MOVE) {
            info_string("position refused, illegal move: " + w[i]);
            return;
        }
        b.apply(m);
        moves.push_back(m);
    }
    // The positions after each move count toward repetitions, as a user's moves do.
    Session::engine->rt_clear();
    Session::set_position(start);
    for (const Move& m : moves) Session::play_move(m);
    Session::pv.clear();
    if (settings.debug) info_string("position " + Session::board.to_fen());
}

void new_game() {
    Session::set_position(Board::start_position(settings.chess960));
    Session::pv.clear();
    Session::engine->reset();
}
