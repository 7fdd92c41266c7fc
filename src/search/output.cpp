// The thinking output of the console and xboard: the header of a search, one line per reported
// iteration, and the block of statistics at its end.
#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>

#include "eval/eval.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

// A share or a rate over an empty divisor prints as 0.00 rather than nan.
double percent(double part, double whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

// Each bucket prints as its share of the histogram's total, so the ten figures add up to about
// 100. The search puts every index from 9 up into the last bucket. With no counts at all the sum
// is 0 and percent gives ten times 0.00.
void write_histogram(std::ostream& os, const char* title, const uint64_t (&hist)[10]) {
    double sum = 0;
    for (uint64_t h : hist) sum += double(h);
    os << title;
    for (uint64_t h : hist) os << std::fixed << std::setprecision(2) << percent(double(h), sum) << "% ";
    os << std::endl;
}

}  // namespace

void write_thinking(std::ostream& os, const Board& b, int depth, Score score, double seconds, uint64_t nodes,
                    uint64_t qnodes, const Move_Vector& pv, bool xboard) {
    os << std::right << std::fixed;
    os << std::setw(3) << depth;
    if (std::abs(score) <= MATE_THRESHOLD) {
        os << std::setw(8) << score;
    } else {
        // The sign, the word and the distance fill 2 + 4 + 2 = 8 columns, the width of a plain
        // score. The distance is in plies: a mate delivered at ply 3 scores MATE - 3 and prints as
        // " +Mate 3".
        os << std::setw(2) << (score > 0 ? "+" : "-") << std::setw(4) << "Mate" << std::setw(2)
           << MATE - std::abs(score);
    }
    if (xboard) {
        // Hundredths of a second, rounded to a whole number: 1.234 seconds gives 123 here and 1.23
        // in the console form.
        os << std::setprecision(0) << std::setw(8) << seconds * 100;
        os << std::setw(10) << nodes + qnodes;
    } else {
        os << std::setprecision(2) << std::setw(8) << seconds;
        os << std::setw(10) << nodes << std::setw(10) << qnodes;
    }
    os << "   ";
    // A move's notation depends on the position it is played from, so each is written before it is
    // applied, on a copy that leaves b at the root.
    Board work = b;
    for (int i = 0; i < pv.count; i++) {
        os << work.to_san(pv[i]) << " ";
        work.apply(pv[i]);
    }
    os << std::endl;
}

void Thinking_Output::search_started(const Board& root) {
    // Without this reset, a mate found in one search would silence the iterations of the next.
    mate_seen = false;
    best_mate = 0;
    std::cout << root.to_fen() << std::endl;
    if (xboard)
        std::cout << "Ply    Eval    Time     Nodes   Principal Variation" << std::endl;
    else
        std::cout << "Ply    Eval    Time     Nodes    QNodes   Principal Variation" << std::endl;
}

void Thinking_Output::ponder_hit(int64_t pondered_ms) { std::cout << "ponder hit: " << pondered_ms << std::endl; }

void Thinking_Output::iteration(const Board& root, const Iteration_Report& r) {
    // Once a mate is seen, only an iteration that finds a shorter one has news.
    const Score a = std::abs(r.score);
    // A shorter mate has the larger absolute score: after MATE - 5, MATE - 3 is printed but
    // another MATE - 5 is not. Ordinary scores lie below best_mate and are dropped too.
    if (mate_seen && a <= best_mate) return;
    if (a > MATE_THRESHOLD) {
        best_mate = std::max(best_mate, a);
        mate_seen = true;
    }
    write_thinking(std::cout, root, r.progress.depth, r.score, double(r.iteration_ms) * 0.001, r.nodes, r.qnodes, *r.pv,
                   xboard);
}

void Thinking_Output::search_finished(const Search_Progress&, bool, const Search_Statistics& s) {
    write_statistics(std::cout, s);
}

void write_statistics(std::ostream& os, const Search_Statistics& s) {
    os << std::endl;
    write_histogram(os, "pv hist: ", s.pv_hist);
    write_histogram(os, "qpv hist: ", s.qpv_hist);

    os << std::fixed << std::setprecision(2);
    os << "tt hit rate " << percent(double(s.tt_hits), double(s.tt_hits) + double(s.tt_misses)) << "%, "
       << "coll rate " << percent(double(s.tt_collisions), double(s.tt_writes)) << "%, "
       << "ph hit " << percent(double(s.ph_hits), double(s.ph_hits) + double(s.ph_misses)) << "%, "
       << "ph coll " << percent(double(s.ph_collisions), double(s.ph_stores)) << "%, "
       << "asp: " << s.asp << std::endl;
    os << "null: " << s.null << ", ext: " << s.ext << " rzr: " << s.rzr << ", fut: " << s.fut << ", xft: " << s.xft
       << ", lmr: " << s.lmr << std::endl;

    // The speed is that of all threads together.
    double node_sum = double(s.helper_nodes), time_sum = 0;
    // Iterations count from 1 to 256, so slot 0 adds nothing.
    for (int d = 0; d < 257; d++) {
        node_sum += double(s.nodes_at_depth[d]);
        time_sum += double(s.time_at_depth[d]);
    }
    os << "dlt: " << s.dlt;
    // Times are in milliseconds, so nodes over time is already thousands per second: 3,000,000
    // nodes in 1500 ms is 2000 knps. Iterations too short to register leave a sum of 0, hence the
    // question mark.
    if (time_sum != 0)
        os << ", " << node_sum / time_sum << " knps.";
    else
        os << "? knps.";
    os << std::endl;
}
