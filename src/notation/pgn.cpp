// The reader of PGN game files: tags, movetext with comments, variations, move numbers and
// evaluation symbols, replayed move by move on the reader's board.
#include <iostream>
#include <string>

#include "notation/notation.h"

namespace {

// Replays one game record per read_game call: tags come first, since a FEN tag picks the starting
// position, then each move is resolved against the reader's board and applied before the next is
// read. The scanning steps peek by handing one character back, so end of file passes from level to
// level as a pushed-back character. Movetext errors are thrown as strings and end in read_game,
// which records in state how the next call goes on.
constexpr int NO_PUSHBACK = EOF - 1;

bool is_white_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Matches whole tokens only: a detached "!" is skipped, while "e4!" still goes to the SAN reader.
bool is_evaluation_symbol(const std::string& t) {
    static const char* const symbols[] = {"=", "!", "?", "+=", "=+", "+/-", "-/+", "+-", "-+"};
    for (const char* s : symbols)
        if (t == s) return true;
    return false;
}

// The SAN reader castles without looking at the rights; a game record must not, or it would
// hold a move that the position does not allow.
bool castle_allowed(const Board& b, const Move& m) {
    if (m.kind != KING) return true;
    // Squares count from a1 = 0 along the ranks, so 4 to 6 is e1 to g1 and 60 to 58 is e8 to c8; a
    // king step such as 4 to 5 falls through to true.
    if (b.to_move == WHITE && m.from == 4 && m.to == 6) return b.white_can_castle_kingside;
    if (b.to_move == WHITE && m.from == 4 && m.to == 2) return b.white_can_castle_queenside;
    if (b.to_move == BLACK && m.from == 60 && m.to == 62) return b.black_can_castle_kingside;
    if (b.to_move == BLACK && m.from == 60 && m.to == 58) return b.black_can_castle_queenside;
    return true;
}

}  // namespace

PGN_Reader::PGN_Reader() {}

PGN_Reader::~PGN_Reader() { close(); }

void PGN_Reader::open(const char* name) {
    close();
    pushed = NO_PUSHBACK;
    file = name ? std::fopen(name, "r") : nullptr;
    if (!file) {
        std::cerr << "Cannot open PGN file: " << (name ? name : "") << "\n";
        state = PGN_FAILED;
        return;
    }
    state = PGN_READY;
}

void PGN_Reader::close() {
    if (file) std::fclose(file);
    file = nullptr;
    pushed = NO_PUSHBACK;
}

// There is room for one character: a second unget before the next get would overwrite the first.
int PGN_Reader::get() {
    if (pushed != NO_PUSHBACK) {
        int c = pushed;
        pushed = NO_PUSHBACK;
        return c;
    }
    return std::getc(file);
}

// EOF may be pushed back too, so that a caller one level up still sees the end of the file.
void PGN_Reader::unget(int c) { pushed = c; }

// Brace comments count as white space and do not nest: the first "}" ends one.
void PGN_Reader::skip_space() {
    for (;;) {
        int c = get();
        if (c == '{') {
            do c = get();
            while (c != '}' && c != EOF);
            if (c == EOF) {
                unget(EOF);
                return;
            }
        } else if (!is_white_space(c)) {
            unget(c);
            return;
        }
    }
}

// Nested variations are counted: for "(a (b) c)" the depth runs 1, 2, 1, 0.
void PGN_Reader::skip_variation() {
    long depth = 0;
    for (;;) {
        int c = get();
        if (c == EOF) {
            unget(EOF);
            return;
        }
        if (c == '(') depth++;
        if (c == ')' && --depth == 0) return;
    }
}

std::string PGN_Reader::trim(const std::string& s) {
    static const char* const trim_set = " \n\t\r";
    size_t first = s.find_first_not_of(trim_set);
    if (first == std::string::npos) return s;
    size_t last = s.find_last_not_of(trim_set);
    return s.substr(first, last - first + 1);
}

void PGN_Reader::read_tags(PGN_Game& game) {
    for (;;) {
        skip_space();
        int c = get();
        if (c != '[') {
            unget(c);
            return;
        }

        std::string name;
        for (;;) {
            c = get();
            if (c == EOF) {
                unget(EOF);
                state = PGN_FAILED;
                return;
            }
            if (is_white_space(c)) {
                // The blank becomes the start of the value, where trim removes it: [Event "A B"]
                // gives the name Event and the stored value A B.
                unget(c);
                break;
            }
            name += char(c);
        }

        std::string value;
        for (;;) {
            c = get();
            if (c == EOF) break;
            if (c == ']') break;
            if (c == '"') {
                // Quoted text is taken as it stands, "]" included; there is no escape.
                while ((c = get()) != '"' && c != EOF) value += char(c);
                if (c == EOF) break;
                continue;
            }
            value += char(c);
        }
        // Both ways of meeting end of file in the value arrive here, before the store, so an
        // unfinished tag never enters the map.
        if (c == EOF) {
            unget(EOF);
            state = PGN_FAILED;
            return;
        }

        game.tags[trim(name)] = trim(value);
    }
}

void PGN_Reader::read_moves(PGN_Game& game) {
    auto fen = game.tags.find("FEN");
    if (fen != game.tags.end()) {
        board = Board::from_fen(fen->second, false);
        // Moves are looked up and applied on this board, which needs both kings for its
        // check tests.
        if (!board.has_both_kings()) throw std::string("Bad FEN tag: ") + fen->second;
    } else {
        board = Board::start_position();
    }

    std::string result;
    for (;;) {
        skip_space();
        int c = get();
        if (c == EOF) {
            unget(EOF);
            return;
        }
        if (c == '(') {
            // skip_variation must count this parenthesis itself; otherwise the matching ")" would
            // take the depth to -1 and the skip would run on.
            unget(c);
            skip_variation();
            continue;
        }
        if (c == '*') {
            result += char(c);
            break;
        }
        if (is_digit(c)) {
            // One digit cannot tell a result from a move number, so the next character decides:
            // "1-0" and "1/2-1/2" are results, "12." is not.
            int d = get();
            if (d == '/' || d == '-') {
                result += char(c);
                result += char(d);
                while ((c = get()) != EOF && !is_white_space(c)) result += char(c);
                unget(c);
                break;
            }
            // A move number such as 12. or 12...
            unget(d);
            while ((c = get()) != EOF && (is_digit(c) || c == '.')) {
            }
            unget(c);
            continue;
        }

        std::string token(1, char(c));
        while ((c = get()) != EOF && !is_white_space(c)) token += char(c);
        unget(c);
        if (token.empty() || is_evaluation_symbol(token)) continue;

        Move m = board.from_san(token);
        // The rights are tested before apply changes the board. A refused move throws before
        // push_back, so game.moves holds only moves that were applied.
        if (!castle_allowed(board, m) || !board.apply(m)) throw std::string("Got bad move: ") + token;
        game.moves.push_back(m);
    }

    if (result == "1-0")
        game.result = WHITE;
    else if (result == "0-1")
        game.result = BLACK;
    else if (result == "1/2-1/2")
        game.result = NULL_COLOR;
    else
        throw std::string("Bad result string: ") + result;
}

PGN_Game PGN_Reader::read_game() {
    PGN_Game game;
    // A reader without a file (never opened, failed to open, or closed) has nothing to read.
    if (!file) {
        state = PGN_END;
        return game;
    }

    if (state == PGN_RESYNC) {
        int c;
        while ((c = get()) != EOF && c != '[') {
        }
        // The "[" goes back so that read_tags finds it.
        unget(c);
        state = c == EOF ? PGN_END : PGN_READY;
    }

    skip_space();
    int c = get();
    unget(c);
    if (c == EOF) {
        state = PGN_END;
        return game;
    }

    read_tags(game);

    skip_space();
    c = get();
    unget(c);
    // Tags without movetext come back with PGN_FAILED, not PGN_END, so a caller's loop still sees
    // them; the next call meets end of file above and reports PGN_END.
    if (c == EOF) {
        state = PGN_FAILED;
        return game;
    }

    try {
        read_moves(game);
    } catch (const std::string& message) {
        std::cerr << "Parse error reading PGN:" << message << "\n";
        // The game was filled by reference, so the moves before the error are still returned.
        state = PGN_RESYNC;
    }
    return game;
}
