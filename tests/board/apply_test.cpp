// apply against a plain reference: every pseudo-legal move of many positions, from random
// games and from odd positions read from text, must leave every field exactly as a simple
// piece-by-piece rebuild does and give the same verdict as a square-by-square attack scan.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "helpers.h"

namespace {

// Attack by walking the board from s, one step at a time.
bool attacked_by_scan(const Board& b, int s, Color by) {
    bitboard them = by == WHITE ? b.white : b.black;
    auto has = [&](int f, int r, bitboard kinds) {
        return f >= 0 && f < 8 && r >= 0 && r < 8 && (them & kinds & (bitboard(1) << (r * 8 + f)));
    };
    int f = s % 8, r = s / 8;
    static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (auto& d : knight)
        if (has(f + d[0], r + d[1], b.knights)) return true;
    for (int df = -1; df <= 1; df++)
        for (int dr = -1; dr <= 1; dr++)
            if ((df || dr) && has(f + df, r + dr, b.kings)) return true;
    int pawn_rank = by == WHITE ? r - 1 : r + 1;  // where an attacking pawn stands
    if (has(f - 1, pawn_rank, b.pawns) || has(f + 1, pawn_rank, b.pawns)) return true;
    static const int lines[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 8; i++) {
        bitboard sliders = (i < 4 ? b.rooks : b.bishops) | b.queens;
        for (int ff = f + lines[i][0], rr = r + lines[i][1]; ff >= 0 && ff < 8 && rr >= 0 && rr < 8;
             ff += lines[i][0], rr += lines[i][1]) {
            bitboard m = bitboard(1) << (rr * 8 + ff);
            if (b.occupied & m) {
                if (them & sliders & m) return true;
                break;
            }
        }
    }
    return false;
}

bool king_attacked_by_scan(const Board& b, Color c) {
    bitboard king = b.kings & (c == WHITE ? b.white : b.black);
    return king && attacked_by_scan(b, __builtin_ctzll(king), invert(c));
}

void drop_right(Board& b, int i) { b.set_castle_right(i, false); }

// apply written the long way, for generated moves only: lift and place pieces one at a time.
bool reference_apply(Board& b, const Move& m) {
    Kind kind = m.get_kind(), capture = m.get_capture(), promote = m.get_promote();
    if (capture == KING) return false;
    Color us = b.to_move, them = invert(us);
    int from = m.from, to = m.to;
    b.half_move_clock = capture == NULL_KIND && kind != PAWN ? b.half_move_clock + 1 : 0;
    if (us == BLACK) b.full_move_number++;

    int ep = 0;
    if (kind == PAWN && (to - from == 16 || from - to == 16)) ep = (from + to) / 2;
    if (m.en_passant && b.en_passant) {
        int victim = us == WHITE ? b.en_passant - 8 : b.en_passant + 8;
        if (b.pawns & (us == WHITE ? b.black : b.white) & (bitboard(1) << victim))
            b.clear_piece(PAWN, them, Coord(victim));
    }
    b.hash ^= en_passant_keys[b.en_passant] ^ en_passant_keys[ep];
    b.en_passant = Coord(ep);

    if (kind == KING) {
        drop_right(b, us == WHITE ? 0 : 2);
        drop_right(b, us == WHITE ? 1 : 3);
    }
    if (kind == KING && (from == 4 || from == 60) && (to - from == 2 || from - to == 2)) {
        int rook_from = to > from ? from + 3 : from - 4, rook_to = (from + to) / 2;
        bool legal =
            !attacked_by_scan(b, from, them) && !attacked_by_scan(b, rook_to, them) && !attacked_by_scan(b, to, them);
        b.clear_piece(KING, us, Coord(from));
        b.set_piece(KING, us, Coord(to));
        b.clear_piece(ROOK, us, Coord(rook_from));
        b.set_piece(ROOK, us, Coord(rook_to));
        b.set_color(them);
        if (us == WHITE)
            (to > from ? b.white_castled_kingside : b.white_castled_queenside) = 1;
        else
            (to > from ? b.black_castled_kingside : b.black_castled_queenside) = 1;
        return legal;
    }
    if (kind == ROOK || capture == ROOK) {
        const int corners[4] = {0, 7, 56, 63};
        for (int i = 0; i < 4; i++)
            if (from == corners[i] || to == corners[i]) drop_right(b, i);
    }
    b.set_color(them);
    if (capture != NULL_KIND && !m.en_passant) b.clear_piece(capture, them, Coord(to));
    b.clear_piece(kind, us, Coord(from));
    b.set_piece(promote == NULL_KIND ? kind : promote, us, Coord(to));
    return !king_attacked_by_scan(b, us);
}

// Every field, one by one, so that a difference names itself.
void expect_same(const Board& a, const Board& b, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(a.white, b.white);
    EXPECT_EQ(a.black, b.black);
    EXPECT_EQ(a.pawns, b.pawns);
    EXPECT_EQ(a.rooks, b.rooks);
    EXPECT_EQ(a.knights, b.knights);
    EXPECT_EQ(a.bishops, b.bishops);
    EXPECT_EQ(a.queens, b.queens);
    EXPECT_EQ(a.kings, b.kings);
    EXPECT_EQ(a.occupied, b.occupied);
    EXPECT_EQ(a.occupied_45, b.occupied_45);
    EXPECT_EQ(a.occupied_90, b.occupied_90);
    EXPECT_EQ(a.occupied_135, b.occupied_135);
    EXPECT_EQ(a.to_move, b.to_move);
    EXPECT_EQ(a.en_passant, b.en_passant);
    EXPECT_EQ(a.flags(), b.flags());
    EXPECT_EQ(a.half_move_clock, b.half_move_clock);
    EXPECT_EQ(a.full_move_number, b.full_move_number);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.pawn_hash, b.pawn_hash);
    EXPECT_EQ(0, std::memcmp(a.material, b.material, sizeof a.material)) << "material";
    EXPECT_EQ(0, std::memcmp(a.psq_sums, b.psq_sums, sizeof a.psq_sums)) << "psq sums";
    EXPECT_EQ(0, std::memcmp(a.piece_counts, b.piece_counts, sizeof a.piece_counts)) << "counts";
    EXPECT_EQ(0, std::memcmp(a.pawn_file_counts, b.pawn_file_counts, sizeof a.pawn_file_counts)) << "pawn files";
}

// The verdict-only apply: the full apply's answer, and the board left exactly as it was.
void expect_verdict_alone(const Board& before, bool full_legal, const Move& m, const std::string& where) {
    Board v = before;
    EXPECT_EQ(v.apply<Apply_Scope::VERDICT>(m), full_legal) << where << " (verdict only)";
    expect_same(v, before, where + " (verdict only)");
}

// Tries every pseudo-legal move of b both ways, and the verdict-only apply beside them.
void check_all_moves(const Board& b, const std::string& where) {
    Move_Vector moves(b);
    for (int i = 0; i < moves.count; i++) {
        Board fast = b, slow = b;
        bool fast_legal = fast.apply(moves.moves[i]);
        bool slow_legal = reference_apply(slow, moves.moves[i]);
        std::string what = where + " " + b.to_fen() + " " + b.to_calg(moves.moves[i]);
        ASSERT_EQ(fast_legal, slow_legal) << what;
        expect_same(fast, slow, what);
        expect_verdict_alone(b, fast_legal, moves.moves[i], what);
        if (fast_legal) board_test::expect_consistent(fast, what);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(Apply, MatchesTheReferenceAlongRandomGames) {
    const char* starts[] = {
        START_FEN,
        KIWIPETE,
        ROOK_ENDGAME,
        PROMOTIONS_IN_CHECK,
        PROMOTION_BY_CAPTURE,
        "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    };
    std::mt19937 rng(77);
    for (const char* start : starts) {
        for (int game = 0; game < 12; game++) {
            Board b = board_from(start);
            for (int ply = 0; ply < 80; ply++) {
                check_all_moves(b, start);
                if (HasFailure()) return;
                std::vector<Move> legal = legal_moves(b);
                if (legal.empty()) break;
                b.apply(legal[rng() % legal.size()]);
            }
        }
    }
}

TEST(Apply, MatchesTheReferenceInOddPositions) {
    const char* rows[] = {
        // en passant: the only move out of check, a pinned taker, a discovered rank attack
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
        "8/8/3k4/3pP3/8/8/8/3QK3 w - d6 0 1",
        "8/8/8/K1pP3r/8/8/8/7k w - c6 0 1",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
        "4k3/8/8/8/4pP2/8/8/4KB2 b - f3 0 1",
        // the taken pawn's square opens a diagonal onto the taker's king, in either layout
        "8/1B6/8/8/3pP3/8/8/K6k b - e3 0 1",
        "8/7k/8/8/3pP3/8/8/KB6 b - e3 0 1",
        // en-passant squares that name no victim
        "4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1",
        "4k3/8/8/8/3Bp3/8/8/4K3 b - d3 0 1",
        // castling through, out of and into attacks, and with a rook on its corner taken
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/2b5/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/4q3/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/6n1/R3K2R w KQkq - 0 1",
        "r3k2r/1B6/8/8/8/8/6b1/R3K2R b KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/1R2K1R1 b kq - 0 1",
        // rights kept without the pieces at home
        "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/4K3 w KQkq - 0 1",
        // promotions with and without capture, onto rook corners
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1",
        // checks from every kind of piece, double check, kings side by side in contact
        "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1",
        "4k3/8/8/8/8/5n2/8/4K3 w - - 0 1",
        "4k3/8/8/8/1b6/8/8/4K1r1 w - - 0 1",
        "4k3/8/8/8/8/8/8/q3K3 w - - 0 1",
        "8/8/8/8/8/3k4/8/3K4 b - - 0 1",
        // boards with a king missing, or two of one side
        "8/8/8/8/8/8/4P3/8 w - - 0 1",
        "8/8/8/3q4/8/8/4P3/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/r7 b - - 0 1",
        "4k3/8/8/8/8/8/8/K1K4r w - - 0 1",
        // a move onto the enemy king is refused untouched
        "4k3/8/8/8/8/8/8/4KR2 w - - 0 1",
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
    };
    for (const char* row : rows) {
        Board b = board_from(row);
        check_all_moves(b, row);
        // and one ply on, where the positions open up
        for (const Move& m : legal_moves(b)) {
            Board child = b;
            child.apply(m);
            check_all_moves(child, row);
        }
        if (HasFailure()) return;
    }
}

// Folds every field of every board apply leaves, and its verdicts, along fixed random games.
uint64_t digest_of_games(uint32_t seed) {
    uint64_t h = 1469598103934665603ull;
    auto fold = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    const char* starts[] = {START_FEN, KIWIPETE, PROMOTIONS_IN_CHECK};
    std::mt19937 rng(seed);
    for (const char* start : starts) {
        for (int game = 0; game < 8; game++) {
            Board b = board_from(start);
            for (int ply = 0; ply < 60; ply++) {
                Move_Vector moves(b);
                for (int i = 0; i < moves.count; i++) {
                    Board c = b;
                    fold(c.apply(moves.moves[i]));
                    for (bitboard x : {c.white, c.black, c.pawns, c.rooks, c.knights, c.bishops, c.queens, c.kings,
                                       c.occupied, c.occupied_45, c.occupied_90, c.occupied_135})
                        fold(x);
                    fold(uint64_t(c.to_move) << 48 | uint64_t(c.en_passant) << 40 | uint64_t(c.flags()) << 32 |
                         uint64_t(c.half_move_clock) << 16 | c.full_move_number);
                    fold(c.hash);
                    fold(c.pawn_hash);
                    for (int side = 0; side < 2; side++) {
                        fold(uint32_t(c.material[side]));
                        fold(uint32_t(c.psq_sums[side].opening) | uint64_t(uint32_t(c.psq_sums[side].endgame)) << 32);
                        for (int k = 0; k < 6; k++) fold(c.piece_counts[side][k]);
                        for (int f = 0; f < 8; f++) fold(c.pawn_file_counts[side][f]);
                    }
                }
                std::vector<Move> legal = legal_moves(b);
                if (legal.empty()) break;
                b.apply(legal[rng() % legal.size()]);
            }
        }
    }
    return h;
}

TEST(Apply, BoardsAlongFixedGamesAreAsRecorded) {
    // recorded from the straightforward apply before it was tuned
    EXPECT_EQ(digest_of_games(5), 13450320672645162908ull);
}

TEST(Apply, ScanAgreesWithTheBoardsAttackTest) {
    // the reference's own attack scan against the board's, square by square, so that the
    // reference cannot be wrong in the same way as apply without one of these failing
    const char* rows[] = {START_FEN, KIWIPETE, ROOK_ENDGAME, PROMOTIONS_IN_CHECK, "8/8/8/3q4/8/8/4P3/4K3 w - - 0 1"};
    for (const char* row : rows) {
        Board b = board_from(row);
        for (int s = 0; s < 64; s++)
            for (Color c : {WHITE, BLACK})
                EXPECT_EQ(b.is_attacked(Coord(s), c), attacked_by_scan(b, s, c)) << row << " " << s << " " << c;
    }
}

}  // namespace
