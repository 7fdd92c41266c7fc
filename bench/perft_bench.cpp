// Perft speed on fixed positions: leaves per second through copy-make, the pseudo-legal
// generator and the apply legality test.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "board/board.h"

namespace {

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Each run checks its count against the published figure, so a fast but wrong build shows
// up here rather than as a good rate. Besides the mean rate, best_leaves/s is the rate of the
// fastest iteration: on a shared machine the mean drifts with the neighbours' load, while the
// least disturbed run is what two builds can be compared by. The shallow depths give many
// short iterations for that.
void run_perft(benchmark::State& state, const char* fen, uint64_t expected) {
    static const bool ready = (init_tables(), true);
    (void)ready;
    Board b = Board::from_fen(std::string(fen), false);
    int depth = int(state.range(0));
    uint64_t leaves = 0;
    double fastest = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        uint64_t n = b.perft(depth);
        benchmark::DoNotOptimize(n);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (fastest == 0 || seconds < fastest) fastest = seconds;
        leaves += n;
        if (n != expected) {
            state.SkipWithError(("perft " + std::to_string(depth) + " counted " + std::to_string(n) + ", not " +
                                 std::to_string(expected))
                                    .c_str());
            break;
        }
    }
    state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsRate);
    if (fastest > 0) state.counters["best_leaves/s"] = double(expected) / fastest;
}

// Published counts by depth.
void BM_PerftStart(benchmark::State& state) { run_perft(state, START_FEN, state.range(0) == 6 ? 119060324 : 4865609); }
void BM_PerftKiwipete(benchmark::State& state) {
    run_perft(state, KIWIPETE, state.range(0) == 5 ? 193690690 : 4085603);
}

}  // namespace

BENCHMARK(BM_PerftStart)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PerftKiwipete)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(1.0);
