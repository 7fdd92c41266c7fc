// Perft speed on fixed positions: leaves per second through copy-make, the pseudo-legal
// generator and the apply legality test.
#include <benchmark/benchmark.h>

#include "board/board.h"

namespace {

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void run_perft(benchmark::State& state, const char* fen) {
    static const bool ready = (init_tables(), true);
    (void)ready;
    Board b = Board::from_fen(std::string(fen), false);
    int depth = int(state.range(0));
    uint64_t leaves = 0;
    for (auto _ : state) {
        uint64_t n = b.perft(depth);
        benchmark::DoNotOptimize(n);
        leaves += n;
    }
    state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsRate);
}

void BM_PerftStart(benchmark::State& state) { run_perft(state, START_FEN); }
void BM_PerftKiwipete(benchmark::State& state) { run_perft(state, KIWIPETE); }

}  // namespace

BENCHMARK(BM_PerftStart)->Arg(6)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PerftKiwipete)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(1.0);
