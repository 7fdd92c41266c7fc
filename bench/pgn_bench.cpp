// Reading and replaying PGN games: the reader alone, and the two statistics generators that
// read a whole file. The input is a fixed file of random legal games, written at start-up in
// SAN by the engine's own writer, so every build reads the same text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "notation/notation.h"
#include "tools/tools.h"

namespace {

// BM_ReadGames checks its count against this number, and the two generator benchmarks use it as
// their games per pass.
constexpr int GAMES = 3000;
// Half-moves, so a game is cut off after 60 full moves if no mate or stalemate ends it first.
constexpr int MAX_PLIES = 120;

struct Game_File {
    std::string name;
    long plies = 0;

    Game_File() {
        init_tables();
        // The process id keeps two runs at once from overwriting or deleting each other's file.
        name = "/tmp/garnock_pgn_bench_" + std::to_string(getpid()) + ".pgn";
        std::ofstream out(name);
        // Results and moves draw from this one sequence, so adding, dropping or reordering a draw
        // changes every game after it.
        std::mt19937 rng(5489);
        const char* results[] = {"1-0", "0-1", "1/2-1/2"};
        for (int g = 0; g < GAMES; g++) {
            out << "[Event \"Random game " << g + 1 << "\"]\n[Site \"bench\"]\n";
            // Drawn without regard to play; the same text must close the movetext below, so tag
            // and ending agree.
            const char* result = results[rng() % 3];
            out << "[Result \"" << result << "\"]\n\n";
            Board b = Board::start_position();
            std::string line;
            for (int ply = 0; ply < MAX_PLIES; ply++) {
                Move_Vector list;
                b.gen_all(list);
                Move legal[256];
                int n = 0;
                for (int i = 0; i < list.count; i++) {
                    Board copy = b;
                    if (copy.apply(list.moves[i])) legal[n++] = list.moves[i];
                }
                // Mate or stalemate; leaving here also keeps the modulo below from dividing by
                // zero.
                if (n == 0) break;
                const Move m = legal[rng() % n];
                std::string word;
                if (b.to_move == WHITE) word = std::to_string(b.full_move_number) + ". ";
                // SAN and the move number describe the position before the move, so both are taken
                // before b.apply(m).
                word += b.to_san(m);
                // The joining space is not counted: 75 + 4 characters pass and make a line of 80,
                // while 75 + 5 start a new one.
                if (line.size() + word.size() > 79) {
                    out << line << "\n";
                    line.clear();
                }
                line += (line.empty() ? "" : " ") + word;
                b.apply(m);
                plies++;
            }
            out << line << (line.empty() ? "" : " ") << result << "\n\n";
        }
    }
    ~Game_File() { std::remove(name.c_str()); }
};

const Game_File& game_file() {
    // Built on the first call, which each benchmark makes ahead of its timed loop, and deleted
    // from disk at program exit.
    static Game_File f;
    return f;
}

// The generators print their tables; the benchmark only wants the work.
struct Quiet_Stdout {
    std::ostringstream sink;
    // Needs sink constructed first, so the member order matters; the destructor puts the old
    // buffer back before sink is destroyed.
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    ~Quiet_Stdout() { std::cout.rdbuf(old); }
};

void report(benchmark::State& state, long games_per_pass) {
    const double games = double(games_per_pass) * double(state.iterations());
    state.SetItemsProcessed(int64_t(games));  // items_per_second is games per second
    state.counters["plies/s"] =
        benchmark::Counter(double(game_file().plies) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadGames(benchmark::State& state) {
    const Game_File& f = game_file();
    long games = 0;
    for (auto _ : state) {
        PGN_Reader reader;
        reader.open(f.name.c_str());
        // Restarted each pass, so the check after the loop sees the last pass alone.
        games = 0;
        for (;;) {
            PGN_Game g = reader.read_game();
            // Tested before counting, so the read that meets the end of the file adds no game.
            if (reader.state == PGN_END) break;
            benchmark::DoNotOptimize(g.moves.data());
            games++;
        }
        reader.close();
    }
    if (games != GAMES) state.SkipWithError("the reader did not read every game");
    report(state, games);
}
BENCHMARK(BM_ReadGames)->Unit(benchmark::kMillisecond);

void BM_GeneratePieceSquareTables(benchmark::State& state) {
    const Game_File& f = game_file();
    for (auto _ : state) {
        // A new sink each iteration keeps printed tables from piling up in memory across passes.
        Quiet_Stdout quiet;
        generate_piece_square_tables(f.name);
    }
    report(state, GAMES);
}
BENCHMARK(BM_GeneratePieceSquareTables)->Unit(benchmark::kMillisecond);

void BM_GenerateMaterialStats(benchmark::State& state) {
    const Game_File& f = game_file();
    for (auto _ : state) {
        Quiet_Stdout quiet;
        generate_material_stats(f.name);
    }
    report(state, GAMES);
}
BENCHMARK(BM_GenerateMaterialStats)->Unit(benchmark::kMillisecond);

}  // namespace
