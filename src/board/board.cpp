// The position: piece placement with its incremental keys and sums.
#include <cassert>

#include "board/board.h"

using namespace board_detail;

// Keeps a position's derived data in step with its fields. Placing and lifting pieces goes through
// add_piece and remove_piece, while the setters for side to move, castling rights and castling
// rooks XOR just the affected keys in or out of the hash. compute_hash derives the same key from
// the fields alone, which gives the incremental value something to be compared with.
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
    // Equals compute_hash() on an empty board: the default castle_rooks are the four corners,
    // whose castle_rook_keys match castle_keys, and the en-passant key is mixed in even for square
    // 0.
    hash = side_key ^ castle_keys[0] ^ castle_keys[1] ^ castle_keys[2] ^ castle_keys[3] ^ en_passant_keys[0];
}

Board Board::start_position(bool chess960) { return from_fen(START_FEN, false, chess960); }

uint8_t Board::flags() const {
    // A new board, with four rights and nobody castled, gives 4 + 8 + 64 + 128 = 204.
    return uint8_t(white_castled_kingside | white_castled_queenside << 1 | white_can_castle_queenside << 2 |
                   white_can_castle_kingside << 3 | black_castled_kingside << 4 | black_castled_queenside << 5 |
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
    // An empty or off-board square is ignored, but naming the wrong kind or colour for an occupied
    // one trips the assert below.
    if (idx >= 64 || !(occupied & masks_0[idx])) return;
    assert(k != NULL_KIND);
    assert(c == BLACK || c == WHITE);
    assert(idx < 64);
    assert(kind_to_board(k) & color_to_board(c) & masks_0[idx]);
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
    // XOR undoes itself, so toggling for an unchanged colour would corrupt both keys.
    if (c != to_move) {
        hash ^= side_key;
        pawn_hash ^= side_key;
        to_move = c;
    }
}

bool Board::castle_right(int i) const {
    switch (i) {
    case 0: return white_can_castle_queenside;
    case 1: return white_can_castle_kingside;
    case 2: return black_can_castle_queenside;
    case 3: return black_can_castle_kingside;
    default: return false;
    }
}

void Board::set_castle_rook(int i, Coord rook) {
    assert(i >= 0 && i < 4 && rook < 64);
    // Must run before the assignment, since it takes out the old rook's key. A right not held has
    // no key in the hash.
    if (castle_right(i)) hash ^= castle_rook_keys[castle_rooks[i]] ^ castle_rook_keys[rook];
    castle_rooks[i] = rook;
}

void Board::set_castle_right(int i, bool on) {
    bool was;
    switch (i) {
    case 0:
        was = white_can_castle_queenside;
        white_can_castle_queenside = on;
        break;
    case 1:
        was = white_can_castle_kingside;
        white_can_castle_kingside = on;
        break;
    case 2:
        was = black_can_castle_queenside;
        black_can_castle_queenside = on;
        break;
    case 3:
        was = black_can_castle_kingside;
        black_can_castle_kingside = on;
        break;
    default: return;
    }
    // The key depends on the rook currently named, so granting a right and naming its rook may
    // come in either order.
    if (was != on) hash ^= castle_rook_keys[castle_rooks[i]];
}

hash_t Board::compute_hash() const {
    hash_t h = to_move == WHITE ? side_key : 0;
    for (int i = 0; i < 4; i++)
        if (castle_right(i)) h ^= castle_rook_keys[castle_rooks[i]];
    h ^= en_passant_keys[en_passant];
    for (Coord s = 0; s < 64; s++) {
        Kind k = get_kind(s);
        if (k != NULL_KIND) h ^= get_zobrist_piece_key(white & masks_0[s] ? WHITE : BLACK, k, s);
    }
    return h;
}
