// Fixed-depth searches of a fixed set of middlegame and endgame positions. Each run starts
// from a reset engine, so two builds search exactly the same trees; the rate counts full-width
// and quiescence nodes, and the time per iteration is the time to reach that depth.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "tb/tb.h"

namespace {

const char* const POSITIONS[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 2 5",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 4 5",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11",
    "r1bqr1k1/pp1nbppp/2p2n2/3p2B1/3P4/2NBP3/PPQ1NPPP/R3K2R w KQ - 6 10",
    "r1bq1rk1/pppnbppp/4pn2/3p2B1/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 4 7",
    "2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P2Q1N2/1P3PPP/2R3K1 w - - 0 25",
    "4r1k1/1p3ppp/p1p5/3n4/3P4/P1N2P2/1P4PP/4R1K1 w - - 0 22",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/5pk1/6p1/8/3B4/5PP1/5K2/8 w - - 0 1",
    "8/pp3kpp/2p5/8/2P5/1P3K2/P5PP/8 w - - 0 30",
    "3r2k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
    "r5k1/5ppp/2n5/8/8/2N5/5PPP/R5K1 w - - 0 1",
    "8/8/8/3k4/8/3K4/3P4/8 w - - 0 1",
};

struct Null_Buffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Fixture {
    Fixture() {
        init_tables();
        for (const char* fen : POSITIONS) boards.push_back(Board::from_fen(fen, false));
        engine = new Search_Engine();
    }
    std::vector<Board> boards;
    Search_Engine* engine;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The positions before the endgames: what the tables must not slow down.
constexpr size_t MIDDLEGAMES = 14;

// The three- and four-piece tables: GARNOCK_SYZYGY_DIR, else the shared folder beside the
// sources; "" when neither holds them.
std::string syzygy_dir() {
    const char* env = std::getenv("GARNOCK_SYZYGY_DIR");
    for (std::string dir : {std::string(env ? env : ""), std::string(GARNOCK_SOURCE_DIR "/../shared/syzygy")}) {
        struct stat st;
        if (!dir.empty() && stat((dir + "/KQvK.rtbw").c_str(), &st) == 0) return dir;
    }
    return "";
}

// Searches every position (or the first `count`) to the given depth; returns the nodes
// searched and adds the milliseconds each iteration took to ms_at_depth.
uint64_t search_all(benchmark::State& state, int depth, double* ms_at_depth, size_t count = std::size(POSITIONS)) {
    Fixture& f = fixture();
    Null_Buffer sink;
    std::streambuf* saved = std::cout.rdbuf(&sink);
    uint64_t total = 0;
    // The pawn cache outlives searches and what it holds steers them, so every run starts it
    // empty: each run then searches the same trees, however many runs the timing asks for.
    state.PauseTiming();
    std::fill(std::begin(pawn_hash_table.entries), std::end(pawn_hash_table.entries), Pawn_Hash_Entry{});
    state.ResumeTiming();
    for (size_t i = 0; i < count; i++) {
        const Board& b = f.boards[i];
        state.PauseTiming();  // clearing the 24 MB table is set-up, not search
        f.engine->reset();
        f.engine->set_fixed_time(1048576);
        state.ResumeTiming();
        Move_Vector pv;
        f.engine->compute_pv(b, depth, pv);
        benchmark::DoNotOptimize(pv.count);
        const Search_Statistics& s = f.engine->statistics();
        for (int d = 1; d <= depth; d++) {
            total += s.nodes_at_depth[d];
            ms_at_depth[d] += double(s.time_at_depth[d]);
        }
    }
    std::cout.rdbuf(saved);
    return total;
}

void BM_FixedDepthSearch(benchmark::State& state) {
    const int depth = int(state.range(0));
    uint64_t nodes = 0;
    double ms_at_depth[257] = {};
    for (auto _ : state) nodes += search_all(state, depth, ms_at_depth);
    state.counters["positions"] = double(std::size(POSITIONS));
    state.counters["nodes"] = benchmark::Counter(double(nodes), benchmark::Counter::kAvgIterations);
    state.counters["nodes_per_s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
    // Cumulative milliseconds for the whole set to finish iterations 1..d.
    double reach = 0;
    for (int d = 1; d <= depth; d++) {
        reach += ms_at_depth[d];
        if (d >= depth - 2)
            state.counters["ms_to_depth_" + std::to_string(d)] =
                benchmark::Counter(reach, benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_FixedDepthSearch)->DenseRange(4, 8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The middlegames with endgame tables loaded (the second argument 1) and without (0): the same
// trees, so the rates differ only by what the probe's test costs where nothing is probed.
void BM_MiddlegameTables(benchmark::State& state) {
    const int depth = int(state.range(0));
    const bool tables = state.range(1) != 0;
    if (tables) {
        const std::string dir = syzygy_dir();
        if (dir.empty() || load_tablebases(dir).men == 0) {
            state.SkipWithError("no Syzygy tables (set GARNOCK_SYZYGY_DIR)");
            return;
        }
    }
    uint64_t nodes = 0;
    double ms_at_depth[257] = {};
    for (auto _ : state) nodes += search_all(state, depth, ms_at_depth, MIDDLEGAMES);
    if (tables) load_tablebases("");
    state.counters["nodes"] = benchmark::Counter(double(nodes), benchmark::Counter::kAvgIterations);
    state.counters["nodes_per_s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MiddlegameTables)
    ->Args({7, 0})
    ->Args({7, 1})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
