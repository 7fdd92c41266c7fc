// The board model: core value types, the tables built at start-up, the position and its
// move generators. Some Board members are defined by other modules (FEN, SAN and coordinate
// text in notation/, perft and the hash test in tools/); they are declared here so that a
// Board is one type with one header.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <vector>

typedef uint64_t bitboard;
typedef uint64_t hash_t;
typedef int32_t Score;
typedef uint8_t byte;
typedef uint8_t uint8;
typedef int32_t int32;
typedef uint8_t Coord;  // a1 = 0, b1 = 1, ... h8 = 63

typedef std::vector<std::string> string_vector;

enum Color : int8_t { NULL_COLOR = -1, WHITE = 0, BLACK = 1 };
enum Kind : int8_t { NULL_KIND = -1, PAWN = 0, ROOK = 1, KNIGHT = 2, BISHOP = 3, QUEEN = 4, KING = 5 };
enum Status { GAME_IN_PROGRESS = 0, GAME_WIN_WHITE = 1, GAME_WIN_BLACK = 2, GAME_DRAW = 3 };

inline Color invert(Color c) { return Color(!c); }

// ---------------------------------------------------------------------------------------------
// Core types

// All bitfields share one 32-bit storage type so that the packing is the same under the
// MinGW (ms_bitfields) layout as under the Itanium one.
struct Move {
    uint32_t from : 6;
    uint32_t to : 6;
    int32_t color : 2;
    int32_t kind : 4;
    int32_t capture : 4;
    int32_t promote : 4;
    uint32_t en_passant : 1;
    // A Chess960 castle, written as the king taking its own rook: from is the king's square,
    // to the rook's. Standard castling stays the king's two-square move and never sets it.
    uint32_t castle : 1;
    uint32_t unused : 4;

    bool is_capture() const { return capture != NULL_KIND; }
    Color get_color() const { return Color(color); }
    Kind get_kind() const { return Kind(kind); }
    Kind get_capture() const { return Kind(capture); }
    Kind get_promote() const { return Kind(promote); }

    // Moves are the same move when they go from and to the same squares with the same promotion.
    bool operator==(const Move& o) const { return from == o.from && to == o.to && promote == o.promote; }
    bool operator!=(const Move& o) const { return !(*this == o); }
};
static_assert(sizeof(Move) == 4, "Move packs into 32 bits");
static_assert(std::is_trivially_copyable_v<Move>);

inline constexpr Move make_move(Coord from, Coord to, Color c, Kind k, Kind capture = NULL_KIND,
                                Kind promote = NULL_KIND, bool en_passant = false) {
    Move m{};
    m.from = from;
    m.to = to;
    m.color = c;
    m.kind = k;
    m.capture = capture;
    m.promote = promote;
    m.en_passant = en_passant;
    m.castle = 0;
    m.unused = 0;
    return m;
}

// The Chess960 castle of the king on king with the rook on rook.
inline constexpr Move make_castle(Coord king, Coord rook, Color c) {
    Move m = make_move(king, rook, c, KING);
    m.castle = 1;
    return m;
}

inline constexpr Move NULL_MOVE = make_move(0, 0, NULL_COLOR, NULL_KIND, NULL_KIND, NULL_KIND, false);

struct Board;

// A list of moves held in place; it also holds principal variations. The count is one byte,
// so a list holds at most 255 moves: appending to a full list drops the move (no real
// position comes near that; only a contrived FEN could).
struct Move_Vector {
    static constexpr int capacity = 255;

    Move moves[256];
    uint8 count = 0;

    Move_Vector() {}
    explicit Move_Vector(const Board& b);  // every pseudo-legal move of the side to move
    Move_Vector(const Move_Vector& o) : count(o.count) { copy_moves(o); }
    Move_Vector(const Move& m, const Move_Vector& a);  // m followed by a
    Move_Vector& operator=(const Move_Vector& o) {
        count = o.count;
        copy_moves(o);
        return *this;
    }

    void clear() { count = 0; }
    bool full() const { return count == capacity; }
    void push(const Move& m) {
        if (count < capacity) moves[count++] = m;
    }
    Move& operator[](uint8 i) {
        assert(i < count);
        return moves[i];
    }
    const Move& operator[](uint8 i) const {
        assert(i < count);
        return moves[i];
    }

  private:
    void copy_moves(const Move_Vector& o) {
        for (int i = 0; i < o.count; i++) moves[i] = o.moves[i];
    }
};

// Conversions and printers. The throwing ones raise std::string messages.
char to_char(Kind k);
Kind to_kind(char c);
Score value(Kind k);  // piece_values[k], checked
// The material value of each kind, PAWN .. KING: the board's material sums, the exchange
// evaluation and value() all count with this one table.
inline constexpr Score piece_values[6] = {100, 500, 325, 325, 975, 0};
long atoi(char c);
std::ostream& operator<<(std::ostream& os, Color c);
std::ostream& operator<<(std::ostream& os, Kind k);
std::ostream& operator<<(std::ostream& os, const Move& m);

// ---------------------------------------------------------------------------------------------
// Precomputed tables, built once by init_tables() before the first Board exists.

extern bitboard masks_0[64];
extern bitboard masks_45[64];
extern bitboard masks_90[64];
extern bitboard masks_135[64];
extern int rot_45[64];
extern int rot_135[64];
extern byte diag_shifts_45[64], diag_bitpos_45[64], diag_widths_45[64];
extern byte diag_shifts_135[64], diag_bitpos_135[64], diag_widths_135[64];

extern bitboard knight_attacks[64];
extern bitboard pawn_attacks[2][64];  // [c][s]: the squares a pawn of colour c on s attacks
extern bitboard rook_rays[64];        // rook attacks from s on an empty board
extern bitboard bishop_rays[64];      // bishop attacks from s on an empty board
extern bitboard king_attacks[64];
extern bitboard rank_attacks[64][256];
extern bitboard file_attacks[64][256];
extern bitboard diag_45_attacks[64][256];
extern bitboard diag_135_attacks[64][256];

extern bitboard ranks_ahead[2][64];
extern bitboard adjacent_files[64];

extern hash_t side_key;
extern hash_t piece_keys[768];
extern hash_t en_passant_keys[64];
extern hash_t castle_keys[4];
// The key of a castling right by the square of the rook it names: on a1, h1, a8 and h8 the
// four keys above, so that a standard position keeps its key; 0 off the first and last ranks.
extern hash_t castle_rook_keys[64];

// Per colour, kind and square, what a piece adds to the board's sums: its Zobrist key and
// its two piece-square values, gathered so that placing or lifting a piece reads one entry.
struct Piece_Square {
    hash_t key;
    int32 opening;
    int32 endgame;
};
extern Piece_Square piece_squares[2][6][64];

void init_tables();
hash_t get_zobrist_piece_key(Color c, Kind k, Coord idx);

// The piece-square tables the board sums incrementally; the evaluation owns their meaning.
// Indexed [kind][i], i = square for Black, square ^ 56 for White.
extern const int opening_psq_table[6][64];
extern const int endgame_psq_table[6][64];

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// ---------------------------------------------------------------------------------------------
// The position. A flat value: the search copies it for every move it tries.

// The squares that pawns of colour c standing on the squares of p attack. Turned round, the
// squares from which a pawn of colour c would attack p are pawn_attack_set(p, invert(c)).
inline bitboard pawn_attack_set(bitboard p, Color c) {
    constexpr bitboard FILE_A = 0x0101010101010101ull, FILE_H = FILE_A << 7;
    if (c == WHITE) return ((p & ~FILE_A) << 7) | ((p & ~FILE_H) << 9);
    return ((p & ~FILE_A) >> 9) | ((p & ~FILE_H) >> 7);
}

// What Board::apply does: update every field, or only answer whether the move is legal.
enum class Apply_Scope { ALL, VERDICT };

// Sliding attacks from s along one line, on an occupancy in that line's layout (the rotated-
// board lookups).
inline bitboard rank_attacks_on(Coord s, bitboard occupied) { return rank_attacks[s][(occupied >> (s & 56)) & 0xFF]; }
inline bitboard file_attacks_on(Coord s, bitboard occupied_90) {
    return file_attacks[s][(occupied_90 >> ((s & 7) * 8)) & 0xFF];
}
inline bitboard diag_45_attacks_on(Coord s, bitboard occupied_45) {
    return diag_45_attacks[s][(occupied_45 >> diag_shifts_45[s]) & 0xFF];
}
inline bitboard diag_135_attacks_on(Coord s, bitboard occupied_135) {
    return diag_135_attacks[s][(occupied_135 >> diag_shifts_135[s]) & 0xFF];
}

struct Psq_Sum {
    int32 opening;
    int32 endgame;

    bool operator==(const Psq_Sum&) const = default;
};

struct Board {
    bitboard white = 0, black = 0;
    bitboard pawns = 0, rooks = 0, knights = 0, bishops = 0, queens = 0, kings = 0;
    bitboard occupied = 0, occupied_45 = 0, occupied_90 = 0, occupied_135 = 0;
    Color to_move = WHITE;
    Coord en_passant = 0;
    uint8_t white_castled_kingside : 1;
    uint8_t white_castled_queenside : 1;
    uint8_t white_can_castle_queenside : 1;
    uint8_t white_can_castle_kingside : 1;
    uint8_t black_castled_kingside : 1;
    uint8_t black_castled_queenside : 1;
    uint8_t black_can_castle_queenside : 1;
    uint8_t black_can_castle_kingside : 1;
    // Chess960 rules and notation: castles are generated and written as the king taking its
    // own rook, and the rights may name rooks on any file.
    bool chess960 = false;
    uint16_t half_move_clock = 0;
    uint16_t full_move_number = 0;
    hash_t hash = 0;
    hash_t pawn_hash = 0;
    Score material[2] = {0, 0};
    Psq_Sum psq_sums[2] = {{0, 0}, {0, 0}};
    uint8 piece_counts[2][6] = {};
    uint8 pawn_file_counts[2][8] = {};
    // The square of the rook each castling right names, in the order of the rights (0 White's
    // a-side rook, 1 White's h-side rook, 2 and 3 Black's). These bytes sit where the padding
    // was, so a board is no larger to copy.
    Coord castle_rooks[4] = {0, 7, 56, 63};

    Board();  // the empty board: White to move, all four rights, nobody castled
    // The standard start; with chess960, under Chess960 rules and notation.
    static Board start_position(bool chess960 = false);

    // Every field, one by one, so that a field added later is compared too; the padding,
    // which a copy need not carry over, is not.
    bool operator==(const Board&) const = default;

    // Piece placement (board.cpp)
    void set_piece(Kind k, Color c, Coord idx);
    void set_piece(Kind k, Color c, int rank, int file);
    void clear_piece(Kind k, Color c, Coord idx);
    Kind get_kind(Coord idx) const;
    void set_color(Color c);
    void set_castle_right(int i, bool on);
    bool castle_right(int i) const;
    // Names the rook of right i, the key following when the right is held.
    void set_castle_rook(int i, Coord rook);
    bitboard& color_to_board(Color c) {
        assert(c == WHITE || c == BLACK);
        return c == WHITE ? white : black;
    }
    bitboard color_to_board(Color c) const {
        assert(c == WHITE || c == BLACK);
        return c == WHITE ? white : black;
    }
    bitboard& kind_to_board(Kind k) {
        switch (k) {
        case PAWN: return pawns;
        case ROOK: return rooks;
        case KNIGHT: return knights;
        case BISHOP: return bishops;
        case QUEEN: return queens;
        case KING: return kings;
        default: assert(0); return kings;
        }
    }
    bitboard kind_to_board(Kind k) const { return const_cast<Board*>(this)->kind_to_board(k); }
    hash_t compute_hash() const;
    uint8_t flags() const;  // the eight castling bits, lowest first

    // Performs m; answers whether it was legal. The board is changed either way, except for
    // a king capture, which is refused untouched. Apply_Scope::VERDICT gives the same answer
    // and leaves the board as it was, for a caller that reads nothing of the board after the
    // move: the leaves of a move-path count, the legal-move tests.
    template <Apply_Scope S = Apply_Scope::ALL>
    bool apply(const Move& m);

    // Move generation and attacks (genmoves.cpp)
    void gen_all(Move_Vector& out) const;
    void gen_captures(Move_Vector& out) const;
    void gen_promotions(Move_Vector& out) const;
    bitboard get_pawn_attacks(Color c) const {
        assert(c == WHITE || c == BLACK);
        return pawn_attack_set(pawns & (c == WHITE ? white : black), c);
    }
    bool is_attacked(Coord s, Color by) const;
    bool in_check(Color c) const;
    bitboard get_attacks(Color c) const;
    Move least_valuable_capture(Coord s) const;
    int count_legal_moves() const;
    bool has_both_kings() const;  // positions without them are refused at the edge

    // Sliding attacks from s on the current occupancy. The byte of a rank in occupied, and of
    // a file in occupied_90, is loaded as the byte it is: no shift to work out and apply.
    bitboard rank_attacks_from(Coord s) const { return rank_attacks[s][occupancy_byte(occupied, s >> 3)]; }
    bitboard file_attacks_from(Coord s) const { return file_attacks[s][occupancy_byte(occupied_90, s & 7)]; }
    bitboard diag_45_attacks_from(Coord s) const { return diag_45_attacks_on(s, occupied_45); }
    bitboard diag_135_attacks_from(Coord s) const { return diag_135_attacks_on(s, occupied_135); }
    bitboard rook_attacks_from(Coord s) const { return rank_attacks_from(s) | file_attacks_from(s); }
    bitboard bishop_attacks_from(Coord s) const { return diag_45_attacks_from(s) | diag_135_attacks_from(s); }
    bitboard queen_attacks_from(Coord s) const { return rook_attacks_from(s) | bishop_attacks_from(s); }

  private:
    static uint8_t occupancy_byte(const bitboard& occupancy, int i) {
        static_assert(std::endian::native == std::endian::little, "byte i holds bits 8i to 8i + 7");
        return reinterpret_cast<const uint8_t*>(&occupancy)[i];
    }

  public:
    // FEN and display text (notation/fen.cpp)
    // With chess960 the castling field is read as X-FEN or Shredder-FEN against the pieces,
    // and a field that names no rook fitting the king is refused.
    static Board from_fen(const string_vector& fields, bool position_only, bool chess960 = false);
    static Board from_fen(const std::string& text, bool position_only, bool chess960 = false);
    std::string to_fen() const;
    std::string to_string() const;

    // Coordinate move text (notation/calg.cpp). from_calg answers NULL_MOVE for a text it
    // cannot read; it does not test legality.
    std::string to_calg(const Move& m) const;
    Move from_calg(const std::string& text) const;

    // SAN (notation/san.cpp)
    std::string to_san(const Move& m) const;
    Move from_san(const std::string& text) const;
    [[noreturn]] void san_parse_error(const std::string& text) const;

    // Perft and the hash test (tools/perft.cpp). A negative depth counts nothing (0); divide
    // below depth 1 writes nothing.
    uint64_t perft(int depth) const;
    void divide(int depth) const;
    uint64_t test_hashing(int depth) const;
};
static_assert(std::is_trivially_copyable_v<Board>);

// A board's occupied squares in the four layouts, as the line lookups read them.
struct Occupancies {
    bitboard occupied, occupied_45, occupied_90, occupied_135;
    static Occupancies of(const Board& b) { return {b.occupied, b.occupied_45, b.occupied_90, b.occupied_135}; }
};

std::ostream& operator<<(std::ostream& os, const Board& b);
void print_bitboard(bitboard b);  // to standard error
// The legal move of b that equals m (same squares and promotion), as the generator builds
// it, or NULL_MOVE when m is not legal in b: text and files name moves that may be anything.
Move find_legal_move(const Board& b, const Move& m);
// Why b cannot arise in a game of chess (a side without exactly one king, more pieces than
// promotions give, a pawn on the first or eighth rank, the side not to move in check, a
// castling right without king and rook at home, an en-passant square that no double step
// can have left), or "" when it can.
std::string position_fault(const Board& b);
std::string coord_to_string(Coord c);

inline Coord lowest_square(bitboard b) { return Coord(__builtin_ctzll(b)); }
inline int popcount(bitboard b) { return __builtin_popcountll(b); }

// The attack tests sit here so that apply, the search and the evaluation inline them.
inline bool Board::is_attacked(Coord s, Color by) const {
    bitboard them = by == WHITE ? white : black;
    if (knight_attacks[s] & knights & them) return true;
    if (pawn_attacks[invert(by)][s] & pawns & them) return true;
    if (king_attacks[s] & kings & them) return true;
    // the lookups run only for sliders that stand on one of s's lines at all
    bitboard rq = (rooks | queens) & them & rook_rays[s];
    if (rq && (rook_attacks_from(s) & rq)) return true;
    bitboard bq = (bishops | queens) & them & bishop_rays[s];
    return bq && (bishop_attacks_from(s) & bq);
}

inline bool Board::in_check(Color c) const {
    bitboard king = kings & (c == WHITE ? white : black);
    if (!king) return false;  // a kingless side is refused at the edge; here it is never in check
    return is_attacked(lowest_square(king), invert(c));
}

#include "board/apply.h"
