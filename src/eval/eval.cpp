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

inline bitboard rook_attacks(const Board& b, int s) {
    return rank_attacks[s][(b.occupied >> (8 * (s >> 3))) & 0xFF] |
           file_attacks[s][(b.occupied_90 >> (8 * (s & 7))) & 0xFF];
}

inline bitboard bishop_attacks(const Board& b, int s) {
    return diag_45_attacks[s][(b.occupied_45 >> diag_shifts_45[s]) & 0xFF] |
           diag_135_attacks[s][(b.occupied_135 >> diag_shifts_135[s]) & 0xFF];
}

constexpr int king_distance(int a, int b) {
    int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    df = df < 0 ? -df : df;
    dr = dr < 0 ? -dr : dr;
    return df > dr ? df : dr;
}

// The tropism bonus of a piece on s towards a king on k, for every pair of squares: the
// mobility term asks for it once per piece.
struct Tropism_Table {
    int8_t bonus[64][64];
    constexpr Tropism_Table() : bonus() {
        for (int s = 0; s < 64; s++)
            for (int k = 0; k < 64; k++) bonus[s][k] = int8_t(Eval::king_tropism[king_distance(s, k)]);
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

inline int table_index(int s, Color c) { return c == WHITE ? s ^ 56 : s; }

// One slot per entry of the trapped-bishop patterns: the bishop's square, the enemy pawn that
// shuts it in, and the cost.
struct Trap {
    bitboard bishop, pawn;
    int score;
};
constexpr Trap traps[2][4] = {
    {{sq(0, 6), sq(1, 5), -150},
     {sq(7, 6), sq(6, 5), -150},
     {sq(0, 5), sq(1, 4), -75},
     {sq(7, 5), sq(6, 4), -75}},
    {{sq(0, 1), sq(1, 2), -150},
     {sq(7, 1), sq(6, 2), -150},
     {sq(0, 2), sq(1, 3), -75},
     {sq(7, 2), sq(6, 3), -75}},
};

}  // namespace

Eval::Eval(const Board& board, Score a, Score be, Pawn_Hash_Table& cache)
    : b(board), alpha(a), beta(be), pawns(cache) {
    (void)alpha;
    (void)beta;
}

void Eval::fill_counts() {
    for (int c = WHITE; c <= BLACK; c++) {
        const uint8* n = b.piece_counts[c];
        pawn_count[c] = n[PAWN];
        major_count[c] = n[ROOK] + n[QUEEN];
        minor_count[c] = n[KNIGHT] + n[BISHOP];
    }
    // a file where White has a pawn or Black has none
    rook_files = file_mask(occupied_files(b.pawns & b.white) | ~occupied_files(b.pawns & b.black));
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
    const bitboard own = b.color_to_board(c);
    const bitboard enemy_half = c == WHITE ? UPPER_HALF : LOWER_HALF;
    const bitboard enemy_kings = b.kings & b.color_to_board(invert(c));
    // Without an enemy king (outside the evaluation's contract) the tropism term is dropped.
    const int king = enemy_kings ? lowest_square(enemy_kings) : -1;
    const int8_t* tropism = king >= 0 ? tropism_table.bonus[king] : nullptr;
    int score = 0;

    auto add = [&](int s, bitboard attacks, int weight) {
        bitboard a = attacks & ~own;
        score += weight * popcount(a) + popcount(a & enemy_half);
        if (tropism) score += tropism[s];
    };
    for (bitboard x = b.rooks & own; x; x &= x - 1) {
        int s = lowest_square(x);
        add(s, rook_attacks(b, s), 5);
    }
    for (bitboard x = b.knights & own; x; x &= x - 1) {
        int s = lowest_square(x);
        add(s, knight_attacks[s], 6);
    }
    for (bitboard x = b.bishops & own; x; x &= x - 1) {
        int s = lowest_square(x);
        add(s, bishop_attacks(b, s), 8);
    }
    for (bitboard x = b.queens & own; x; x &= x - 1) {
        int s = lowest_square(x);
        add(s, rook_attacks(b, s) | bishop_attacks(b, s), 4);
    }
    return score;
}

int Eval::king_shelter(Color c) const {
    const bitboard own = b.color_to_board(c);
    int score = 0;
    bitboard king = b.kings & own;
    if (king) {
        int s = lowest_square(king);
        int home_rank = c == WHITE ? 0 : 7;
        int file = s & 7;
        if ((s >> 3) == home_rank && (file <= 2 || file >= 5)) {
            int first = file <= 2 ? 0 : 5;
            bitboard pawns = b.pawns & own;
            bitboard second = RANK_1 << (8 * (c == WHITE ? 1 : 6));
            bitboard third = RANK_1 << (8 * (c == WHITE ? 2 : 5));
            for (int f = first; f < first + 3; f++) {
                bitboard on_file = pawns & (FILE_A << f);
                if (on_file & second)
                    score += 10;
                else if (on_file & third)
                    score += 5;
            }
        }
    }
    bool castled = c == WHITE ? (b.white_castled_kingside || b.white_castled_queenside)
                              : (b.black_castled_kingside || b.black_castled_queenside);
    if (castled) score += 35;
    return score;
}

int Eval::knight_outposts(Color c) const {
    bitboard knights = b.knights & b.color_to_board(c);
    if (!knights) return 0;
    bitboard outposts = knights & b.get_pawn_attacks(c) & ~b.get_pawn_attacks(invert(c));
    int score = 0;
    for (; outposts; outposts &= outposts - 1)
        score += knight_outpost_table[table_index(lowest_square(outposts), c)];
    return score;
}

int Eval::bishops(Color c) const {
    const bitboard own_bishops = b.bishops & b.color_to_board(c);
    const bitboard enemy_pawns = b.pawns & b.color_to_board(invert(c));
    int score = 0;
    for (const Trap& t : traps[c])
        if ((own_bishops & t.bishop) && (enemy_pawns & t.pawn)) score += t.score;
    if (b.piece_counts[c][BISHOP] > 1) score += 15;
    return score;
}

int Eval::rook_bonus(Color c) const {
    return 5 * popcount(b.rooks & b.color_to_board(c) & rook_files);
}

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
    __builtin_prefetch(&pawns.entries[b.pawn_hash % Pawn_Hash_Table::size]);
    fill_counts();

    bool white_lost = cannot_win(WHITE), black_lost = cannot_win(BLACK);
    if (white_lost && black_lost) return 0;
    int win = white_lost ? -win_adjustment : black_lost ? win_adjustment : 0;

    int sum = b.material[WHITE] - b.material[BLACK] + piece_square() + win;
    sum += mobility(WHITE) - mobility(BLACK);
    sum += king_shelter(WHITE) - king_shelter(BLACK);
    sum += bishops(WHITE) - bishops(BLACK);
    sum += 3 * (knight_outposts(WHITE) - knight_outposts(BLACK));
    sum += rook_bonus(WHITE) - rook_bonus(BLACK);
    sum += pawn_score();

    return b.to_move == WHITE ? sum : -sum;
}
