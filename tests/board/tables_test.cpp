// The start-up tables: rotated layouts, attack lookups, pawn masks and Zobrist keys.
#include <sstream>

#include "helpers.h"

namespace {

// Checks the global lookup tables against sources that do not use them: a replay of the key
// generator, layouts written out as square names, and a ray scan that walks the board step by
// step. Each test calls ensure_tables before it reads a table. The exhaustive sliding test covers
// the tables alone, while the random-board test also covers the rotated occupancies that Board
// keeps through set_piece.
int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

bitboard squares(std::initializer_list<const char*> names) {
    bitboard b = 0;
    for (const char* n : names) b |= bitboard(1) << sq(n);
    return b;
}

// Position i of the result is the square stored at bit i of a rotated board. Words split on
// whitespace, so the string pieces passed in need their trailing spaces: a fused "g1a8" would be
// read as g1 alone and leave fewer than 64 entries.
std::vector<int> layout(const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) out.push_back(sq(word.c_str()));
    return out;
}

// Plain ray scan on an ordinary occupancy bitboard, stopping after the first blocker.
bitboard ray_scan(int s, bitboard occ, const int (*dirs)[2], int n) {
    bitboard b = 0;
    for (int d = 0; d < n; d++) {
        // File and rank are stepped separately, so a ray ends at the edge and cannot wrap to the
        // next rank. It starts one step away from s, which keeps s out of the result even when occ
        // contains it.
        int f = s % 8 + dirs[d][0], r = s / 8 + dirs[d][1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            // The square is added before the blocker test, so the first occupied square is part of
            // the attack set whatever its colour.
            b |= bitboard(1) << (r * 8 + f);
            if (occ & (bitboard(1) << (r * 8 + f))) break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return b;
}

const int RANK_DIRS[2][2] = {{1, 0}, {-1, 0}};
const int FILE_DIRS[2][2] = {{0, 1}, {0, -1}};
const int DIAG_45_DIRS[2][2] = {{1, -1}, {-1, 1}};   // file + rank constant
const int DIAG_135_DIRS[2][2] = {{1, 1}, {-1, -1}};  // file - rank constant

TEST(Tables, ZobristKeysAreTheFixedSequence) {
    ensure_tables();
    EXPECT_EQ(side_key, 0x22AE9EF6D091BB5Cull);
    EXPECT_EQ(piece_keys[0], 0xD5C31F79E7E1FAEEull);
    EXPECT_EQ(en_passant_keys[0], 0u);
    // the keys come from one generator in a fixed order: side, pieces, en passant 1..63, castling
    std::mt19937 gen;
    auto next = [&] {
        // The low half is drawn in its own statement because C++ leaves the order of two calls
        // within one | expression unspecified, and swapped halves would give other keys.
        hash_t lo = gen();
        return lo | hash_t(gen()) << 32;
    };
    EXPECT_EQ(next(), side_key);
    for (int i = 0; i < 768; i++) ASSERT_EQ(next(), piece_keys[i]) << i;
    // Starts at 1 because index 0 holds zero and uses up no draw. Drawing for it would shift the
    // castling keys checked next.
    for (int i = 1; i < 64; i++) ASSERT_EQ(next(), en_passant_keys[i]) << i;
    for (int i = 0; i < 4; i++) ASSERT_EQ(next(), castle_keys[i]) << i;
}

TEST(Tables, PieceKeyIndex) {
    ensure_tables();
    // The index is colour offset + kind * 64 + square, with White in the upper half at 384 = 6 *
    // 64. Black's last entry is the king on h8: 5 * 64 + 63 = 383.
    EXPECT_EQ(get_zobrist_piece_key(WHITE, PAWN, 0), piece_keys[384]);
    EXPECT_EQ(get_zobrist_piece_key(BLACK, KING, 63), piece_keys[383]);
    EXPECT_EQ(get_zobrist_piece_key(BLACK, PAWN, 0), piece_keys[0]);
    EXPECT_EQ(get_zobrist_piece_key(WHITE, QUEEN, 12), piece_keys[384 + 4 * 64 + 12]);
}

TEST(Tables, RotatedLayoutsFollowTheDiagonals) {
    ensure_tables();
    const std::vector<int> l45 = layout(
        "a1 a2 b1 a3 b2 c1 a4 b3 c2 d1 a5 b4 c3 d2 e1 a6 b5 c4 d3 e2 f1 a7 b6 c5 d4 e3 f2 g1 "
        "a8 b7 c6 d5 e4 f3 g2 h1 b8 c7 d6 e5 f4 g3 h2 c8 d7 e6 f5 g4 h3 d8 e7 f6 g5 h4 "
        "e8 f7 g6 h5 f8 g7 h6 g8 h7 h8");
    const std::vector<int> l135 = layout(
        "a8 b8 a7 c8 b7 a6 d8 c7 b6 a5 e8 d7 c6 b5 a4 f8 e7 d6 c5 b4 a3 g8 f7 e6 d5 c4 b3 a2 "
        "h8 g7 f6 e5 d4 c3 b2 a1 h7 g6 f5 e4 d3 c2 b1 h6 g5 f4 e3 d2 c1 h5 g4 f3 e2 d1 "
        "h4 g3 f2 e1 h3 g2 f1 h2 g1 h1");
    ASSERT_EQ(l45.size(), 64u);
    ASSERT_EQ(l135.size(), 64u);
    for (int i = 0; i < 64; i++) {
        // rot_45 leads from bit to square and masks_45 from square to bit, so the pair must be
        // inverse to each other; the same holds for the 135 tables.
        EXPECT_EQ(rot_45[i], l45[i]) << i;
        EXPECT_EQ(masks_45[l45[i]], bitboard(1) << i) << i;
        EXPECT_EQ(rot_135[i], l135[i]) << i;
        EXPECT_EQ(masks_135[l135[i]], bitboard(1) << i) << i;
        EXPECT_EQ(masks_0[i], bitboard(1) << i);
    }
    // In the 90 layout each file fills one byte, counted down from rank 8: a8 is bit 0, a1 bit 7,
    // b8 bit 8.
    EXPECT_EQ(masks_90[sq("a8")], 1u);
    EXPECT_EQ(masks_90[sq("a1")], bitboard(1) << 7);
    EXPECT_EQ(masks_90[sq("b8")], bitboard(1) << 8);
    EXPECT_EQ(masks_90[sq("h1")], bitboard(1) << 63);

    const int starts[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
    int bit = 0;
    for (int d = 0; d < 15; d++) {
        int width = d < 8 ? d + 1 : 15 - d;
        // bit runs on across diagonals while p restarts. The tables are indexed by square, hence
        // the detour through the layout: d4 is bit 24 of the 45 layout, on the diagonal starting
        // at 21, so its position is 3 and its width 7.
        for (int p = 0; p < width; p++, bit++) {
            EXPECT_EQ(diag_shifts_45[l45[bit]], starts[d]);
            EXPECT_EQ(diag_bitpos_45[l45[bit]], p);
            EXPECT_EQ(diag_widths_45[l45[bit]], width);
            EXPECT_EQ(diag_shifts_135[l135[bit]], starts[d]);
            EXPECT_EQ(diag_bitpos_135[l135[bit]], p);
            EXPECT_EQ(diag_widths_135[l135[bit]], width);
        }
    }
}

TEST(Tables, LookupEdgeCases) {
    ensure_tables();
    int a1 = sq("a1"), d4 = sq("d4");
    EXPECT_EQ(rank_attacks[a1][0], squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    EXPECT_EQ(file_attacks[a1][0], squares({"a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
    // Bits 0 and 4 stand for a1 and e1. The slider's own bit has no effect, and the ray ends on e1
    // with that square included.
    EXPECT_EQ(rank_attacks[a1][0b00010001], squares({"b1", "c1", "d1", "e1"}));

    Board b;
    b.set_piece(BISHOP, WHITE, Coord(d4));
    b.set_piece(PAWN, WHITE, Coord(sq("b2")));
    b.set_piece(PAWN, BLACK, Coord(sq("f6")));
    // The white pawn on b2 and the black one on f6 are both in the set, as the lookup does not
    // look at colour.
    EXPECT_EQ(b.diag_135_attacks_from(Coord(d4)), squares({"c3", "b2", "e5", "f6"}));
    EXPECT_EQ(diag_45_attacks[d4][0], squares({"a7", "b6", "c5", "e3", "f2", "g1"}));

    EXPECT_EQ(knight_attacks[a1], squares({"b3", "c2"}));
    EXPECT_EQ(king_attacks[sq("h8")], squares({"g8", "g7", "h7"}));
    EXPECT_EQ(knight_attacks[sq("e4")], squares({"d2", "f2", "c3", "g3", "c5", "g5", "d6", "f6"}));
    EXPECT_EQ(pawn_attacks[WHITE][sq("a2")], squares({"b3"}));
    EXPECT_EQ(pawn_attacks[BLACK][sq("e5")], squares({"d4", "f4"}));
    EXPECT_EQ(pawn_attacks[WHITE][sq("c8")], 0u);
    EXPECT_EQ(pawn_attacks[BLACK][sq("c1")], 0u);
}

TEST(Tables, SlidingLookupsAgreeWithRayScansForEveryLineOccupancy) {
    ensure_tables();
    // every square and every occupancy of its line, read back in the line's own bit order
    for (int s = 0; s < 64; s++) {
        // All 256 indexes are tried even on short diagonals. Bits beyond the width are dropped
        // from d45 and d135, so the table has to ignore them: a1 is alone on its 45 diagonal, and
        // all its entries there must be empty.
        for (int occ = 0; occ < 256; occ++) {
            bitboard rank_occ = 0, file_occ = 0, d45 = 0, d135 = 0;
            for (int i = 0; i < 8; i++) {
                if (!(occ & (1 << i))) continue;
                rank_occ |= bitboard(1) << ((s & 56) + i);
                // Bit i of a file's occupancy counts down from rank 8, as in the 90 layout, so it
                // is placed on row 7 - i.
                file_occ |= bitboard(1) << ((7 - i) * 8 + (s & 7));
            }
            for (int i = 0; i < 64; i++) {
                int p = i - diag_shifts_45[s];
                if (p >= 0 && p < diag_widths_45[s] && (occ & (1 << p))) d45 |= bitboard(1) << rot_45[i];
                p = i - diag_shifts_135[s];
                if (p >= 0 && p < diag_widths_135[s] && (occ & (1 << p))) d135 |= bitboard(1) << rot_135[i];
            }
            ASSERT_EQ(rank_attacks[s][occ], ray_scan(s, rank_occ, RANK_DIRS, 2)) << s << " " << occ;
            ASSERT_EQ(file_attacks[s][occ], ray_scan(s, file_occ, FILE_DIRS, 2)) << s << " " << occ;
            ASSERT_EQ(diag_45_attacks[s][occ], ray_scan(s, d45, DIAG_45_DIRS, 2)) << s << " " << occ;
            ASSERT_EQ(diag_135_attacks[s][occ], ray_scan(s, d135, DIAG_135_DIRS, 2)) << s << " " << occ;
        }
    }
}

TEST(Tables, BoardLookupsAgreeWithRayScansOnRandomBoards) {
    ensure_tables();
    std::mt19937 rng(7);
    for (int trial = 0; trial < 3000; trial++) {
        Board b;
        // Runs from 1 to 40 pieces expected on 64 squares, so nearly empty and crowded boards both
        // occur.
        int density = 1 + trial % 40;
        for (int s = 0; s < 64; s++)
            if (int(rng() % 64) < density) b.set_piece(KNIGHT, (rng() & 1) ? WHITE : BLACK, Coord(s));
        for (int s = 0; s < 64; s++) {
            Coord c = Coord(s);
            // Compares with a scan of the ordinary occupancy, so a rotated board that set_piece
            // failed to keep in step would show up here.
            ASSERT_EQ(b.rank_attacks_from(c), ray_scan(s, b.occupied, RANK_DIRS, 2));
            ASSERT_EQ(b.file_attacks_from(c), ray_scan(s, b.occupied, FILE_DIRS, 2));
            ASSERT_EQ(b.diag_45_attacks_from(c), ray_scan(s, b.occupied, DIAG_45_DIRS, 2));
            ASSERT_EQ(b.diag_135_attacks_from(c), ray_scan(s, b.occupied, DIAG_135_DIRS, 2));
            ASSERT_EQ(rook_rays[s], ray_scan(s, 0, RANK_DIRS, 2) | ray_scan(s, 0, FILE_DIRS, 2));
            ASSERT_EQ(bishop_rays[s], ray_scan(s, 0, DIAG_45_DIRS, 2) | ray_scan(s, 0, DIAG_135_DIRS, 2));
        }
    }
}

TEST(Tables, PawnStructureMasks) {
    ensure_tables();
    EXPECT_EQ(ranks_ahead[WHITE][sq("h8")], 0u);
    EXPECT_EQ(ranks_ahead[BLACK][sq("a1")], 0u);
    // The set spans whole ranks, not just the square's own file: for White on c6 it is all of
    // ranks 7 and 8, for Black on f2 all of rank 1.
    EXPECT_EQ(ranks_ahead[WHITE][sq("c6")], squares({"a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8",
                                                     "d8", "e8", "f8", "g8", "h8"}));
    EXPECT_EQ(ranks_ahead[BLACK][sq("f2")], 0xFFull);
    EXPECT_EQ(ranks_ahead[WHITE][sq("a1")], ~0xFFull);
    const bitboard file_a = 0x0101010101010101ull;
    // Whole neighbouring files whatever the rank, without the square's own. Edge files have one
    // neighbour, so a5 gives only the b-file, while d7 gives c and e.
    EXPECT_EQ(adjacent_files[sq("a5")], file_a << 1);
    EXPECT_EQ(adjacent_files[sq("h2")], file_a << 6);
    EXPECT_EQ(adjacent_files[sq("d7")], (file_a << 2) | (file_a << 4));
}

}  // namespace
