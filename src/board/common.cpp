// Core value types: conversions, printers and the move list.
#include <cassert>
#include <cctype>
#include <ostream>
#include <string>

#include "board/board.h"

// Converts kinds, colours and moves to text, reads kinds and digits from characters, and builds a
// move list from a first move and a tail. Values without a conversion throw a std::string, so
// handlers must catch that type and not std::exception.
static_assert(sizeof(Move) == 4);

char to_char(Kind k) {
    switch (k) {
    case PAWN: return 'P';
    case ROOK: return 'R';
    case KNIGHT: return 'N';
    case BISHOP: return 'B';
    case QUEEN: return 'Q';
    case KING: return 'K';
    case NULL_KIND: return '?';
    }
    throw std::string("Failure in to_char");
}

// Either case is accepted, so the colour a FEN letter carries is lost here. The '?' that to_char
// gives for NULL_KIND is refused.
Kind to_kind(char c) {
    switch (c) {
    case 'p':
    case 'P': return PAWN;
    case 'r':
    case 'R': return ROOK;
    case 'n':
    case 'N': return KNIGHT;
    case 'b':
    case 'B': return BISHOP;
    case 'q':
    case 'Q': return QUEEN;
    case 'k':
    case 'K': return KING;
    default: throw std::string("Failure in to_kind");
    }
}

Score value(Kind k) {
    // NULL_KIND is -1 and would index before the table.
    assert(k >= PAWN && k <= KING);
    return piece_values[k];
}

long atoi(char c) {
    assert(isdigit((unsigned char)c));
    return c - '0';
}

std::ostream& operator<<(std::ostream& os, Color c) {
    switch (c) {
    case WHITE: return os << "WHITE";
    case BLACK: return os << "BLACK";
    default: throw std::string("Failure in operator<< (Color c)");
    }
}

std::ostream& operator<<(std::ostream& os, Kind k) {
    switch (k) {
    case PAWN: return os << "PAWN";
    case ROOK: return os << "ROOK";
    case KNIGHT: return os << "KNIGHT";
    case BISHOP: return os << "BISHOP";
    case QUEEN: return os << "QUEEN";
    case KING: return os << "KING";
    case NULL_KIND: return os << "NULL_KIND";
    }
    throw std::string("Failure in operator<< (Kind k)");
}

std::ostream& operator<<(std::ostream& os, const Move& m) {
    os << "[Move from " << int(m.from) << " => " << int(m.to) << " ";
    // The colour printer throws on NULL_COLOR, so printing NULL_MOVE throws after the squares are
    // already written.
    os << m.get_color() << " " << m.get_kind() << " " << m.get_capture() << " " << m.get_promote();
    return os << " " << (m.en_passant ? "1" : "0") << "]";
}

Move_Vector::Move_Vector(const Move& m, const Move_Vector& a) {
    // a full list loses its last move so that m still leads
    int n = a.count < capacity ? a.count : capacity - 1;
    moves[0] = m;
    for (int i = 0; i < n; i++) moves[i + 1] = a.moves[i];
    // A tail of 3 moves gives 4; a full tail of 255 keeps 254, so the count stays at 255 and fits
    // its byte.
    count = uint8(n + 1);
}
