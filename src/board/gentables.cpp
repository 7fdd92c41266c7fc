// The tables built once at start-up: square layouts of the rotated boards, attack lookups,
// pawn-structure masks and the Zobrist keys.
#include <array>
#include <cassert>
#include <random>

#include "board/board.h"

// Fills the global arrays that answer attack, pawn-mask and hash-key questions by index.
// init_tables first numbers the squares of two diagonal layouts, and the helpers turn that
// numbering into shift, place and width tables per square. Those shape the diagonals that slide
// walks, as it does ranks and files, for each of the 256 occupancy bytes. The hash keys come from
// a single generator, and the piece keys are copied into piece_squares beside the table scores.
// The arrays hold zeros until init_tables has run.
bitboard masks_0[64];
bitboard masks_45[64];
bitboard masks_90[64];
bitboard masks_135[64];
// The rot tables go from bit to square, the inverse of masks_45 and masks_135, which go from
// square to a one-bit mask.
int rot_45[64];
int rot_135[64];
byte diag_shifts_45[64], diag_bitpos_45[64], diag_widths_45[64];
byte diag_shifts_135[64], diag_bitpos_135[64], diag_widths_135[64];

bitboard knight_attacks[64];
bitboard king_attacks[64];
bitboard pawn_attacks[2][64];
bitboard rook_rays[64];
bitboard bishop_rays[64];
bitboard rank_attacks[64][256];
bitboard file_attacks[64][256];
bitboard diag_45_attacks[64][256];
bitboard diag_135_attacks[64][256];

bitboard ranks_ahead[2][64];
bitboard adjacent_files[64];

hash_t side_key;
hash_t piece_keys[768];
hash_t en_passant_keys[64];
hash_t castle_keys[4];
hash_t castle_rook_keys[64];
Piece_Square piece_squares[2][6][64];

// Black's 384 keys come first, then White's, with 64 per kind: White, kind 2, square 10 gives 384
// + 128 + 10 = 522.
hash_t get_zobrist_piece_key(Color c, Kind k, Coord idx) {
    assert(c != NULL_COLOR);
    assert(k != NULL_KIND);
    assert(idx < 64);
    int i = c == WHITE ? 1 : 0;
    int j = k;
    assert((i * (64 * 6) + j * (64) + idx) < 2 * 6 * 64);
    return piece_keys[i * 384 + j * 64 + idx];
}

namespace {

typedef std::array<byte, 64> Byte_Table;

// Both rotated layouts run through fifteen diagonals of lengths 1..8..1; these are the
// per-bit facts of that shared shape.
int diag_length(int d) { return d < 8 ? d + 1 : 15 - d; }

// Selects the diagonal's first bit (0), the place along it (1) or its length (2). Diagonal 2
// covers bits 3 to 5, so bit 4 yields 3, 1 and 3.
Byte_Table per_bit_list(int which) {
    Byte_Table list{};
    int bit = 0;
    for (int d = 0; d < 15; d++) {
        int start = bit;
        for (int p = 0; p < diag_length(d); p++, bit++) {
            if (which == 0)
                list[bit] = byte(start);
            else if (which == 1)
                list[bit] = byte(p);
            else
                list[bit] = byte(diag_length(d));
        }
    }
    return list;
}

Byte_Table to_squares(const Byte_Table& list, const int* rot) {
    Byte_Table t{};
    // Reindexes from bit to square, so rot must already be filled; it names each square once,
    // which leaves no gaps.
    for (int i = 0; i < 64; i++) t[rot[i]] = list[i];
    return t;
}

Byte_Table init_diag_shifts_45() { return to_squares(per_bit_list(0), rot_45); }
Byte_Table init_diag_bitpos_45() { return to_squares(per_bit_list(1), rot_45); }
Byte_Table init_diag_widths_45() { return to_squares(per_bit_list(2), rot_45); }
Byte_Table init_diag_shifts_135() { return to_squares(per_bit_list(0), rot_135); }
Byte_Table init_diag_bitpos_135() { return to_squares(per_bit_list(1), rot_135); }
Byte_Table init_diag_widths_135() { return to_squares(per_bit_list(2), rot_135); }

void copy_table(byte* dst, const Byte_Table& src) {
    for (int i = 0; i < 64; i++) dst[i] = src[i];
}

bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

bitboard leaper(int s, const int (*offsets)[2], int n) {
    bitboard b = 0;
    for (int i = 0; i < n; i++) {
        // File and rank are stepped separately so that a jump cannot wrap round the edge: from h1,
        // adding 10 to the square number would land on b3, but file 9 is rejected.
        int f = s % 8 + offsets[i][0], r = s / 8 + offsets[i][1];
        if (on_board(f, r)) b |= bitboard(1) << (r * 8 + f);
    }
    return b;
}

// Walks one line given as its squares in layout order; pos is the origin's place on it and
// occ the occupancy byte of the line.
bitboard slide(const int* line, int width, int pos, int occ) {
    bitboard b = 0;
    for (int p = pos + 1; p < width; p++) {
        // The square is added before the occupancy test, so the first blocker counts as attacked
        // whichever side owns it. Bits at or beyond width are never looked at, so on a short
        // diagonal they do not affect the result.
        b |= bitboard(1) << line[p];
        if (occ & (1 << p)) break;
    }
    for (int p = pos - 1; p >= 0; p--) {
        b |= bitboard(1) << line[p];
        if (occ & (1 << p)) break;
    }
    return b;
}

hash_t next_key(std::mt19937& gen) {
    // Each call yields 32 bits. Two statements fix which draw becomes the low half; within one
    // expression the order would be unspecified.
    hash_t low = gen();
    hash_t high = gen();
    return low | (high << 32);
}

}  // namespace

// The order of the steps matters: the diagonal shapes need the rot tables, the sliding lookups
// need the shapes, and piece_squares needs finished piece keys.
void init_tables() {
    // 1. plain masks
    for (int s = 0; s < 64; s++) masks_0[s] = bitboard(1) << s;

    // 2. rotated layouts
    int bit = 0;
    for (int start = 0; start < 15; start++) {
        int s = start < 8 ? start * 8 : 56 + (start - 7);  // a1..a8, then b8..h8
        // Minus 7 is one file right and one rank down: the third diagonal puts a3, b2, c1 on bits
        // 3, 4, 5.
        for (int n = 0; n < diag_length(start); n++, s -= 7, bit++) {
            rot_45[bit] = s;
            masks_45[s] = bitboard(1) << bit;
        }
    }
    // Each file becomes one byte with the 8th rank lowest, so a1 goes to bit 7 and a8 to bit 0.
    for (int s = 0; s < 64; s++) masks_90[s] = bitboard(1) << ((s % 8) * 8 + (7 - s / 8));
    bit = 0;
    for (int start = 0; start < 15; start++) {
        int s = start < 8 ? 56 + start : 63 - 8 * (start - 7);  // a8..h8, then h7..h1
        // Minus 9 is one file left and one rank down: the second diagonal puts b8, a7 on bits 1,
        // 2.
        for (int n = 0; n < diag_length(start); n++, s -= 9, bit++) {
            rot_135[bit] = s;
            masks_135[s] = bitboard(1) << bit;
        }
    }

    // 3. diagonal shapes per square
    copy_table(diag_shifts_45, init_diag_shifts_45());
    copy_table(diag_bitpos_45, init_diag_bitpos_45());
    copy_table(diag_widths_45, init_diag_widths_45());
    copy_table(diag_shifts_135, init_diag_shifts_135());
    copy_table(diag_bitpos_135, init_diag_bitpos_135());
    copy_table(diag_widths_135, init_diag_widths_135());

    // 4. leapers, and the pawn captures the generators and attack tests share
    static const int knight_offsets[8][2] = {{2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
    static const int king_offsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static const int white_pawn_offsets[2][2] = {{-1, 1}, {1, 1}};
    static const int black_pawn_offsets[2][2] = {{-1, -1}, {1, -1}};
    for (int s = 0; s < 64; s++) {
        knight_attacks[s] = leaper(s, knight_offsets, 8);
        king_attacks[s] = leaper(s, king_offsets, 8);
        // The two colours mirror each other: pawn_attacks[BLACK][s] is also the set of squares
        // from which a white pawn attacks s.
        pawn_attacks[WHITE][s] = leaper(s, white_pawn_offsets, 2);
        pawn_attacks[BLACK][s] = leaper(s, black_pawn_offsets, 2);
    }

    // 5. sliding lookups: each line as its squares in the bit order of its occupancy byte
    for (int s = 0; s < 64; s++) {
        int rank_line[8], file_line[8];
        for (int i = 0; i < 8; i++) {
            rank_line[i] = (s & 56) + i;
            file_line[i] = (7 - i) * 8 + (s & 7);  // bit 0 is the 8th rank
        }
        int line_45[8], line_135[8];
        int p45 = diag_bitpos_45[s], w45 = diag_widths_45[s];
        int p135 = diag_bitpos_135[s], w135 = diag_widths_135[s];
        // Rebuilds the diagonal from the square's own place on it: b2 (9) has place 1 and width 3,
        // giving 16, 9, 2. Entries past the width stay unset, and slide stops before them.
        for (int p = 0; p < w45; p++) line_45[p] = s - 7 * (p - p45);
        for (int p = 0; p < w135; p++) line_135[p] = s - 9 * (p - p135);
        for (int occ = 0; occ < 256; occ++) {
            rank_attacks[s][occ] = slide(rank_line, 8, s & 7, occ);
            file_attacks[s][occ] = slide(file_line, 8, 7 - s / 8, occ);
            diag_45_attacks[s][occ] = slide(line_45, w45, p45, occ);
            diag_135_attacks[s][occ] = slide(line_135, w135, p135, occ);
        }
        // Occupancy 0 has no blockers, so these are the full rays on an empty board.
        rook_rays[s] = rank_attacks[s][0] | file_attacks[s][0];
        bishop_rays[s] = diag_45_attacks[s][0] | diag_135_attacks[s][0];
    }

    // 6. Zobrist keys: one generator, never reseeded, so every run prints the same hashes
    std::mt19937 gen;  // default seed 5489
    // Every key depends on its place in the sequence of draws, so a draw added or moved here
    // changes all the keys after it.
    side_key = next_key(gen);
    for (int i = 0; i < 768; i++) piece_keys[i] = next_key(gen);
    // Square 0 stands for no en-passant square; its zero key leaves a hash unchanged when XORed
    // in, and no draw is spent on it.
    en_passant_keys[0] = 0;
    for (int i = 1; i < 64; i++) en_passant_keys[i] = next_key(gen);
    for (int i = 0; i < 4; i++) castle_keys[i] = next_key(gen);
    // the rights of Chess960 rooks off the corners draw after every standard key
    const Coord corners[4] = {0, 7, 56, 63};
    // Corner rooks share the standard castling keys, in the order a1, h1, a8, h8.
    for (int i = 0; i < 4; i++) castle_rook_keys[corners[i]] = castle_keys[i];
    for (int s : {1, 2, 3, 4, 5, 6, 57, 58, 59, 60, 61, 62}) castle_rook_keys[s] = next_key(gen);
    for (int c = 0; c < 2; c++)
        for (int k = 0; k < 6; k++)
            for (int s = 0; s < 64; s++) {
                // XOR with 56 flips the rank, so White on a1 and Black on a8 both read table entry
                // 56.
                int i = c == WHITE ? s ^ 56 : s;
                piece_squares[c][k][s] = {get_zobrist_piece_key(Color(c), Kind(k), Coord(s)), opening_psq_table[k][i],
                                          endgame_psq_table[k][i]};
            }

    // 7. pawn-structure masks
    for (int s = 0; s < 64; s++) {
        int rank = s / 8, file = s % 8;
        // The last rank is handled apart because shifting a 64-bit value by 64 is undefined. From
        // e2 the shift is 16, leaving ranks 3 to 8 across all files.
        ranks_ahead[WHITE][s] = rank == 7 ? 0 : ~bitboard(0) << ((rank + 1) * 8);
        ranks_ahead[BLACK][s] = rank == 0 ? 0 : ~bitboard(0) >> ((8 - rank) * 8);
        bitboard files = 0;
        for (int r = 0; r < 8; r++) {
            // The edge tests stop the a-file from wrapping to the h-file of the rank below, and
            // the h-file to the a-file above.
            if (file > 0) files |= bitboard(1) << (r * 8 + file - 1);
            if (file < 7) files |= bitboard(1) << (r * 8 + file + 1);
        }
        adjacent_files[s] = files;
    }
}
