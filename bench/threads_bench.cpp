// The parallel search on a fixed set of middlegame positions at 1, 2, 4 and 8 threads, side by
// side in one run: the speed of all threads together on a fixed time per position, and the
// time the search takes to complete a fixed depth. Run it on a quiet machine pinned to the
// cores it may use, e.g. `taskset -c 0-7 build/release/threads_bench`.
#include <benchmark/benchmark.h>

#include <iostream>
#include <streambuf>
#include <vector>

#include "board/board.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

const char* const POSITIONS[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 2 5",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11",
    "2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P2Q1N2/1P3PPP/2R3K1 w - - 0 25",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

constexpr int MS_PER_POSITION = 500;
constexpr int FIXED_DEPTH = 11;

struct Null_Buffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::vector<Board>& boards() {
    static std::vector<Board> list = [] {
        init_tables();
        std::vector<Board> v;
        for (const char* fen : POSITIONS) v.push_back(Board::from_fen(fen, false));
        return v;
    }();
    return list;
}

// Every node of the last search, on every thread, the interrupted iteration's included.
uint64_t nodes_searched(const Search_Engine& e) {
    const Search_Statistics& s = e.statistics();
    return s.main_nodes + s.helper_nodes;
}

// One search of every position from an empty table, either for a fixed time or to a fixed
// depth; the nodes of all threads are added to `nodes`, the main thread's to `main_nodes`.
void search_all(benchmark::State& state, Search_Engine& engine, int ms, int depth, double& nodes, double& main_nodes) {
    Null_Buffer sink;
    std::streambuf* saved = std::cout.rdbuf(&sink);
    for (const Board& b : boards()) {
        state.PauseTiming();  // clearing the table is set-up, not search
        engine.reset();
        engine.set_fixed_time(ms);
        state.ResumeTiming();
        Move_Vector pv;
        engine.compute_pv(b, depth, pv);
        benchmark::DoNotOptimize(pv.count);
        nodes += double(nodes_searched(engine));
        main_nodes += double(engine.statistics().main_nodes);
    }
    std::cout.rdbuf(saved);
}

void BM_ThreadsSpeed(benchmark::State& state) {
    Search_Engine engine;
    engine.set_threads(int(state.range(0)));
    double nodes = 0, main_nodes = 0;
    for (auto _ : state) search_all(state, engine, MS_PER_POSITION, 256, nodes, main_nodes);
    state.counters["threads"] = double(state.range(0));
    state.counters["nodes_per_s"] = benchmark::Counter(nodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreadsSpeed)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ThreadsTimeToDepth(benchmark::State& state) {
    Search_Engine engine;
    engine.set_threads(int(state.range(0)));
    double nodes = 0, main_nodes = 0;
    for (auto _ : state) search_all(state, engine, 1 << 20, FIXED_DEPTH, nodes, main_nodes);
    state.counters["threads"] = double(state.range(0));
    state.counters["depth"] = FIXED_DEPTH;
    state.counters["nodes"] = benchmark::Counter(nodes, benchmark::Counter::kAvgIterations);
    // The main thread's share: its time to the depth at its own speed, a figure that a
    // machine's drift in speed moves less than the time itself.
    state.counters["main_nodes"] = benchmark::Counter(main_nodes, benchmark::Counter::kAvgIterations);
    state.counters["nodes_per_s"] = benchmark::Counter(nodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreadsTimeToDepth)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
