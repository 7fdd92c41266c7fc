// FEN in and out, and the display text of a position.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>

#include "notation/notation.h"

namespace {

// A counter field: its decimal value when every character is a digit, else 0. Values past
// the 16-bit counters stop at 65535.
uint16_t read_counter(const std::string& field) {
    unsigned long v = 0;
    for (char c : field) {
        if (!isdigit((unsigned char)c)) return 0;
        v = v * 10 + atoi(c);
        if (v > 65535) v = 65535;
    }
    return uint16_t(v);
}

std::string castling_field(const Board& b) {
    std::string s;
    if (b.white_can_castle_kingside) s += 'K';
    if (b.white_can_castle_queenside) s += 'Q';
    if (b.black_can_castle_kingside) s += 'k';
    if (b.black_can_castle_queenside) s += 'q';
    return s.empty() ? "-" : s;
}

char piece_letter(const Board& b, Coord s) {
    Kind k = b.get_kind(s);
    if (k == NULL_KIND) return 0;
    char c = to_char(k);
    return b.white & masks_0[s] ? c : char(tolower(c));
}

// The fields after the placement: side, castling, en passant and the two counters.
std::string state_fields(const Board& b) {
    return std::string(b.to_move == WHITE ? "w" : "b") + " " + castling_field(b) + " " +
           (b.en_passant ? coord_to_string(b.en_passant) : "-") + " " + std::to_string(b.half_move_clock) + " " +
           std::to_string(b.full_move_number);
}

bool is_counter(const std::string& field) {
    return !field.empty() && field.size() <= 9 && field.find_first_not_of("0123456789") == std::string::npos;
}

// Eight ranks of eight squares, each a piece letter or a run of empty squares.
bool is_placement(const std::string& field) {
    int ranks = 1, squares = 0;
    for (char c : field) {
        if (c == '/') {
            if (squares != 8) return false;
            ranks++;
            squares = 0;
        } else if (c >= '1' && c <= '8') {
            squares += c - '0';
        } else {
            squares++;
        }
    }
    return ranks == 8 && squares == 8;
}

}  // namespace

std::string fen_form_fault(string_vector& f) {
    if (f.size() < 4) return "a FEN has placement, side to move, castling and en-passant fields";
    if (f.size() > 6) return "more than six fields";
    for (char c : f[0])
        if (c != '/' && !(c >= '1' && c <= '8') && !std::strchr("pnbrqkPNBRQK", c))
            return std::string("placement holds '") + c + "'";
    if (!is_placement(f[0])) return "placement is not eight ranks of eight squares";
    if (f[1] != "w" && f[1] != "b") return "side to move is " + f[1] + ", not w or b";
    const std::string& castling = f[2];
    bool repeated = false;
    for (char c : castling) repeated = repeated || std::count(castling.begin(), castling.end(), c) > 1;
    if (castling != "-" && (castling.find_first_not_of("KQkq") != std::string::npos || repeated))
        return "castling field " + castling + " is not - or some of KQkq";
    const std::string& ep = f[3];
    if (ep != "-" && (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6')))
        return "en-passant field " + ep + " is not - or a square of the third or sixth rank";
    if (f.size() < 5) f.push_back("0");
    if (f.size() < 6) f.push_back("1");
    if (!is_counter(f[4]) || !is_counter(f[5])) return "move counters " + f[4] + " " + f[5] + " are not whole numbers";
    return "";
}

Board Board::from_fen(const string_vector& fields, bool position_only) {
    Board b;
    if (fields.empty()) return b;

    // row -1 is past the first rank: a closing "/" may lead there, but nothing may stand there
    int row = 7, file = 0;
    for (char c : fields[0]) {
        unsigned char u = (unsigned char)c;
        if (isalpha(u) || isdigit(u)) {
            if (row < 0) throw std::string("Bad FEN: more than eight ranks");
        }
        if (isalpha(u)) {
            Kind k = to_kind(c);
            if (file > 7) throw "Bad FEN: rank " + std::to_string(row + 1) + " has more than eight squares";
            Coord s = Coord(row * 8 + file);
            if (b.occupied & masks_0[s]) throw "Bad FEN: square " + coord_to_string(s) + " is given twice";
            b.set_piece(k, isupper(u) ? WHITE : BLACK, row, file);
            file++;
        } else if (isdigit(u)) {
            file += int(atoi(c));
            if (file > 8) throw "Bad FEN: rank " + std::to_string(row + 1) + " has more than eight squares";
        } else if (c == '/') {
            if (row >= 0) row--;
            file = 0;
        }
    }
    if (fields.size() < 2) return b;

    b.set_color(tolower((unsigned char)fields[1][0]) == 'w' ? WHITE : BLACK);
    for (int i = 0; i < 4; i++) b.set_castle_right(i, false);
    if (fields.size() < 3) return b;

    for (char c : fields[2]) {
        if (c == 'K')
            b.set_castle_right(1, true);
        else if (c == 'Q')
            b.set_castle_right(0, true);
        else if (c == 'k')
            b.set_castle_right(3, true);
        else if (c == 'q')
            b.set_castle_right(2, true);
    }

    if (fields.size() >= 4 && !fields[3].empty() && fields[3][0] != '-') {
        const std::string& f = fields[3];
        if (f.size() < 2 || f[0] < 'a' || f[0] > 'h' || f[1] < '1' || f[1] > '8')
            throw "Bad FEN: en-passant field \"" + f + "\" is not a square";
        Coord s = Coord((f[0] - 'a') + 8 * (f[1] - '1'));
        b.hash ^= en_passant_keys[b.en_passant] ^ en_passant_keys[s];
        b.en_passant = s;
    }
    if (position_only) return b;

    if (fields.size() >= 5) b.half_move_clock = read_counter(fields[4]);
    if (fields.size() >= 6) b.full_move_number = read_counter(fields[5]);
    return b;
}

Board Board::from_fen(const std::string& text, bool position_only) { return from_fen(tokenize(text), position_only); }

std::string Board::to_fen() const {
    std::string s;
    for (int row = 7; row >= 0; row--) {
        int run = 0;
        for (int file = 0; file < 8; file++) {
            char c = piece_letter(*this, Coord(row * 8 + file));
            if (!c) {
                run++;
                continue;
            }
            if (run) s += char('0' + run);
            run = 0;
            s += c;
        }
        if (run) s += char('0' + run);
        if (row) s += '/';
    }
    return s + " " + state_fields(*this);
}

std::string Board::to_string() const {
    std::string s = state_fields(*this);
    for (int row = 7; row >= 0; row--) {
        s += '\n';
        for (int file = 0; file < 8; file++) {
            char c = piece_letter(*this, Coord(row * 8 + file));
            if (file) s += ' ';
            s += c ? c : '.';
        }
    }
    return s;
}

std::ostream& operator<<(std::ostream& os, const Board& b) { return os << b.to_string(); }
