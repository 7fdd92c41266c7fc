// The position: piece placement with its incremental keys and sums, and apply.
#include <cassert>

#include "board/board.h"

namespace {

constexpr Score piece_values[6] = {100, 500, 325, 325, 975, 0};

constexpr Coord A1 = 0, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr Coord A8 = 56, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;


// The colour and kind boards by index, as members so that every access stays a named field.
constexpr bitboard Board::*color_boards[2] = {&Board::white, &Board::black};
constexpr bitboard Board::*kind_boards[6] = {&Board::pawns, &Board::rooks, &Board::knights,
                                             &Board::bishops, &Board::queens, &Board::kings};
inline bitboard& kind_board(Board& b, Kind k) { return b.*kind_boards[k]; }
inline bitboard& color_board(Board& b, Color c) { return b.*color_boards[c]; }

// XORs a piece in or out of every field it touches; the callers know whether the square
// is free or holds exactly this piece, so adding and removing are the same flips.
inline void toggle_piece(Board& b, Kind k, Color c, Coord idx, hash_t key) {
    bitboard m = masks_0[idx];
    color_board(b, c) ^= m;
    kind_board(b, k) ^= m;
    b.occupied ^= m;
    b.occupied_45 ^= masks_45[idx];
    b.occupied_90 ^= masks_90[idx];
    b.occupied_135 ^= masks_135[idx];
    b.hash ^= key;
    if (k == PAWN) b.pawn_hash ^= key;
}

inline void add_piece(Board& b, Kind k, Color c, Coord idx) {
    const Piece_Square& ps = piece_squares[c][k][idx];
    toggle_piece(b, k, c, idx, ps.key);
    b.material[c] += piece_values[k];
    b.psq_sums[c].opening += ps.opening;
    b.psq_sums[c].endgame += ps.endgame;
    b.piece_counts[c][k]++;
    if (k == PAWN) b.pawn_file_counts[c][idx & 7]++;
}

inline void remove_piece(Board& b, Kind k, Color c, Coord idx) {
    const Piece_Square& ps = piece_squares[c][k][idx];
    toggle_piece(b, k, c, idx, ps.key);
    b.material[c] -= piece_values[k];
    b.psq_sums[c].opening -= ps.opening;
    b.psq_sums[c].endgame -= ps.endgame;
    b.piece_counts[c][k]--;
    if (k == PAWN) b.pawn_file_counts[c][idx & 7]--;
}

// A piece that steps from one square to another: the sums change by the difference only.
inline void move_piece(Board& b, Kind k, Color c, Coord from, Coord to) {
    bitboard m = masks_0[from] | masks_0[to];
    color_board(b, c) ^= m;
    kind_board(b, k) ^= m;
    b.occupied ^= m;
    b.occupied_45 ^= masks_45[from] | masks_45[to];
    b.occupied_90 ^= masks_90[from] | masks_90[to];
    b.occupied_135 ^= masks_135[from] | masks_135[to];
    const Piece_Square& a = piece_squares[c][k][from];
    const Piece_Square& z = piece_squares[c][k][to];
    hash_t key = a.key ^ z.key;
    b.hash ^= key;
    b.psq_sums[c].opening += z.opening - a.opening;
    b.psq_sums[c].endgame += z.endgame - a.endgame;
    if (k == PAWN) {
        b.pawn_hash ^= key;
        b.pawn_file_counts[c][from & 7]--;
        b.pawn_file_counts[c][to & 7]++;
    }
}

inline void set_ep_square(Board& b, Coord sq) {
    b.hash ^= en_passant_keys[b.en_passant] ^ en_passant_keys[sq];
    b.en_passant = sq;
}

inline void clear_right(Board& b, int i) { b.set_castle_right(i, false); }

// What the mover gives up when a rook leaves or is taken on its corner.
inline void rook_check(Board& b, const Move& m) {
    for (Coord sq : {Coord(m.from), Coord(m.to)}) {
        if (sq == A1) clear_right(b, 0);
        else if (sq == H1) clear_right(b, 1);
        else if (sq == A8) clear_right(b, 2);
        else if (sq == H8) clear_right(b, 3);
    }
}

// The castling move itself, with the mover's rights already gone. The three squares the king
// stands on, crosses and reaches must be safe; the generator saw to the empty squares.
bool castle(Board& b, Coord king_from, Coord king_to, Coord rook_from, Coord rook_to) {
    Color mover = b.to_move, other = invert(mover);
    bitboard own = mover == WHITE ? b.white : b.black;
    bitboard enemy = mover == WHITE ? b.black : b.white;
    // an enemy piece on a square is not an attack on it, as in the opponent's attack set
    auto attacked = [&](Coord s) { return !(enemy & masks_0[s]) && b.is_attacked(s, other); };
    bool legal = !attacked(king_from) && !attacked(rook_to) && !attacked(king_to);

    // a move read from text may call itself castling on a board that does not fit it:
    // touch only the pieces that are really there and squares that are really free
    bitboard landing = masks_0[king_to] | masks_0[rook_to];
    if ((own & b.kings & masks_0[king_from]) && (own & b.rooks & masks_0[rook_from]) &&
        !(b.occupied & landing)) {
        move_piece(b, KING, mover, king_from, king_to);
        move_piece(b, ROOK, mover, rook_from, rook_to);
    } else {
        if (own & b.kings & masks_0[king_from]) remove_piece(b, KING, mover, king_from);
        if (own & b.rooks & masks_0[rook_from]) remove_piece(b, ROOK, mover, rook_from);
        if (!(b.occupied & masks_0[king_to])) add_piece(b, KING, mover, king_to);
        if (!(b.occupied & masks_0[rook_to])) add_piece(b, ROOK, mover, rook_to);
    }

    b.set_color(other);
    if (king_from == E1) {
        if (king_to == G1) b.white_castled_kingside = 1;
        else b.white_castled_queenside = 1;
    } else {
        if (king_to == G8) b.black_castled_kingside = 1;
        else b.black_castled_queenside = 1;
    }
    return legal;
}

}  // namespace

Board::Board() {
    white_castled_kingside = 0;
    white_castled_queenside = 0;
    white_can_castle_queenside = 1;
    white_can_castle_kingside = 1;
    black_castled_kingside = 0;
    black_castled_queenside = 0;
    black_can_castle_queenside = 1;
    black_can_castle_kingside = 1;
    pawn_hash = side_key;
    hash = side_key ^ castle_keys[0] ^ castle_keys[1] ^ castle_keys[2] ^ castle_keys[3] ^
           en_passant_keys[0];
}

Board Board::start_position() { return from_fen(START_FEN, false); }

uint8_t Board::flags() const {
    return uint8_t(white_castled_kingside | white_castled_queenside << 1 |
                   white_can_castle_queenside << 2 | white_can_castle_kingside << 3 |
                   black_castled_kingside << 4 | black_castled_queenside << 5 |
                   black_can_castle_queenside << 6 | black_can_castle_kingside << 7);
}

void Board::set_piece(Kind k, Color c, Coord idx) {
    assert(~occupied & masks_0[idx]);
    assert(k != NULL_KIND);
    assert(c == BLACK || c == WHITE);
    assert(idx < 64);
    add_piece(*this, k, c, idx);
}

void Board::set_piece(Kind k, Color c, int rank, int file) { set_piece(k, c, Coord(rank * 8 + file)); }

void Board::clear_piece(Kind k, Color c, Coord idx) {
    if (idx >= 64 || !(occupied & masks_0[idx])) return;
    assert(k != NULL_KIND);
    assert(c == BLACK || c == WHITE);
    assert(idx < 64);
    assert(kind_board(*this, k) & color_to_board(c) & masks_0[idx]);
    remove_piece(*this, k, c, idx);
}

Kind Board::get_kind(Coord idx) const {
    bitboard m = masks_0[idx];
    if (!(occupied & m)) return NULL_KIND;
    if (pawns & m) return PAWN;
    if (rooks & m) return ROOK;
    if (knights & m) return KNIGHT;
    if (bishops & m) return BISHOP;
    if (queens & m) return QUEEN;
    if (kings & m) return KING;
    assert(0);
    return NULL_KIND;
}

void Board::set_color(Color c) {
    assert(c != NULL_COLOR);
    if (c != to_move) {
        hash ^= side_key;
        pawn_hash ^= side_key;
        to_move = c;
    }
}

void Board::set_castle_right(int i, bool on) {
    bool was;
    switch (i) {
        case 0: was = white_can_castle_queenside; white_can_castle_queenside = on; break;
        case 1: was = white_can_castle_kingside; white_can_castle_kingside = on; break;
        case 2: was = black_can_castle_queenside; black_can_castle_queenside = on; break;
        case 3: was = black_can_castle_kingside; black_can_castle_kingside = on; break;
        default: return;
    }
    if (was != on) hash ^= castle_keys[i];
}

hash_t Board::compute_hash() const {
    hash_t h = to_move == WHITE ? side_key : 0;
    if (white_can_castle_queenside) h ^= castle_keys[0];
    if (white_can_castle_kingside) h ^= castle_keys[1];
    if (black_can_castle_queenside) h ^= castle_keys[2];
    if (black_can_castle_kingside) h ^= castle_keys[3];
    h ^= en_passant_keys[en_passant];
    for (Coord s = 0; s < 64; s++) {
        Kind k = get_kind(s);
        if (k != NULL_KIND) h ^= get_zobrist_piece_key(white & masks_0[s] ? WHITE : BLACK, k, s);
    }
    return h;
}

bool Board::apply(const Move& m) {
    Kind kind = m.get_kind(), capture = m.get_capture();
    if (capture == KING) return false;

    Color mover = to_move, other = invert(mover);
    if (capture == NULL_KIND) half_move_clock++;
    else half_move_clock = 0;
    if (mover == BLACK) full_move_number++;

    bool corner_involved = capture == ROOK;
    if (kind != PAWN) {
        if (en_passant) set_ep_square(*this, 0);
        if (kind == KING) {
            if (mover == WHITE) {
                clear_right(*this, 0);
                clear_right(*this, 1);
                if (m.from == E1 && (m.to == G1 || m.to == C1)) {
                    bool kingside = m.to == G1;
                    return castle(*this, E1, m.to, kingside ? H1 : A1, kingside ? F1 : D1);
                }
            } else {
                clear_right(*this, 2);
                clear_right(*this, 3);
                if (m.from == E8 && (m.to == G8 || m.to == C8)) {
                    bool kingside = m.to == G8;
                    return castle(*this, E8, m.to, kingside ? H8 : A8, kingside ? F8 : D8);
                }
            }
        } else {
            corner_involved |= kind == ROOK;
        }
    } else {
        half_move_clock = 0;
        if (m.en_passant) {
            // the victim stands behind the en-passant square; a position read from text may
            // name a square with no enemy pawn there, and then nothing is taken
            int victim = mover == WHITE ? en_passant - 8 : en_passant + 8;
            if (en_passant && victim >= 0 && victim < 64 && (pawns & (other == WHITE ? white : black) & masks_0[victim]))
                remove_piece(*this, PAWN, other, Coord(victim));
        }
        Coord ep = 0;
        if (mover == WHITE ? (m.from >> 3 == 1 && m.to >> 3 == 3) : (m.from >> 3 == 6 && m.to >> 3 == 4))
            ep = Coord(mover == WHITE ? m.from + 8 : m.from - 8);
        if (ep != en_passant) set_ep_square(*this, ep);
    }
    if (corner_involved) rook_check(*this, m);

    hash ^= side_key;
    pawn_hash ^= side_key;
    to_move = other;

    if (capture != NULL_KIND && (occupied & masks_0[m.to])) remove_piece(*this, capture, other, m.to);
    Kind promote = m.get_promote();
    if (promote == NULL_KIND) {
        move_piece(*this, kind, mover, m.from, m.to);
    } else {
        remove_piece(*this, kind, mover, m.from);
        add_piece(*this, promote, mover, m.to);
    }
    return !in_check(mover);
}
