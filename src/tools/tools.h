// Developer tools: the EPD test runner and the statistics generators. Perft and the hash
// test are Board members (board/board.h) defined in this folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "board/board.h"

// One EPD test line, given as the whole command line split into words (command word first).
bool run_epd(const string_vector& words);

struct Psq_Stats {
    double samples = 0, wins = 0, losses = 0, draws = 0;
    double seen[6][64] = {};
    double seen_won[6][64] = {};
    double seen_lost[6][64] = {};
    double seen_drawn[6][64] = {};
};

void generate_piece_square_tables(const std::string& file);
void generate_material_stats(const std::string& file);
void smooth_counts(std::map<int64_t, double>& counts);
