// What a UCI search reports, through the real program: the same search as BENCH node for
// node, one info line for every iteration, and MultiPV's lines ranked within each iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "notation/notation.h"
#include "program.h"

namespace {

using uci_test::bestmove_of;
using uci_test::Info;
using uci_test::infos_of;
using uci_test::Iteration;
using uci_test::register_row_tests;
using uci_test::score_value;
using uci_test::uci_iterations;

// BENCH's lines: per-iteration node columns summed into running totals, SAN turned into
// coordinates on the position the line starts from.
std::vector<Iteration> bench_iterations(const std::string& fen, const std::string& out) {
    std::vector<Iteration> its;
    static const std::regex line("^ *([0-9]+) +(-?[0-9]+) +[0-9.]+ +([0-9]+) +([0-9]+)   (.*)$");
    uint64_t total = 0;
    for (const std::string& l : harness::lines_of(out)) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        total += std::stoull(m[3]) + std::stoull(m[4]);
        Board b = board_from(fen);
        std::string pv;
        for (const std::string& san : tokenize(m[5])) {
            Move mv = b.from_san(san);
            pv += (pv.empty() ? "" : " ") + b.to_calg(mv);
            b.apply(mv);
        }
        its.push_back({std::stoi(m[1]), "cp " + std::string(m[2]), total, pv});
    }
    return its;
}

// A search must not be cut short by the end of input, so each process is fed a line at a time
// and its input stays open until the search has ended.
std::string run_until(const std::vector<std::string>& lines, const std::string& marker) {
    harness::Live_Garnock g;
    for (const std::string& l : lines) g.send(l + "\n");
    EXPECT_TRUE(g.wait_for(marker, 300000)) << g.out;
    g.send("quit\n");
    return g.finish().out;
}

// The searches that are BENCH's, node for node: the options the UCI side sets before the
// position (nothing set, MultiPV set back to one, or a strength level at full strength) and
// the position searched, each row checked on its own.
struct Bench_Row {
    const char* test;
    const char* fen;
    std::vector<std::string> set;  // sent in this order between "uci" and the position
};

const std::vector<Bench_Row> bench_rows = {
    {"GoDepthSearchesExactlyAsBench", START_FEN, {}},
    {"GoDepthSearchesExactlyAsBench", KIWIPETE, {}},
    {"GoDepthSearchesExactlyAsBench", ROOK_ENDGAME, {}},
    {"GoDepthSearchesExactlyAsBench", PROMOTION_BY_CAPTURE, {}},
    // A search with MultiPV set back to one is the search it always was.
    {"MultiPvOfOneSearchesExactlyAsBench",
     KIWIPETE,
     {"setoption name MultiPV value 3", "setoption name MultiPV value 1"}},
    // With UCI_LimitStrength off and Skill Level 20 the search is the one it always was,
    // whatever UCI_Elo says; so is a level at the top of the scale.
    {"FullStrengthSearchesExactlyAsBench", KIWIPETE, {"setoption name UCI_Elo value 1200"}},
    {"FullStrengthSearchesExactlyAsBench",
     KIWIPETE,
     {"setoption name Skill Level value 3", "setoption name Skill Level value 20"}},
    {"FullStrengthSearchesExactlyAsBench",
     KIWIPETE,
     {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1500",
      "setoption name UCI_LimitStrength value false"}},
    {"FullStrengthSearchesExactlyAsBench",
     KIWIPETE,
     {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1950"}},
};

void searches_as_bench(const Bench_Row& r) {
    SCOPED_TRACE(r.fen);
    SCOPED_TRACE(r.set.empty() ? "nothing set" : r.set.back());
    std::vector<Iteration> bench =
        bench_iterations(r.fen, run_until({std::string("setboard ") + r.fen, "bench 6"}, "knps.\n"));
    std::vector<std::string> lines = {"uci"};
    lines.insert(lines.end(), r.set.begin(), r.set.end());
    lines.push_back(std::string("position fen ") + r.fen);
    lines.push_back("go depth 6");
    std::vector<Iteration> uci = uci_iterations(run_until(lines, "bestmove"));
    ASSERT_EQ(bench.size(), 6u);
    ASSERT_EQ(uci.size(), bench.size());
    // An info line goes on from the table where the search's own variation stops: that
    // variation comes first, move for move.
    for (size_t i = 0; i < uci.size(); i++) {
        const std::string& own = bench[i].pv;
        EXPECT_TRUE(uci[i].pv == own || uci[i].pv.rfind(own + " ", 0) == 0) << uci[i] << " against " << bench[i];
        uci[i].pv.resize(std::min(uci[i].pv.size(), own.size()));
    }
    EXPECT_EQ(uci, bench);
}

[[maybe_unused]] const bool bench_rows_registered =
    register_row_tests("Uci", bench_rows, searches_as_bench, __FILE__, __LINE__);

// The info lines of a search: one per completed iteration, deepening by one, with the clock,
// the counts of the whole search and a legal variation.
TEST(Uci, InfoLinesReportEveryIteration) {
    harness::Live_Garnock g;
    g.send("uci\nposition fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo depth 5\n");
    ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    static const std::regex line(
        "info depth ([0-9]+) seldepth ([0-9]+) multipv 1 score (cp -?[0-9]+|mate -?[1-9][0-9]*) nodes ([0-9]+)( nps "
        "[0-9]+)? "
        "hashfull ([0-9]+) time ([0-9]+) pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
    int depth = 0;
    uint64_t nodes = 0;
    bool mate_seen = false;
    for (const std::string& l : harness::lines_of(r.out)) {
        if (l.rfind("info depth", 0) != 0) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        EXPECT_EQ(std::stoi(m[1]), ++depth);
        EXPECT_GE(std::stoi(m[2]), depth) << l;
        EXPECT_LE(std::stoi(m[6]), 1000) << l;
        EXPECT_GE(std::stoull(m[4]), nodes);
        nodes = std::stoull(m[4]);
        // A mate once found is reported by every later iteration too.
        if (mate_seen) {
            EXPECT_EQ(m[3], "mate 1") << l;
        }
        mate_seen = mate_seen || m[3] == "mate 1";
        Board b = board_from(BACK_RANK_MATE);
        for (const std::string& mv : tokenize(l.substr(l.find(" pv ") + 4))) {
            Move legal = legal_move(b, mv);
            ASSERT_NE(legal, NULL_MOVE) << mv << " in " << l;
            b.apply(legal);
        }
    }
    EXPECT_EQ(depth, 5);
    EXPECT_TRUE(mate_seen);
}

// MultiPV 3: every iteration ends with three lines, ranked 1 to 3, with three different first
// moves, their scores best first, each variation legal; the bestmove is the first line's.
TEST(Uci, MultiPvOfThreeRanksThreeLinesAnIteration) {
    const char* fens[] = {
        START_FEN,
        KIWIPETE,
        ROOK_ENDGAME,
        PROMOTIONS_IN_CHECK,
        PROMOTION_BY_CAPTURE,
        CASTLED_MIDDLEGAME,
        "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11",
        "2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P2Q1N2/1P3PPP/2R3K1 w - - 0 25",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        TWO_KNIGHTS,
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "r1b1kb1r/pp3ppp/2n1pn2/q1pp4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQkq - 0 7",
        BACK_RANK_MATE,
        "3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1",
        "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
        "8/5k2/8/8/8/8/1R6/4K3 w - - 0 1",
        "4k3/1Pn3p1/p4n2/3n4/4P1N1/8/8/R3K2R w KQ - 0 1",
        "3q3k/3r4/3r4/8/3p4/2B1N3/3R4/3RQ1K1 w - - 0 1",
        "8/8/1p1k4/p1p5/P1P5/1P1K4/8/8 w - - 0 1",
        "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 b - - 0 8",
    };
    const int depth = 6;
    harness::Live_Garnock g;
    g.send("uci\nsetoption name MultiPV value 3\n");
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const size_t from = g.out.size();
        g.send(std::string("position fen ") + fen + "\ngo depth " + std::to_string(depth) + "\n");
        ASSERT_TRUE(g.wait_for("bestmove", 120000, from)) << g.out.substr(from);
        const std::string out = g.out.substr(from);
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        // Each iteration ends with its three lines together, the first of them the last
        // exact first line of its depth (a longer search may show lines before that).
        std::vector<Info> infos = infos_of(out);
        for (int d = 1; d <= depth; d++) {
            SCOPED_TRACE("depth " + std::to_string(d));
            size_t first = infos.size();
            for (size_t i = 0; i < infos.size(); i++)
                if (infos[i].depth == d && infos[i].multipv == 1 && infos[i].bound.empty()) first = i;
            ASSERT_LE(first + 3, infos.size());
            std::vector<std::string> firsts;
            for (size_t k = 0; k < 3; k++) {
                const Info& line = infos[first + k];
                EXPECT_EQ(line.depth, d);
                EXPECT_EQ(line.multipv, int(k) + 1);
                EXPECT_EQ(line.bound, "");
                EXPECT_GE(line.seldepth, d);
                EXPECT_GE(line.hashfull, 0);
                EXPECT_LE(line.hashfull, 1000);
                Board b = board_from(fen);
                std::vector<std::string> moves = tokenize(line.pv);
                ASSERT_FALSE(moves.empty());
                for (const std::string& mv : moves) {
                    Move legal = legal_move(b, mv);
                    ASSERT_NE(legal, NULL_MOVE) << mv << " in " << line.pv;
                    b.apply(legal);
                }
                EXPECT_EQ(std::count(firsts.begin(), firsts.end(), moves[0]), 0) << moves[0];
                firsts.push_back(moves[0]);
                if (k > 0) {
                    EXPECT_LE(score_value(line.score), score_value(infos[first + k - 1].score)) << line.score;
                }
            }
            if (d == depth) {
                EXPECT_EQ(bestmove_of(out, fen), firsts[0]);
            }
        }
    }
    g.send("quit\n");
    EXPECT_EQ(g.finish().status, 0);
}

}  // namespace
