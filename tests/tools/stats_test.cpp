// The statistics generators on files small enough to work out by hand, and on an xboard match.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/positions.h"
#include "notation/notation.h"
#include "tools/tools.h"

namespace {

std::string temp_file(const std::string& text) {
    static int serial = 0;
    std::string name = "/tmp/garnock_stats_test_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + ".pgn";
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

struct Output {
    std::string out, err;
};

// Runs one generator on a file, collecting both standard streams.
template <typename F>
Output run(F generator, const std::string& file) {
    std::ostringstream out, err;
    std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
    generator(file);
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    return {out.str(), err.str()};
}

template <typename F>
Output run_text(F generator, const std::string& text) {
    std::string name = temp_file(text);
    Output o = run(generator, name);
    std::remove(name.c_str());
    return o;
}

const char* const kind_names[6] = {"PAWN", "ROOK", "KNIGHT", "BISHOP", "QUEEN", "KING"};

// The expected table text for values v[kind][square], square in White's orientation.
std::string psq_text(const int v[6][64]) {
    std::ostringstream t;
    t << "const int Eval::piece_square_table[6][64] =\n{\n";
    for (int k = 0; k < 6; k++) {
        t << "  // " << kind_names[k] << "\n  { \n";
        for (int rank = 7; rank >= 0; rank--) {
            t << "  ";
            for (int f = 0; f < 8; f++) {
                char cell[16];
                std::snprintf(cell, sizeof cell, "%5d", v[k][rank * 8 + f]);
                t << cell << (rank == 0 && f == 7 ? "" : ",");
            }
            t << "\n";
        }
        t << (k < 5 ? "  },\n\n" : "  }\n");
    }
    t << "};\n";
    return t.str();
}

// Parses the table text back into values, failing on anything out of shape.
bool parse_psq(const std::string& text, int v[6][64]) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    if (line != "const int Eval::piece_square_table[6][64] =") return false;
    std::getline(in, line);
    if (line != "{") return false;
    for (int k = 0; k < 6; k++) {
        std::getline(in, line);
        if (line != std::string("  // ") + kind_names[k]) return false;
        std::getline(in, line);
        if (line != "  { ") return false;
        for (int rank = 7; rank >= 0; rank--) {
            std::getline(in, line);
            if (line.size() != 2 + 8 * 6 - (rank == 0)) return false;
            for (int f = 0; f < 8; f++) {
                std::string cell = line.substr(2 + 6 * f, 5);
                size_t used = 0;
                v[k][rank * 8 + f] = std::stoi(cell, &used);
                if (used != 5) return false;
                if (!(rank == 0 && f == 7) && line[2 + 6 * f + 5] != ',') return false;
            }
        }
        std::getline(in, line);
        if (line != (k < 5 ? "  }," : "  }")) return false;
        if (k < 5) {
            std::getline(in, line);
            if (!line.empty()) return false;
        }
    }
    std::getline(in, line);
    return line == "};" && !std::getline(in, line);
}

TEST(Stats, PiecesSquareTableOfAnEmptyFileIsAllZeros) {
    ensure_tables();
    const int zeros[6][64] = {};
    Output o = run_text(generate_piece_square_tables, "");
    EXPECT_EQ(o.out, psq_text(zeros));
    EXPECT_EQ(o.err, "");
    // the number format stays as the table left it
    EXPECT_TRUE(std::cout.flags() & std::ios::fixed);
    EXPECT_EQ(std::cout.precision(), 0);
}

TEST(Stats, PieceSquareTableOfAMissingFileIsAllZerosAfterOneReport) {
    ensure_tables();
    const int zeros[6][64] = {};
    Output o = run(generate_piece_square_tables, "/nonexistent/garnock/none.pgn");
    EXPECT_EQ(o.out, psq_text(zeros));
    EXPECT_EQ(o.err, "Cannot open PGN file: /nonexistent/garnock/none.pgn\n");
}

// A Black win and a draw, each counted on the start position only. Every occupied square
// then has p = 8/28, w = (2/12) / 2 / p = 7/24 and d = (4/14) / 2 / p = 1/2, so its value is
// 2/3 * 84.602... * ln(7/17) = -50.05; a square never occupied has p = 0 and writes 0.
TEST(Stats, PieceSquareTableOfTheStartPositionWorkedByHand) {
    ensure_tables();
    Output o =
        run_text(generate_piece_square_tables, "[Result \"0-1\"]\n1. e4 0-1\n\n[Result \"1/2-1/2\"]\n1. d4 1/2-1/2\n");
    int expected[6][64] = {};
    const char* home = "RNBQKBNR";
    for (int f = 0; f < 8; f++) {
        expected[PAWN][8 + f] = -50;
        expected[to_kind(home[f])][f] = -50;
        expected[to_kind(home[f])][f ^ 7] = -50;
    }
    EXPECT_EQ(o.out, psq_text(expected));
}

// Where a game adds nothing to a normaliser the ratios are nan or infinite; none is printed.
TEST(Stats, PieceSquareTableNeverWritesNanOrInf) {
    ensure_tables();
    const char* files[] = {"1. e4 1-0\n", "1. e4 0-1\n", "1. e4 1/2-1/2\n", "1. e4 e5\n",
                           "1. e4 e5 2. Nf3 1-0\n1. d4 0-1\n",
                           // a pawn on a5 only in a lost game: a share of 0 there
                           "1. e4 a5 2. d4 1-0\n1. e4 1/2-1/2\n"};
    for (const char* text : files) {
        Output o = run_text(generate_piece_square_tables, text);
        int v[6][64];
        EXPECT_TRUE(parse_psq(o.out, v)) << text << o.out;
        EXPECT_EQ(o.out.find("nan"), std::string::npos) << text;
        EXPECT_EQ(o.out.find("inf"), std::string::npos) << text;
    }
}

TEST(Stats, PieceSquareTableOfAMatchIsSymmetric) {
    ensure_tables();
    Output o = run(generate_piece_square_tables, GARNOCK_TEST_DATA "/xboard_match.pgn");
    EXPECT_EQ(o.err, "");
    int v[6][64];
    ASSERT_TRUE(parse_psq(o.out, v)) << o.out;
    int nonzero = 0;
    for (int k = 0; k < 6; k++)
        for (int s = 0; s < 64; s++) {
            EXPECT_EQ(v[k][s], v[k][s ^ 7]) << kind_names[k] << " square " << s;
            nonzero += v[k][s] != 0;
        }
    EXPECT_GT(nonzero, 0);
}

// The generators replay every game from the standard start, FEN tag or not; a recorded move
// that the start position cannot play ends the replay instead of reaching the board.
TEST(Stats, ReplayStopsAtAMoveTheStandardStartCannotPlay) {
    ensure_tables();
    Output fen_game =
        run_text(generate_piece_square_tables, "[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"]\n1. Ra8+ Kd7 2. Ra7+ 1-0\n");
    Output start_only = run_text(generate_piece_square_tables, "1. e4 1-0\n");
    EXPECT_EQ(fen_game.out, start_only.out);
    EXPECT_EQ(fen_game.err, "");
    Output stats =
        run_text(generate_material_stats, "[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"]\n1. Ra8+ Kd7 2. Ra7+ 1-0\n");
    EXPECT_EQ(stats.out, "");
}

struct Mstats_Case {
    const char* what;
    const char* pgn;
    const char* out;
};

const Mstats_Case mstats_cases[] = {
    {"drawn games only",
     "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1/2-1/2\n"
     "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1/2-1/2\n",
     ""},
    {"games without a result", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6\n", ""},
    // six positions of difference 0: one count per map, so the smoothing slope is undefined
    {"one decisive quiet game", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1-0\n", ""},
    // winner counts {0: 6, 100: 2} and loser counts {0: 6, -100: 2}: the slope is 0, so each
    // count c becomes c + 1: the share at 0 is 7 / 14, at 100 it is 3 / 3
    {"two White wins",
     "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 1-0\n"
     "1. e4 d5 2. exd5 Nf6 3. Nc3 a6 4. a3 h6 5. h3 1-0\n",
     "         0    0.5000\n       100    1.0000\n"},
    // White a pawn up in both: the win counts 2 positions, the loss 4, so winner counts are
    // {100: 2, -100: 4} and loser counts {-100: 2, 100: 4}; the slope is 0 again
    {"a White win and a Black win",
     "1. e4 d5 2. exd5 Nf6 3. Nc3 a6 4. a3 h6 5. h3 1-0\n"
     "1. e4 d5 2. exd5 Nf6 3. Nc3 a6 4. a3 h6 5. h3 g6 6. g3 0-1\n",
     "      -100    0.6250\n       100    0.3750\n"},
};

TEST(Stats, MaterialStatisticsWorkedByHand) {
    ensure_tables();
    for (const Mstats_Case& c : mstats_cases) {
        Output o = run_text(generate_material_stats, c.pgn);
        EXPECT_EQ(o.out, c.out) << c.what;
        EXPECT_EQ(o.err, "") << c.what;
    }
    EXPECT_TRUE(std::cout.flags() & std::ios::fixed);
    EXPECT_EQ(std::cout.precision(), 4);
}

TEST(Stats, MaterialStatisticsOfAMatchAreSharesInFormat) {
    ensure_tables();
    Output o = run(generate_material_stats, GARNOCK_TEST_DATA "/xboard_match.pgn");
    EXPECT_EQ(o.err, "");
    std::istringstream in(o.out);
    std::string line;
    long previous = -201;
    while (std::getline(in, line)) {
        ASSERT_EQ(line.size(), 20u) << line;
        long d = std::stol(line.substr(0, 10));
        double share = std::stod(line.substr(10));
        EXPECT_GT(d, previous);
        EXPECT_LE(d, 200);
        EXPECT_EQ(d % 25, 0) << line;
        EXPECT_GT(share, 0.0) << line;
        EXPECT_LE(share, 1.0) << line;
        EXPECT_EQ(line[15], '.') << line;
        previous = d;
    }
    EXPECT_EQ(o.out.find("nan"), std::string::npos);
}

struct Smooth_Case {
    const char* what;
    std::map<int64_t, double> in;
    std::map<int64_t, double> out;
};

const Smooth_Case smooth_cases[] = {
    {"empty stays empty", {}, {}},
    // F = {1: 2, 2: 1}: Z = 2 and 1, slope -1, so every count stays
    {"slope minus one", {{-25, 1}, {0, 1}, {25, 2}}, {{-25, 1}, {0, 1}, {25, 2}}},
    // F = {1: 1, 2: 2, 4: 1}: Z = 1, 4/3, 1/2, slope -1/2, so c becomes c * sqrt(1 + 1/c)
    {"slope minus one half",
     {{0, 1}, {25, 2}, {50, 2}, {75, 4}},
     {{0, std::sqrt(2.0)}, {25, 2 * std::sqrt(1.5)}, {50, 2 * std::sqrt(1.5)}, {75, 4 * std::sqrt(1.25)}}},
    // counts are grouped by their integer part: F = {1: 1, 2: 2}, Z = 1 and 2, slope 1
    {"counts truncated", {{0, 1.0}, {25, 2.7}, {50, 2.2}}, {{0, 4.0}, {25, 3.7 * 3.7 / 2.7}, {50, 3.2 * 3.2 / 2.2}}},
};

TEST(Stats, SmoothingWorkedByHand) {
    for (const Smooth_Case& c : smooth_cases) {
        std::map<int64_t, double> counts = c.in;
        smooth_counts(counts);
        ASSERT_EQ(counts.size(), c.out.size()) << c.what;
        for (const auto& [key, value] : c.out) {
            ASSERT_TRUE(counts.count(key)) << c.what;
            EXPECT_NEAR(counts[key], value, 1e-9) << c.what << " key " << key;
        }
    }
}

TEST(Stats, SmoothingOneCountValueIsUndefined) {
    std::map<int64_t, double> counts = {{0, 6}, {100, 6}};
    smooth_counts(counts);
    EXPECT_TRUE(std::isnan(counts[0]));
    EXPECT_TRUE(std::isnan(counts[100]));
}

}  // namespace
