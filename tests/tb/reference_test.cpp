// The engine against fathom, which reads the same tables on its own: on random positions of
// three and four pieces, a one-ply search scores the tables' verdict and plays a move that
// keeps it.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/positions.h"
#include "common/search_fixture.h"
#include "common/syzygy.h"

namespace {

// The endings the positions are drawn from, the stronger side first as the tables name them.
const char* const ENDINGS[] = {"KQvK",  "KRvK",  "KBvK",  "KNvK",  "KPvK",  "KQvKR", "KQvKQ", "KRvKR", "KRvKB", "KRvKN",
                               "KRvKP", "KQvKP", "KBvKP", "KNvKP", "KPvKP", "KBNvK", "KBBvK", "KNNvK", "KPPvK", "KBPvK",
                               "KNPvK", "KRPvK", "KQPvK", "KQRvK", "KBvKB", "KBvKN", "KNvKN", "KQvKB", "KQvKN"};

// A FEN of the ending's pieces on random squares, the colours and the side to move at random;
// with `en_passant` a pawn of the side to move stands beside one that has just made its double
// step. "" when the squares drawn do not make a position of a game.
std::string random_position(std::mt19937& rng, const std::string& ending, bool en_passant) {
    char grid[64];
    std::fill(grid, grid + 64, '.');
    const bool swap = rng() % 2, black_moves = rng() % 2;
    auto free_square = [&](bool pawn) {
        for (;;) {
            const int s = int(rng() % 64);
            if (grid[s] == '.' && (!pawn || (s >= 8 && s < 56))) return s;
        }
    };
    std::string ep = "-";
    std::string pieces = ending;
    if (en_passant) {
        // The mover's pawn on its fifth rank, the other's beside it, just arrived from its second.
        const int file = int(rng() % 7);
        const int beside = file + 1;
        const bool white = !black_moves;
        const int rank = white ? 4 : 3;  // index of the fifth rank for the mover
        const int mover = rank * 8 + (rng() % 2 ? file : beside);
        const int victim = rank * 8 + (mover % 8 == file ? beside : file);
        grid[mover] = white ? 'P' : 'p';
        grid[victim] = white ? 'p' : 'P';
        const int behind = victim + (white ? 8 : -8), start = victim + (white ? 16 : -16);
        if (grid[behind] != '.' || grid[start] != '.') return "";
        grid[behind] = grid[start] = '#';  // kept empty
        ep = std::string(1, char('a' + victim % 8)) + char('1' + behind / 8);
        pieces = "K";  // the pawns are placed: the kings remain
        pieces += "vK";
    }
    int side = 0;
    for (char c : pieces) {
        if (c == 'v') {
            side = 1;
            continue;
        }
        const bool white = (side == 0) != swap;
        grid[free_square(c == 'P')] = char(white ? c : c + ('a' - 'A'));
    }
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = grid[rank * 8 + file];
            if (c == '.' || c == '#') {
                empty++;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += black_moves ? " b - " : " w - ";
    fen += ep + " 0 1";
    const Board b = board_from(fen);
    if (!position_fault(b).empty() || b.count_legal_moves() == 0) return "";
    return fen;
}

// The verdict the other side has after a move whose verdict for its mover is `v`.
std::string mirror(const std::string& v) {
    if (v == "Win") return "Loss";
    if (v == "Loss") return "Win";
    if (v == "CursedWin") return "BlessedLoss";
    if (v == "BlessedLoss") return "CursedWin";
    return v;
}

// Whether a search's score is the verdict's: a win above every evaluation (a mate, or the
// tables' win), a draw 0, one that the fifty-move rule spoils nearly 0.
bool scores(const std::string& verdict, Score s) {
    if (verdict == "Win") return s > TB_WIN_THRESHOLD;
    if (verdict == "CursedWin") return s == TB_CURSED_WIN;
    if (verdict == "Draw") return s == 0;
    if (verdict == "BlessedLoss") return s == -TB_CURSED_WIN;
    if (verdict == "Loss") return s < -TB_WIN_THRESHOLD;
    return false;
}

// What the tables say of b: fathom's verdict, or the board's own for a game already over
// (fathom reports a mated side as winning).
std::string verdict_of(const std::string& dir, const Board& b) {
    if (b.count_legal_moves() == 0) return b.in_check(b.to_move) ? "Loss" : "Draw";
    return fathom_tag(fathom_report(dir, b.to_fen()), "WDL");
}

TEST(TablebaseReference, OneplySearchesAgreeWithFathomOnRandomPositions) {
    const std::string dir = syzygy_dir();
    REQUIRE_SYZYGY(dir);
    REQUIRE_FATHOM();
    Loaded_Tables tables(dir);
    auto e = make_engine();
    e->set_fixed_time(1 << 30);
    std::mt19937 rng(20270102);
    int positions = 0, black_to_move = 0, with_en_passant = 0;
    std::map<std::string, int> verdicts;
    while (positions < 300) {
        const bool ep = positions % 6 == 5;
        const std::string fen = random_position(rng, ENDINGS[rng() % (sizeof ENDINGS / sizeof *ENDINGS)], ep);
        if (fen.empty()) continue;
        const Board b = board_from(fen);
        const std::string verdict = verdict_of(dir, b);
        ASSERT_FALSE(verdict.empty()) << "fathom knows nothing of " << fen;
        positions++;
        black_to_move += b.to_move == BLACK;
        with_en_passant += b.en_passant != 0;
        verdicts[verdict]++;

        e->reset();
        Move_Vector pv;
        Score s;
        {
            Quiet quiet;
            s = e->compute_pv(b, 1, pv);
        }
        SCOPED_TRACE(fen + " (" + verdict + ")");
        EXPECT_TRUE(scores(verdict, s)) << "score " << s;
        ASSERT_GT(pv.count, 0);
        Board after = b;
        ASSERT_TRUE(after.apply(pv[0]));
        EXPECT_EQ(verdict_of(dir, after), mirror(verdict)) << "after " << coord_text(pv[0]);
    }
    // Both sides moved, en passant was there to take, and every kind of verdict came up.
    EXPECT_GE(black_to_move, 100);
    EXPECT_GE(with_en_passant, 40);
    EXPECT_GE(verdicts["Win"], 50);
    EXPECT_GE(verdicts["Draw"], 50);
    EXPECT_GE(verdicts["Loss"], 30);
    for (const auto& [v, n] : verdicts) std::printf("%s: %d\n", v.c_str(), n);
    std::printf("black to move: %d, en passant: %d\n", black_to_move, with_en_passant);
}

}  // namespace
