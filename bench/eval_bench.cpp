// Evaluations per second over a fixed set of 400 positions: ten chosen middlegames and
// endgames, and the rest sampled from seeded random games, so that every phase, material
// balance and pawn shape turns up and every build scores the same boards.
//   bash scripts/bench.sh eval_bench
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "eval/eval.h"

namespace {

const char* const fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "2r2rk1/pp3ppp/2n1b3/3pP3/3P4/2PB1N2/P4PPP/R4RK1 b - - 0 16",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/4N3/3P4/6P1/5P1P/6K1 w - - 0 1",
    "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 b - - 0 40",
    "8/8/4k3/3p4/3P1K2/8/5B2/8 w - - 0 60",
};

constexpr size_t POSITIONS = 400;

std::vector<Board> positions() {
    static bool ready = (init_tables(), true);
    (void)ready;
    std::vector<Board> out;
    for (const char* f : fens) out.push_back(Board::from_fen(f, false));
    std::mt19937 rng(5489);
    while (out.size() < POSITIONS) {
        Board b = Board::start_position();
        for (int ply = 0; ply < 160 && out.size() < POSITIONS; ply++) {
            Move_Vector list(b);
            Move legal[256];
            int n = 0;
            for (int i = 0; i < list.count; i++) {
                Board copy = b;
                if (copy.apply(list.moves[i])) legal[n++] = list.moves[i];
            }
            if (n == 0) break;
            b.apply(legal[rng() % n]);
            if (ply % 4 == 3) out.push_back(b);
        }
    }
    return out;
}

// As the search sees it: after the first pass every pawn structure is in the cache.
void BM_Evaluate(benchmark::State& state) {
    const std::vector<Board> boards = positions();
    for (auto _ : state)
        for (const Board& b : boards) benchmark::DoNotOptimize(Eval(b, -30000, 30000).score());
    state.counters["evals/s"] =
        benchmark::Counter(double(state.iterations() * boards.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Evaluate);

// The worst case: the pawn slot is emptied first, so every call computes the pawn structure.
void BM_EvaluatePawnMiss(benchmark::State& state) {
    const std::vector<Board> boards = positions();
    for (auto _ : state)
        for (const Board& b : boards) {
            pawn_hash_table.entries[b.pawn_hash % Pawn_Hash_Table::size] = Pawn_Hash_Entry{};
            benchmark::DoNotOptimize(Eval(b, -30000, 30000).score());
        }
    state.counters["evals/s"] =
        benchmark::Counter(double(state.iterations() * boards.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluatePawnMiss);

void BM_PawnStructure(benchmark::State& state) {
    const std::vector<Board> boards = positions();
    for (auto _ : state)
        for (const Board& b : boards) {
            Eval e(b, 0, 0);
            benchmark::DoNotOptimize(e.pawn_structure(WHITE) - e.pawn_structure(BLACK));
        }
    state.counters["structures/s"] =
        benchmark::Counter(double(state.iterations() * boards.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PawnStructure);

}  // namespace
