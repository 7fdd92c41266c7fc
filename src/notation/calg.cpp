// Moves in coordinate form (e2e4, e7e8q), the form the xboard protocol speaks.
#include <cassert>
#include <cctype>

#include "notation/notation.h"

namespace {

// The square named by text[i], text[i + 1], or -1 when they name none.
int read_square(const std::string& text, size_t i) {
    char f = text[i], r = text[i + 1];
    if (f < 'a' || f > 'h' || r < '1' || r > '8') return -1;
    // Files count from a within a rank and ranks count upwards, so e4 gives 4 + 8 * 3 = 28.
    return (f - 'a') + 8 * (r - '1');
}

bool is_piece_letter(char c) {
    switch (tolower((unsigned char)c)) {
    case 'p':
    case 'r':
    case 'n':
    case 'b':
    case 'q':
    case 'k': return true;
    default: return false;
    }
}

}  // namespace

std::string coord_to_string(Coord c) {
    assert(c < 64);
    return std::string{char('a' + c % 8), char('1' + c / 8)};
}

std::string Board::to_calg(const Move& m) const {
    std::string s = coord_to_string(m.from) + coord_to_string(m.to);
    if (m.get_promote() != NULL_KIND) s += char(tolower(to_char(m.get_promote())));
    return s;
}

Move Board::from_calg(const std::string& text) const {
    if (text.size() < 4) return NULL_MOVE;
    int from = read_square(text, 0), to = read_square(text, 2);
    if (from < 0 || to < 0) return NULL_MOVE;
    Kind kind = get_kind(Coord(from)), capture = get_kind(Coord(to));
    // in Chess960 the king taking its own rook is the castle with that rook
    const bitboard own = color_to_board(to_move);
    if (chess960 && kind == KING && capture == ROOK && (own & masks_0[from]) && (own & masks_0[to]))
        return text.size() == 4 ? make_castle(Coord(from), Coord(to), to_move) : NULL_MOVE;
    Kind promote = NULL_KIND;
    if (kind == PAWN && text.size() > 4) {
        if (!is_piece_letter(text[4])) return NULL_MOVE;
        promote = to_kind(text[4]);
    }
    bool en_passant = kind == PAWN && (from & 7) != (to & 7) && capture == NULL_KIND;
    return make_move(Coord(from), Coord(to), to_move, kind, capture, promote, en_passant);
}
