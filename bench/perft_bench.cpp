// Perft speed on fixed positions: leaves per second through copy-make, the pseudo-legal
// generator and the apply legality test.
#include <benchmark/benchmark.h>

#include <string>

#include "board/board.h"

namespace {

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Each run checks its count against the published figure, so a fast but wrong build shows
// up here rather than as a good rate.
void run_perft(benchmark::State& state, const char* fen, uint64_t expected) {
    static const bool ready = (init_tables(), true);
    (void)ready;
    Board b = Board::from_fen(std::string(fen), false);
    int depth = int(state.range(0));
    uint64_t leaves = 0;
    for (auto _ : state) {
        uint64_t n = b.perft(depth);
        benchmark::DoNotOptimize(n);
        leaves += n;
        if (n != expected) {
            state.SkipWithError(("perft " + std::to_string(depth) + " counted " + std::to_string(n) +
                                 ", not " + std::to_string(expected)).c_str());
            break;
        }
    }
    state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsRate);
}

void BM_PerftStart(benchmark::State& state) { run_perft(state, START_FEN, 119060324); }
void BM_PerftKiwipete(benchmark::State& state) { run_perft(state, KIWIPETE, 193690690); }

}  // namespace

BENCHMARK(BM_PerftStart)->Arg(6)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PerftKiwipete)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(1.0);
