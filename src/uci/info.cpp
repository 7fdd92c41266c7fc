// The lines a UCI search writes: "info" from the search's reports, and "bestmove".
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "session/session.h"
#include "uci/internal.h"

Uci_Output uci_output;

void write_uci_info(std::ostream& os, const Board& b, const Line_Report& r) {
    const Search_Progress& p = r.progress;
    os << "info depth " << p.depth << " seldepth " << p.seldepth << " multipv " << r.line + 1 << " score ";
    if (std::abs(r.score) <= MATE_THRESHOLD) {
        os << "cp " << r.score;
    } else {
        // Plies to the mate, counted as the mating side's moves.
        int moves = (MATE - std::abs(r.score) + 1) / 2;
        os << "mate " << (r.score > 0 ? moves : -moves);
    }
    if (r.bound == Bound::LOWER) os << " lowerbound";
    if (r.bound == Bound::UPPER) os << " upperbound";
    const int64_t elapsed_ms = std::max<int64_t>(p.elapsed_ms, 0);
    os << " nodes " << p.nodes;
    if (elapsed_ms > 0) os << " nps " << uint64_t(double(p.nodes) * 1000.0 / double(elapsed_ms));
    os << " hashfull " << p.hashfull;
    // Without tables the line is as it always was.
    if (p.tables) os << " tbhits " << p.tbhits;
    os << " time " << elapsed_ms;
    // A root that failed low before any iteration completed has no variation to show yet.
    Board work = b;
    for (int i = 0; i < r.pv.count; i++) {
        const Move m = find_legal_move(work, r.pv[i]);
        if (m == NULL_MOVE) break;
        os << (i == 0 ? " pv " : " ") << work.to_calg(m);
        work.apply(m);
    }
    os << std::endl;
}

void write_uci_currmove(std::ostream& os, const Board& b, int depth, const Move& m, int number) {
    os << "info depth " << depth << " currmove " << b.to_calg(m) << " currmovenumber " << number << std::endl;
}

// The lines of one iteration share its clock reading and counts.
void Uci_Output::iteration(const Board& root, const Iteration_Report& r) {
    Line_Report line;
    line.progress = r.progress;
    for (int k = 0; k < r.line_count; k++) {
        line.line = k;
        line.score = r.lines[k].score;
        line.pv = r.lines[k].pv;
        write_uci_info(std::cout, root, line);
    }
}

void Uci_Output::root_line(const Board& root, const Line_Report& r) { write_uci_info(std::cout, root, r); }

void Uci_Output::root_move(const Board& root, int depth, const Move& m, int number) {
    write_uci_currmove(std::cout, root, depth, m, number);
}

void write_bestmove(const Board& b, const Move_Vector& pv) {
    Move best = choose_move(b, pv);
    if (best == NULL_MOVE) {
        std::fputs("bestmove 0000\n", Session::out);
        return;
    }
    std::string text = "bestmove " + b.to_calg(best);
    if (pv.count >= 2 && pv[0] == best) {
        Board next = b;
        next.apply(best);
        Move reply = find_legal_move(next, pv[1]);
        if (reply != NULL_MOVE) text += " ponder " + next.to_calg(reply);
    }
    std::fprintf(Session::out, "%s\n", text.c_str());
}
