// The lines a UCI search writes: "info" from the search's reports, and "bestmove".
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "session/session.h"
#include "uci/internal.h"

Uci_Output uci_output;

namespace {

// The chance of a win at score s is 1 / (1 + e^-((s - WDL_CENTRE) / WDL_SCALE)), that of a loss
// the chance of a win at -s, and a draw the rest: the logistic curve that makes the results of
// Garnock's own games likeliest (scripts/wdl_fit.py: 480 games against itself at 50,000 to
// 400,000 nodes a move, 50,994 scored positions; it predicts 38.6% wins, 23.5% draws and 37.8%
// losses where the games had 38.0%, 23.7% and 38.3%).
constexpr double WDL_CENTRE = 113;
constexpr double WDL_SCALE = 145;

double win_chance(double s) { return 1 / (1 + std::exp(std::clamp(-(s - WDL_CENTRE) / WDL_SCALE, -700.0, 700.0))); }

}  // namespace

Wdl_Chances verdict_of(Score score) {
    // A win the fifty-move rule turns into a draw is a draw, as the tables give it.
    if (score > TB_WIN_THRESHOLD) return {1000, 0, 0};
    if (score < -TB_WIN_THRESHOLD) return {0, 0, 1000};
    return {0, 1000, 0};
}

Wdl_Chances wdl_of(Score score) {
    // A mate found is a result, not a chance.
    if (score > MATE_THRESHOLD) return {1000, 0, 0};
    if (score < -MATE_THRESHOLD) return {0, 0, 1000};
    const int win = int(std::lround(1000 * win_chance(score)));
    // the two chances never meet (WDL_CENTRE > 0), but their rounding might
    const int loss = std::min(int(std::lround(1000 * win_chance(-score))), 1000 - win);
    return {win, 1000 - win - loss, loss};
}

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
    if (settings.show_wdl) {
        const Wdl_Chances w = p.root_ranked ? verdict_of(r.score) : wdl_of(r.score);
        os << " wdl " << w.win << " " << w.draw << " " << w.loss;
    }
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

// A search that ended inside an iteration searched nodes that no info line has counted: a last
// line gives the whole count, so that a budget of nodes shows as spent.
void Uci_Output::search_finished(const Search_Progress& last, bool mid_iteration, const Search_Statistics&) {
    if (!mid_iteration) return;
    const int64_t elapsed_ms = std::max<int64_t>(last.elapsed_ms, 0);
    std::cout << "info nodes " << last.nodes;
    if (elapsed_ms > 0) std::cout << " nps " << uint64_t(double(last.nodes) * 1000.0 / double(elapsed_ms));
    std::cout << " hashfull " << last.hashfull << " time " << elapsed_ms << std::endl;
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
