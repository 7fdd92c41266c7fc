// Standard algebraic notation: the writer used for move lists and variations, and the reader
// behind APPLY, PGN files and EPD lines.
#include <algorithm>
#include <iostream>
#include <string>

#include "notation/notation.h"

namespace {

inline int file_of(Coord s) { return s & 7; }
inline int rank_of(Coord s) { return s >> 3; }

bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }

bool is_promotion_kind(Kind k) { return k == ROOK || k == KNIGHT || k == BISHOP || k == QUEEN; }

}  // namespace

std::string Board::to_san(const Move& m) const {
    if (m == NULL_MOVE) return "<null>";
    // Kinds outside PAWN..KING cannot come from the generators; they get the same answer as a
    // missing kind rather than an exception from the letter lookup.
    if (m.kind < PAWN || m.kind > KING) return "<san?>";

    const Color c = m.get_color();
    if (m.kind == KING) {
        if (m.castle) return m.to > m.from ? "O-O" : "O-O-O";
        if ((c == WHITE && m.from == 4 && m.to == 2) || (c == BLACK && m.from == 60 && m.to == 58)) return "O-O-O";
        if ((c == WHITE && m.from == 4 && m.to == 6) || (c == BLACK && m.from == 60 && m.to == 62)) return "O-O";
    }

    std::string san;
    if (m.kind != PAWN) san += to_char(m.get_kind());

    // The marks accumulate over every rival in generation order, legal or not, so the result
    // may carry both file and rank where one would do; that is the notation this engine writes.
    bool file_mark = false, rank_mark = false;
    Move_Vector list;
    gen_all(list);
    for (int i = 0; i < list.count; i++) {
        const Move& r = list.moves[i];
        if (r == m || r.kind != m.kind || r.to != m.to) continue;
        if (rank_of(r.from) == rank_of(m.from)) file_mark = true;
        if (file_of(r.from) == file_of(m.from)) rank_mark = true;
        if (!file_mark && !rank_mark) file_mark = true;
    }

    if (file_mark || (m.kind == PAWN && m.is_capture())) san += char('a' + file_of(m.from));
    if (rank_mark) san += char('1' + rank_of(m.from));
    if (m.is_capture()) san += 'x';
    san += coord_to_string(m.to);
    if (m.promote != NULL_KIND) {
        san += '=';
        san += m.promote >= PAWN && m.promote <= KING ? to_char(m.get_promote()) : '?';
    }

    Board after = *this;
    if (!after.apply(m)) {
        san += " <illegal>";
    } else if (after.in_check(after.to_move)) {
        san += after.count_legal_moves() > 0 ? '+' : '#';
    }
    return san;
}

void Board::san_parse_error(const std::string& text) const {
    std::cerr << "Error parsing a SAN string: " << text << "\n";
    std::cerr << to_string() << "\n";
    throw std::string("from_san: failed parsing ") + text;
}

Move Board::from_san(const std::string& text) const {
    const size_t n = text.size();

    if (text.compare(0, 3, "O-O") == 0 && chess960) {
        // the castle with the rook on the h-side of the king, or on the a-side
        const bool long_castle = text.compare(0, 5, "O-O-O") == 0;
        Move_Vector list;
        gen_all(list);
        for (int j = 0; j < list.count; j++) {
            const Move m = list.moves[j];
            if (!m.castle || (m.to < m.from) != long_castle) continue;
            Board copy = *this;
            if (copy.apply(m)) return m;
        }
        san_parse_error(text);
    }
    if (text.compare(0, 3, "O-O") == 0) {
        const bool long_castle = text.compare(0, 5, "O-O-O") == 0;
        const Coord home = to_move == WHITE ? 4 : 60;
        const Coord to = Coord(home + (long_castle ? -2 : 2));
        // Castling rights are not consulted, but the king, the rook and the empty squares
        // between them must be there: applying a castle that the pieces cannot make would
        // move pieces that are not on those squares.
        const Coord rook_square = Coord(long_castle ? home - 4 : home + 3);
        const bitboard own = color_to_board(to_move);
        bitboard between = 0;
        for (int s = std::min(home, rook_square) + 1; s < std::max(home, rook_square); s++) between |= masks_0[s];
        if (!(own & kings & masks_0[home]) || !(own & rooks & masks_0[rook_square]) || (occupied & between))
            san_parse_error(text);
        return make_move(home, to, to_move, KING);
    }

    if (n == 0) san_parse_error(text);

    size_t i = 0;
    Kind kind = PAWN;
    if (text[i] >= 'A' && text[i] <= 'Z') {
        kind = to_kind(text[i]);
        i++;
        if (i == n) san_parse_error(text);
    }

    bool capture_mark = false;
    int from_file = -1, from_rank = -1;
    if (i < n && text[i] == 'x') {
        capture_mark = true;
        i++;
    }
    if (i < n && is_file_letter(text[i])) from_file = text[i++] - 'a';
    if (i < n && is_rank_digit(text[i])) from_rank = text[i++] - '1';
    if (i < n && text[i] == 'x') {
        capture_mark = true;
        i++;
    }

    int to_file, to_rank;
    if (i < n && is_file_letter(text[i])) {
        to_file = text[i++] - 'a';
        if (i < n && is_rank_digit(text[i]))
            to_rank = text[i++] - '1';
        else
            to_rank = from_rank;
    } else {
        to_file = from_file;
        to_rank = from_rank;
        from_file = from_rank = -1;
    }

    Kind promote = NULL_KIND;
    if (i < n && text[i] == '=') {
        i++;
        if (i == n) san_parse_error(text);
        promote = to_kind(text[i]);
    }

    // A destination missing its file or its rank names no square, so no move can match it.
    if (to_file < 0 || to_rank < 0) san_parse_error(text);
    const Coord to = Coord(to_rank * 8 + to_file);

    Move_Vector list;
    gen_all(list);
    for (int j = 0; j < list.count; j++) {
        Move m = list.moves[j];
        // a Chess960 castle is the king onto its rook's square, but it is read as O-O or O-O-O
        if (m.kind != kind || m.to != to || m.castle) continue;
        if (from_file >= 0 && file_of(m.from) != from_file) continue;
        if (from_rank >= 0 && rank_of(m.from) != from_rank) continue;
        Board copy = *this;
        if (!copy.apply(m)) continue;
        if (capture_mark && !m.is_capture()) san_parse_error(text);
        // The answer must be a move the generator offers: a pawn reaching the last rank
        // without a piece letter becomes a queen, and a piece letter on any other move, or one
        // naming a pawn or a king, is refused.
        if (m.promote != NULL_KIND) {
            if (promote == NULL_KIND) promote = QUEEN;
            if (!is_promotion_kind(promote)) san_parse_error(text);
        } else if (promote != NULL_KIND) {
            san_parse_error(text);
        }
        m.promote = promote;
        return m;
    }
    san_parse_error(text);
}
