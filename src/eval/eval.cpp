// The static evaluation: material, the phase-blended piece-square sums, mobility, king
// shelter, knight outposts, bishops, rooks on files that White's pawns hold or Black's leave
// open, and the cached pawn structure. Scores are White-minus-Black until the last step turns
// them to the side to move.
#include "eval/eval.h"

#include <cstdlib>

// Laid out like the piece-square tables: first row White's eighth rank, Black's first.
const int Eval::knight_outpost_table[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 4, 4, 4, 4, 1, 0,  //
    0, 2, 6, 8, 8, 6, 2, 0,  //
    0, 1, 4, 4, 4, 4, 1, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
};

namespace {

constexpr bitboard FILE_A = 0x0101010101010101ull;
constexpr bitboard RANK_1 = 0xFFull;
constexpr bitboard LOWER_HALF = 0x00000000FFFFFFFFull;  // ranks 1 to 4
constexpr bitboard UPPER_HALF = ~LOWER_HALF;

constexpr bitboard sq(int file, int rank) { return 1ull << (rank * 8 + file); }

constexpr int king_distance(int a, int b) {
    int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    df = df < 0 ? -df : df;
    dr = dr < 0 ? -dr : dr;
    return df > dr ? df : dr;
}

// The tropism bonus of a piece on s towards a king on k, for every pair of squares; row 64,
// all zeros, stands for a missing king (outside the evaluation's contract), so the mobility
// loops never test for it.
struct Tropism_Table {
    int8_t bonus[65][64];
    constexpr Tropism_Table() : bonus() {
        for (int k = 0; k < 64; k++)
            for (int s = 0; s < 64; s++) bonus[k][s] = int8_t(Eval::king_tropism[king_distance(s, k)]);
    }
};
constexpr Tropism_Table tropism_table;

// One bit per file that holds a pawn of the given set.
inline unsigned occupied_files(bitboard pawns) {
    pawns |= pawns >> 32;
    pawns |= pawns >> 16;
    pawns |= pawns >> 8;
    return unsigned(pawns & 0xFF);
}

// The files as a byte spread back to whole files of the board.
inline bitboard file_mask(unsigned files) { return (files & 0xFF) * FILE_A; }

// The files where White has a pawn or Black has none.
inline bitboard rook_files_of(const Board& b) {
    return file_mask(occupied_files(b.pawns & b.white) | ~occupied_files(b.pawns & b.black));
}

inline int table_index(int s, Color c) { return c == WHITE ? s ^ 56 : s; }

inline int king_square(bitboard king) { return king ? lowest_square(king) : 64; }

// What a side's pieces score by where they stand: mobility, and the knights' outposts.
struct Piece_Terms {
    int mobility = 0, outposts = 0;
};

// Mobility: the squares every rook, knight, bishop and queen of colour c reaches, weighted by
// kind, plus those in the enemy half and the tropism towards the enemy king. Outposts: the
// knights that an own pawn defends and no enemy pawn attacks, found in the knights' loop.
inline Piece_Terms piece_terms_of(const Board& b, Color c, bitboard own, bitboard enemy) {
    const bitboard reach = ~own;
    const bitboard enemy_half = c == WHITE ? UPPER_HALF : LOWER_HALF;
    const int8_t* tropism = tropism_table.bonus[king_square(b.kings & enemy)];
    const bitboard own_pawns = b.pawns & own, enemy_pawns = b.pawns & enemy;
    Piece_Terms t;
    int& score = t.mobility;
    // one loop per kind, written out: a loop shared through a callback kept more in memory
    for (bitboard x = b.rooks & own; x; x &= x - 1) {
        const Coord s = lowest_square(x);
        const bitboard a = b.rook_attacks_from(s) & reach;
        score += 5 * popcount(a) + popcount(a & enemy_half) + tropism[s];
    }
    for (bitboard x = b.knights & own; x; x &= x - 1) {
        const Coord s = lowest_square(x);
        const bitboard a = knight_attacks[s] & reach;
        score += 6 * popcount(a) + popcount(a & enemy_half) + tropism[s];
        // an own pawn defends s from where a pawn of the other colour on s would attack
        if ((pawn_attacks[invert(c)][s] & own_pawns) && !(pawn_attacks[c][s] & enemy_pawns))
            t.outposts += Eval::knight_outpost_table[table_index(s, c)];
    }
    for (bitboard x = b.bishops & own; x; x &= x - 1) {
        const Coord s = lowest_square(x);
        const bitboard a = b.bishop_attacks_from(s) & reach;
        score += 8 * popcount(a) + popcount(a & enemy_half) + tropism[s];
    }
    for (bitboard x = b.queens & own; x; x &= x - 1) {
        const Coord s = lowest_square(x);
        const bitboard a = b.queen_attacks_from(s) & reach;
        score += 4 * popcount(a) + popcount(a & enemy_half) + tropism[s];
    }
    return t;
}

// Per colour and king square, the three files whose pawns shelter the king: a king on its
// first rank on the wings (files a-c or f-h); none elsewhere, nor for a missing king (64).
struct Shelter_Table {
    bitboard files[2][65];
    constexpr Shelter_Table() : files() {
        for (int c = 0; c < 2; c++)
            for (int s = 0; s < 64; s++) {
                int file = s & 7, home = c == WHITE ? 0 : 7;
                if ((s >> 3) != home || file == 3 || file == 4) continue;
                files[c][s] = (file <= 2 ? 0x07ull : 0xE0ull) * FILE_A;
            }
    }
};
constexpr Shelter_Table shelter_table;

// 10 for each sheltering file with an own pawn on the second rank, else 5 with one on the
// third; 35 more for a side that has castled.
inline int shelter_of(const Board& b, Color c, bitboard own, bool castled) {
    const bitboard files = shelter_table.files[c][king_square(b.kings & own)];
    const bitboard pawns = b.pawns & own & files;
    const bitboard second = pawns & (RANK_1 << (c == WHITE ? 8 : 48));
    // a third-rank pawn counts only on a file whose second-rank square holds none
    const bitboard covered = c == WHITE ? second << 8 : second >> 8;
    const bitboard third = pawns & (RANK_1 << (c == WHITE ? 16 : 40)) & ~covered;
    return 10 * popcount(second) + 5 * popcount(third) + (castled ? 35 : 0);
}

// One slot per entry of the trapped-bishop patterns: the bishop's square, the enemy pawn that
// shuts it in, and the cost.
struct Trap {
    bitboard bishop, pawn;
    int score;
};
constexpr Trap traps[2][4] = {
    {{sq(0, 6), sq(1, 5), -150}, {sq(7, 6), sq(6, 5), -150}, {sq(0, 5), sq(1, 4), -75}, {sq(7, 5), sq(6, 4), -75}},
    {{sq(0, 1), sq(1, 2), -150}, {sq(7, 1), sq(6, 2), -150}, {sq(0, 2), sq(1, 3), -75}, {sq(7, 2), sq(6, 3), -75}},
};
// The squares where a bishop of each colour can be trapped: most positions have none there.
constexpr bitboard trap_squares[2] = {sq(0, 6) | sq(7, 6) | sq(0, 5) | sq(7, 5),
                                      sq(0, 1) | sq(7, 1) | sq(0, 2) | sq(7, 2)};

inline int bishops_of(const Board& b, Color c, bitboard own_bishops, bitboard enemy_pawns) {
    int score = 0;
    if (own_bishops & trap_squares[c])
        for (const Trap& t : traps[c])
            if ((own_bishops & t.bishop) && (enemy_pawns & t.pawn)) score += t.score;
    if (b.piece_counts[c][BISHOP] > 1) score += 15;
    return score;
}

inline bool castled_white(const Board& b) { return b.white_castled_kingside || b.white_castled_queenside; }
inline bool castled_black(const Board& b) { return b.black_castled_kingside || b.black_castled_queenside; }

}  // namespace

void Eval::fill_counts() {
    for (int c = WHITE; c <= BLACK; c++) {
        const uint8* n = b.piece_counts[c];
        pawn_count[c] = n[PAWN];
        major_count[c] = n[ROOK] + n[QUEEN];
        minor_count[c] = n[KNIGHT] + n[BISHOP];
    }
    rook_files = rook_files_of(b);
}

bool Eval::cannot_win(Color c) const {
    if (pawn_count[c] != 0 || major_count[c] != 0) return false;
    int knights = b.piece_counts[c][KNIGHT];
    if (knights == 1) return true;
    if (knights != 0) return false;
    bitboard bishops = b.bishops & b.color_to_board(c);
    return (bishops & light_squares) == 0 || (bishops & dark_squares) == 0;
}

int Eval::mobility(Color c) const {
    return piece_terms_of(b, c, b.color_to_board(c), b.color_to_board(invert(c))).mobility;
}

int Eval::king_shelter(Color c) const {
    return shelter_of(b, c, b.color_to_board(c), c == WHITE ? castled_white(b) : castled_black(b));
}

int Eval::knight_outposts(Color c) const {
    return piece_terms_of(b, c, b.color_to_board(c), b.color_to_board(invert(c))).outposts;
}

int Eval::bishops(Color c) const {
    return bishops_of(b, c, b.bishops & b.color_to_board(c), b.pawns & b.color_to_board(invert(c)));
}

int Eval::rook_bonus(Color c) const { return 5 * popcount(b.rooks & b.color_to_board(c) & rook_files); }

int Eval::piece_square() const {
    int total = b.material[WHITE] + b.material[BLACK];
    int opening = b.psq_sums[WHITE].opening - b.psq_sums[BLACK].opening;
    int endgame = b.psq_sums[WHITE].endgame - b.psq_sums[BLACK].endgame;
    // Not clamped: past 8150 (extra queens) the endgame weight turns negative, by design.
    return (total * opening + (total_material - total) * endgame) / total_material;
}

Score Eval::score() {
    // The pawn term comes last; its slot is most likely far away in memory, so its fetch
    // starts now and runs while the other terms are computed.
    __builtin_prefetch(&pawns.slot(b.pawn_hash));
    const bitboard white = b.white, black = b.black;

    // A side with a pawn, a rook or a queen can always win: the counts are needed only when
    // one side has none of them.
    int win = 0;
    const bitboard winners = b.pawns | b.rooks | b.queens;
    if (!(winners & white) || !(winners & black)) {
        fill_counts();
        bool white_lost = cannot_win(WHITE), black_lost = cannot_win(BLACK);
        if (white_lost && black_lost) return 0;
        win = white_lost ? -win_adjustment : black_lost ? win_adjustment : 0;
    }

    const bitboard files = rook_files_of(b);

    auto side = [&](Color c, bitboard own, bitboard enemy) {
        const Piece_Terms t = piece_terms_of(b, c, own, enemy);
        int s = t.mobility + 3 * t.outposts;
        s += shelter_of(b, c, own, c == WHITE ? castled_white(b) : castled_black(b));
        s += bishops_of(b, c, b.bishops & own, b.pawns & enemy);
        s += 5 * popcount(b.rooks & own & files);
        return s;
    };
    int sum = b.material[WHITE] - b.material[BLACK] + piece_square() + win;
    sum += side(WHITE, white, black);
    sum -= side(BLACK, black, white);
    sum += pawn_score();

    return b.to_move == WHITE ? sum : -sum;
}
