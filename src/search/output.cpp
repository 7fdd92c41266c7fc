// Thinking output: the header of a search, one line per reported iteration, and the block
// of statistics at its end.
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

void write_histogram(std::ostream& os, const char* title, const uint64_t (&hist)[10]) {
    double sum = 0;
    for (uint64_t h : hist) sum += double(h);
    os << title;
    for (uint64_t h : hist) os << std::fixed << std::setprecision(2) << percent(double(h), sum) << "% ";
    os << std::endl;
}

}  // namespace

void write_thinking(std::ostream& os, const Board& b, int depth, Score score, double seconds, uint64_t nodes,
                    uint64_t qnodes, const Move_Vector& pv, Output_Mode mode) {
    os << std::right << std::fixed;
    os << std::setw(3) << depth;
    if (std::abs(score) <= MATE_THRESHOLD) {
        os << std::setw(8) << score;
    } else {
        os << std::setw(2) << (score > 0 ? "+" : "-") << std::setw(4) << "Mate" << std::setw(2)
           << MATE - std::abs(score);
    }
    if (mode == OUTPUT_XBOARD) {
        os << std::setprecision(0) << std::setw(8) << seconds * 100;
        os << std::setw(10) << nodes + qnodes;
    } else {
        os << std::setprecision(2) << std::setw(8) << seconds;
        os << std::setw(10) << nodes << std::setw(10) << qnodes;
    }
    os << "   ";
    Board work = b;
    for (int i = 0; i < pv.count; i++) {
        os << work.to_san(pv[i]) << " ";
        work.apply(pv[i]);
    }
    os << std::endl;
}

void write_uci_info(std::ostream& os, const Board& b, const Uci_Info& info, const Move_Vector& pv) {
    os << "info depth " << info.depth << " seldepth " << info.seldepth << " multipv " << info.multipv << " score ";
    if (std::abs(info.score) <= MATE_THRESHOLD) {
        os << "cp " << info.score;
    } else {
        // Plies to the mate, counted as the mating side's moves.
        int moves = (MATE - std::abs(info.score) + 1) / 2;
        os << "mate " << (info.score > 0 ? moves : -moves);
    }
    if (info.bound == TT_LOWER) os << " lowerbound";
    if (info.bound == TT_UPPER) os << " upperbound";
    const int64_t elapsed_ms = std::max<int64_t>(info.elapsed_ms, 0);
    os << " nodes " << info.nodes;
    if (elapsed_ms > 0) os << " nps " << uint64_t(double(info.nodes) * 1000.0 / double(elapsed_ms));
    os << " hashfull " << info.hashfull << " time " << elapsed_ms;
    // A root that failed low before any iteration completed has no variation to show yet.
    Board work = b;
    for (int i = 0; i < pv.count; i++) {
        const Move m = find_legal_move(work, pv[i]);
        if (m == NULL_MOVE) break;
        os << (i == 0 ? " pv " : " ") << work.to_calg(m);
        work.apply(m);
    }
    os << std::endl;
}

void write_uci_currmove(std::ostream& os, const Board& b, int depth, const Move& m, int number) {
    os << "info depth " << depth << " currmove " << b.to_calg(m) << " currmovenumber " << number << std::endl;
}

void Search_Engine::post_header(const Board& b) {
    if (output_mode() == OUTPUT_UCI) return;
    std::cout << b.to_fen() << std::endl;
    if (output_mode() == OUTPUT_XBOARD)
        std::cout << "Ply    Eval    Time     Nodes   Principal Variation" << std::endl;
    else
        std::cout << "Ply    Eval    Time     Nodes    QNodes   Principal Variation" << std::endl;
}

void Search_Engine::post_thinking(const Board& b, int depth, Score score, const Move_Vector& pv) {
    if (output_mode() == OUTPUT_UCI) {
        // The lines of one iteration share its clock reading and counts.
        Uci_Info info = uci_info(depth);
        for (int k = 0; k < root_line_count; k++) {
            info.multipv = k + 1;
            info.score = root_lines[size_t(k)].score;
            write_uci_info(std::cout, b, info, root_lines[size_t(k)].pv);
        }
        return;
    }
    // The iteration's nodes are those of every thread while it ran.
    double seconds = double(now_ms() - iteration_start) * 0.001;
    uint64_t nodes = main_worker.nodes, qnodes = main_worker.qnodes;
    if (!helpers.empty()) {
        nodes += helper_nodes() - helper_nodes_before;
        qnodes += helper_qnodes() - helper_qnodes_before;
    }
    write_thinking(std::cout, b, depth, score, seconds, nodes, qnodes, pv, output_mode());
}

void Search_Engine::post_root_line(const Board& b, int depth, int line, Score score, TT_Type bound,
                                   const Move_Vector& pv) {
    if (output_mode() != OUTPUT_UCI) return;
    Uci_Info info = uci_info(depth);
    info.multipv = line + 1;
    info.score = score;
    info.bound = bound;
    write_uci_info(std::cout, b, info, pv);
}

Uci_Info Search_Engine::uci_info(int depth) const {
    const Search_Worker& w = main_worker;
    Uci_Info info;
    info.depth = depth;
    // The table's entries stand for searches of their depth, so a line cut short by one still
    // looked as deep as the iteration.
    info.seldepth = std::max(w.seldepth, depth);
    // Every thread's nodes count: the helpers search the same root.
    info.nodes = nodes_before_iteration + w.nodes + w.qnodes + helper_nodes() + helper_qnodes();
    info.elapsed_ms = now_ms() - search_start;
    info.hashfull = hashfull();
    return info;
}

void Search_Engine::post_root_move(const Board& b, int depth, const Move& m, int number) {
    if (output_mode() == OUTPUT_UCI) write_uci_currmove(std::cout, b, depth, m, number);
}

bool Search_Engine::shows_progress_now() const {
    return output_mode() == OUTPUT_UCI && shows_progress(now_ms() - search_start, progress_after_ms);
}

int Search_Engine::hashfull() const {
    const uint64_t sample = std::min<uint64_t>(1000, tt_size);
    uint64_t used = 0;
    for (uint64_t i = 0; i < sample; i++) used += tt_load(tt[i]).type != TT_EMPTY;
    return int(used * 1000 / sample);
}

void Search_Engine::post_statistics() {
    if (output_mode() != OUTPUT_UCI) write_statistics(std::cout);
}

void Search_Engine::write_statistics(std::ostream& os) const {
    const Search_Worker& w = main_worker;
    os << std::endl;
    write_histogram(os, "pv hist: ", w.pv_hist);
    write_histogram(os, "qpv hist: ", w.qpv_hist);

    const Pawn_Cache& ph = w.pawns;
    os << std::fixed << std::setprecision(2);
    os << "tt hit rate " << percent(double(w.tt_hits), double(w.tt_hits) + double(w.tt_misses)) << "%, "
       << "coll rate " << percent(double(w.tt_collisions), double(w.tt_writes)) << "%, "
       << "ph hit " << percent(double(ph.hits), double(ph.hits) + double(ph.misses)) << "%, "
       << "ph coll " << percent(double(ph.collisions), double(ph.stores)) << "%, "
       << "asp: " << w.asp << std::endl;
    os << "null: " << w.null << ", ext: " << w.ext << " rzr: " << w.rzr << ", fut: " << w.fut << ", xft: " << w.xft
       << ", lmr: " << w.lmr << std::endl;

    // The speed is that of all threads together.
    double node_sum = double(helper_nodes_searched), time_sum = 0;
    for (int d = 0; d < 257; d++) {
        node_sum += double(nodes_at_depth[d]);
        time_sum += double(time_at_depth[d]);
    }
    os << "dlt: " << w.dlt;
    if (time_sum != 0)
        os << ", " << node_sum / time_sum << " knps.";
    else
        os << "? knps.";
    os << std::endl;
}
