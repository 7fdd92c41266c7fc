// Whether a position can arise in a game of chess: the test a position given as text must
// pass before the engine searches it.
#include <algorithm>
#include <string>

#include "board/board.h"

namespace {

constexpr bitboard RANK_1 = 0xFFull, RANK_8 = RANK_1 << 56;

const char* name(Color c) { return c == WHITE ? "White" : "Black"; }

// The side's name and what is wrong: appended in place, since GCC 12's profile-guided build
// warns of an overflow that cannot happen when a temporary string is joined to a literal.
std::string fault_of(Color c, const std::string& what) {
    std::string text = name(c);
    text += what;
    return text;
}

bool holds(const Board& b, Kind k, Color c, Coord s) {
    return (b.kind_to_board(k) & b.color_to_board(c) & masks_0[s]) != 0;
}

// Every piece beyond the starting set is a promoted pawn, so pawns and extras share eight.
std::string count_fault(const Board& b, Color c) {
    const bitboard own = b.color_to_board(c);
    const int kings = popcount(b.kings & own);
    if (kings == 0) return fault_of(c, " has no king");
    if (kings > 1) return fault_of(c, " has " + std::to_string(kings) + " kings");
    const int pawns = popcount(b.pawns & own);
    const int extra = std::max(0, popcount(b.queens & own) - 1) + std::max(0, popcount(b.rooks & own) - 2) +
                      std::max(0, popcount(b.bishops & own) - 2) + std::max(0, popcount(b.knights & own) - 2);
    if (pawns + extra > 8) return fault_of(c, " has more pieces than promotions of its pawns could give");
    return "";
}

// A Chess960 right needs the king on its first rank and the rook it names on the same rank,
// on the side of the king that the right is for.
std::string castling_fault_960(const Board& b) {
    for (int i = 0; i < 4; i++) {
        if (!b.castle_right(i)) continue;
        const Color c = i < 2 ? WHITE : BLACK;
        const bool kingside = i % 2 == 1;
        const Coord rook = b.castle_rooks[i];
        const bitboard king = b.kings & b.color_to_board(c);
        const std::string right = fault_of(c, kingside ? "'s h-side castling right" : "'s a-side castling right");
        if (!holds(b, ROOK, c, rook)) return right + " without its rook on " + coord_to_string(rook);
        const int home = c == WHITE ? 0 : 56;
        if (!king || (lowest_square(king) & 56) != home || (rook & 56) != home)
            return right + " without the king and its rook on the first rank";
        if ((rook > lowest_square(king)) != kingside)
            return right + " with the rook on " + coord_to_string(rook) + " on the king's other side";
    }
    return "";
}

std::string castling_fault(const Board& b) {
    if (b.chess960) return castling_fault_960(b);
    const struct {
        bool right;
        char letter;
        Color c;
        Coord king, rook;
    } rights[] = {
        {bool(b.white_can_castle_kingside), 'K', WHITE, 4, 7},
        {bool(b.white_can_castle_queenside), 'Q', WHITE, 4, 0},
        {bool(b.black_can_castle_kingside), 'k', BLACK, 60, 63},
        {bool(b.black_can_castle_queenside), 'q', BLACK, 60, 56},
    };
    for (const auto& r : rights)
        if (r.right && !(holds(b, KING, r.c, r.king) && holds(b, ROOK, r.c, r.rook)))
            return std::string("castling right ") + r.letter + " without the king on " + coord_to_string(r.king) +
                   " and the rook on " + coord_to_string(r.rook);
    return "";
}

// The square a pawn has just passed in a double step: behind that pawn, and empty, as is the
// square it came from.
std::string en_passant_fault(const Board& b) {
    const Coord s = b.en_passant;
    if (s == 0) return "";
    const Color mover = invert(b.to_move);
    const int rank = s / 8, step = mover == WHITE ? 8 : -8;
    const std::string square = coord_to_string(s);
    if (rank != (mover == WHITE ? 2 : 5))
        return "en-passant square " + square + " is not on the " + (mover == WHITE ? "third" : "sixth") +
               " rank, with " + name(b.to_move) + " to move";
    if (!holds(b, PAWN, mover, Coord(s + step)))
        return "en-passant square " + square + " without a " + (mover == WHITE ? "white" : "black") + " pawn on " +
               coord_to_string(Coord(s + step)) + " that could just have moved two squares";
    if (b.occupied & (masks_0[s] | masks_0[s - step]))
        return "en-passant square " + square + " with " + coord_to_string(Coord(s - step)) + " or " + square +
               " occupied";
    return "";
}

}  // namespace

std::string position_fault(const Board& b) {
    for (Color c : {WHITE, BLACK}) {
        std::string why = count_fault(b, c);
        if (!why.empty()) return why;
    }
    if (b.pawns & (RANK_1 | RANK_8)) return "a pawn on the first or eighth rank";
    if (b.in_check(invert(b.to_move)))
        return fault_of(invert(b.to_move), std::string(" is in check with ") + name(b.to_move) + " to move");
    std::string why = castling_fault(b);
    if (!why.empty()) return why;
    return en_passant_fault(b);
}
