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
    // v is capped after each digit, so it never exceeds 65535 * 10 + 9 and a field of any length
    // cannot overflow it. An empty field gives 0.
    unsigned long v = 0;
    for (char c : field) {
        if (!isdigit((unsigned char)c)) return 0;
        v = v * 10 + atoi(c);
        if (v > 65535) v = 65535;
    }
    return uint16_t(v);
}

// X-FEN: K, Q, k or q for the outermost rook on its side of the king, the rook's file
// letter for one with another rook beyond it.
std::string castling_field_960(const Board& b) {
    std::string s;
    // Rights are numbered 0 and 1 for White, 2 and 3 for Black, the odd one on the king's h-file
    // side. This order therefore writes K, Q, k, q.
    for (int i : {1, 0, 3, 2}) {
        if (!b.castle_right(i)) continue;
        const Color c = i < 2 ? WHITE : BLACK;
        const Coord rook = b.castle_rooks[i];
        const bitboard rank = 0xFFull << (rook & 56);
        // The squares of the rook's rank further out than the rook. With a rook on f1 (5) and i =
        // 1, (2 << 5) - 1 = 63 covers a1 to f1, which leaves g1 and h1. Starting from 2 rather
        // than shifting by rook + 1 keeps the shift below 64 even for h8.
        const bitboard beyond = i % 2 ? rank & ~((bitboard(2) << rook) - 1) : rank & ((bitboard(1) << rook) - 1);
        // With White rooks on f1 and h1 and the right belonging to f1, K would be read back as h1,
        // so F is written instead.
        char letter = b.rooks & b.color_to_board(c) & beyond ? char('A' + (rook & 7)) : i % 2 ? 'K' : 'Q';
        s += c == WHITE ? letter : char(tolower(letter));
    }
    return s.empty() ? "-" : s;
}

std::string castling_field(const Board& b) {
    if (b.chess960) return castling_field_960(b);
    std::string s;
    if (b.white_can_castle_kingside) s += 'K';
    if (b.white_can_castle_queenside) s += 'Q';
    if (b.black_can_castle_kingside) s += 'k';
    if (b.black_can_castle_queenside) s += 'q';
    return s.empty() ? "-" : s;
}

// Returns 0 for an empty square, which both writers below test for before they print.
char piece_letter(const Board& b, Coord s) {
    Kind k = b.get_kind(s);
    if (k == NULL_KIND) return 0;
    char c = to_char(k);
    return b.white & masks_0[s] ? c : char(tolower(c));
}

// The fields after the placement: side, castling, en passant and the two counters.
std::string state_fields(const Board& b) {
    // Square 0 (a1) doubles as "no en-passant square", so it prints as "-".
    return std::string(b.to_move == WHITE ? "w" : "b") + " " + castling_field(b) + " " +
           (b.en_passant ? coord_to_string(b.en_passant) : "-") + " " + std::to_string(b.half_move_clock) + " " +
           std::to_string(b.full_move_number);
}

bool is_counter(const std::string& field) {
    // A sign, a blank or an empty field fails. Nine digits may still be far above 65535;
    // read_counter brings such a value down to the limit.
    return !field.empty() && field.size() <= 9 && field.find_first_not_of("0123456789") == std::string::npos;
}

// Eight ranks of eight squares, each a piece letter or a run of empty squares.
bool is_placement(const std::string& field) {
    // Slashes separate ranks, so the count starts at one and the last rank is checked by the
    // return, not in the loop. "4P3" adds 4 + 1 + 3 = 8. Any other character counts as a piece, so
    // the letters have to be checked beforehand.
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

// The Chess960 castling field against the pieces read: K and Q name the outermost rook on
// their side of the king, a file letter the rook on that file, upper case for White. Each
// right must name a rook of its colour on the king's first rank, one on each side of the king.
void read_castling_960(Board& b, const std::string& field) {
    if (field == "-") return;
    const std::string bad = "Bad FEN: castling field " + field + ": ";
    // The rook square named for each right, indexed like the castling rights; -1 while none is
    // named.
    int named[4] = {-1, -1, -1, -1};
    for (char c : field) {
        const unsigned char u = (unsigned char)toupper((unsigned char)c);
        if (!(u == 'K' || u == 'Q' || (u >= 'A' && u <= 'H')) || !isalpha((unsigned char)c))
            throw bad + "'" + c + "' is not K, Q or a file letter";
        const Color col = isupper((unsigned char)c) ? WHITE : BLACK;
        const char* colour = col == WHITE ? "white" : "black";
        const int home = col == WHITE ? 0 : 56;
        const bitboard own = b.color_to_board(col);
        const int kings = popcount(b.kings & own);
        if (kings != 1)
            throw bad + (col == WHITE ? "White" : "Black") + " has " + std::to_string(kings) + " kings, not one";
        // Exactly one king is known to be there by now, so lowest_square has a bit to find.
        const Coord k = lowest_square(b.kings & own);
        if ((k & 56) != home)
            throw bad + "the " + colour + " king on " + coord_to_string(k) + " is not on its first rank";
        const bitboard rank_rooks = b.rooks & own & (0xFFull << home);
        const std::string letter(1, c);
        Coord rook;
        if (u == 'K' || u == 'Q') {
            // The masks split the king's rank at the king and leave out its own square: higher
            // squares for K, lower ones for Q.
            const bitboard side =
                u == 'K' ? rank_rooks & ~((bitboard(2) << k) - 1) : rank_rooks & ((bitboard(1) << k) - 1);
            if (!side)
                throw bad + letter + " names no " + colour + " rook on the king's rank towards the " +
                    (u == 'K' ? "h" : "a") + "-file";
            // The outermost rook is the highest square on the h-file side and the lowest on the
            // a-file side. With a king on e1 and rooks on f1 and h1, K gives h1 (7).
            rook = u == 'K' ? Coord(63 - __builtin_clzll(side)) : lowest_square(side);
        } else {
            rook = Coord(home + (u - 'A'));
            if (!(rank_rooks & masks_0[rook]))
                throw bad + letter + " names no " + colour + " rook on " + coord_to_string(rook);
        }
        // The rook's place relative to the king picks the right, not the letter: a file letter may
        // name either side. A black king on e8 (60) with a rook on a8 (56) gives 2 + 0 = 2.
        const int i = (col == WHITE ? 0 : 2) + (rook > k ? 1 : 0);
        // Different letters can name one rook: with a rook on h1 as the outermost, K and H both
        // mean it.
        if (named[i] == rook) throw bad + "the rook on " + coord_to_string(rook) + " is named twice";
        if (named[i] >= 0)
            throw bad + "the " + colour + " king on " + coord_to_string(k) + " is not between its rooks on " +
                coord_to_string(Coord(named[i])) + " and " + coord_to_string(rook);
        named[i] = rook;
    }
    // The board is changed only after the whole field has passed, so a throw above leaves its
    // rights and rooks untouched.
    for (int i = 0; i < 4; i++) {
        if (named[i] < 0) continue;
        b.set_castle_rook(i, Coord(named[i]));
        b.set_castle_right(i, true);
    }
}

}  // namespace

// Returns an empty string when the form is right, else the reason. It looks only at the text, not
// at whether kings or castling rooks stand where they should. The field count is tested first
// because the later tests index f[0] to f[3] directly.
std::string fen_form_fault(string_vector& f, bool chess960) {
    if (f.size() < 4) return "a FEN has placement, side to move, castling and en-passant fields";
    if (f.size() > 6) return "more than six fields";
    for (char c : f[0])
        if (c != '/' && !(c >= '1' && c <= '8') && !std::strchr("pnbrqkPNBRQK", c))
            return std::string("placement holds '") + c + "'";
    if (!is_placement(f[0])) return "placement is not eight ranks of eight squares";
    if (f[1] != "w" && f[1] != "b") return "side to move is " + f[1] + ", not w or b";
    const std::string& castling = f[2];
    bool repeated = false;
    // Compares characters only: "KK" is repeated, while "KH" passes here and is left to
    // read_castling_960.
    for (char c : castling) repeated = repeated || std::count(castling.begin(), castling.end(), c) > 1;
    if (chess960) {
        if (castling != "-" && (castling.find_first_not_of("KQkqABCDEFGHabcdefgh") != std::string::npos || repeated))
            return "castling field " + castling + " is not - or some of KQkq and the rooks' files A-H, a-h";
    } else if (castling != "-" && (castling.find_first_not_of("KQkq") != std::string::npos || repeated)) {
        return "castling field " + castling + " is not - or some of KQkq";
    }
    const std::string& ep = f[3];
    if (ep != "-" && (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6')))
        return "en-passant field " + ep + " is not - or a square of the third or sixth rank";
    // Missing counters are filled in for the caller, in f itself. Growing f may move its strings,
    // so the references castling and ep must not be used from here on.
    if (f.size() < 5) f.push_back("0");
    if (f.size() < 6) f.push_back("1");
    if (!is_counter(f[4]) || !is_counter(f[5])) return "move counters " + f[4] + " " + f[5] + " are not whole numbers";
    return "";
}

// Reads as many fields as there are and returns early when they run out, leaving the rest of the
// board as constructed. Errors are thrown as std::string, not as exception objects.
Board Board::from_fen(const string_vector& fields, bool position_only, bool chess960) {
    Board b;
    // under Chess960 a right must name its rook, so a text without a castling field keeps none
    b.chess960 = chess960;
    if (chess960)
        for (int i = 0; i < 4; i++) b.set_castle_right(i, false);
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
            // Tested before the square is computed; otherwise a ninth piece would land on the
            // a-file of the next rank up.
            if (file > 7) throw "Bad FEN: rank " + std::to_string(row + 1) + " has more than eight squares";
            Coord s = Coord(row * 8 + file);
            if (b.occupied & masks_0[s]) throw "Bad FEN: square " + coord_to_string(s) + " is given twice";
            b.set_piece(k, isupper(u) ? WHITE : BLACK, row, file);
            file++;
        } else if (isdigit(u)) {
            // file may reach 8, which means the rank is full; a piece after that is refused above.
            file += int(atoi(c));
            if (file > 8) throw "Bad FEN: rank " + std::to_string(row + 1) + " has more than eight squares";
        } else if (c == '/') {
            // Stops at -1, however many slashes follow.
            if (row >= 0) row--;
            file = 0;
        }
    }
    if (fields.size() < 2) return b;

    b.set_color(tolower((unsigned char)fields[1][0]) == 'w' ? WHITE : BLACK);
    // Cleared once a side to move is given, so the castling field only has to add rights, and a
    // text that ends here has none.
    for (int i = 0; i < 4; i++) b.set_castle_right(i, false);
    if (fields.size() < 3) return b;

    if (chess960) {
        // Needs the placement already on the board, since the letters are resolved against its
        // kings and rooks.
        read_castling_960(b, fields[2]);
    } else {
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
    }

    if (fields.size() >= 4 && !fields[3].empty() && fields[3][0] != '-') {
        const std::string& f = fields[3];
        if (f.size() < 2 || f[0] < 'a' || f[0] > 'h' || f[1] < '1' || f[1] > '8')
            throw "Bad FEN: en-passant field \"" + f + "\" is not a square";
        // For e3 this is 4 + 8 * 2 = 20.
        Coord s = Coord((f[0] - 'a') + 8 * (f[1] - '1'));
        // The old square's key goes out and the new one's comes in. This must come before the
        // assignment, which overwrites the old square.
        b.hash ^= en_passant_keys[b.en_passant] ^ en_passant_keys[s];
        b.en_passant = s;
    }
    if (position_only) return b;

    if (fields.size() >= 5) b.half_move_clock = read_counter(fields[4]);
    if (fields.size() >= 6) b.full_move_number = read_counter(fields[5]);
    return b;
}

Board Board::from_fen(const std::string& text, bool position_only, bool chess960) {
    return from_fen(tokenize(text), position_only, chess960);
}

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
            // A run of empty squares is written when a piece ends it, and once more after the loop
            // when it reaches the h-file: a lone pawn on the e-file gives 4, P, 3.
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
    // The state fields come first on a line of their own, then the eighth rank down to the first,
    // with a dot for an empty square and no newline at the end.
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
