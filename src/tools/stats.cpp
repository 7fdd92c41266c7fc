// Tuning tools that read a PGN file: piece-square tables from where pieces stand in won,
// lost and drawn games, and the winning share of each material difference.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>

#include "notation/notation.h"
#include "tools/tools.h"

namespace {

// The generator's move that a recorded move stands for, or NULL_MOVE when the replay board
// cannot play it. The moves were read against the game's own start, which a FEN tag may have
// moved away from the standard one; such a move must not reach Board::apply.
Move replayable(const Board& b, const Move& m) {
    Move_Vector list;
    b.gen_all(list);
    for (int i = 0; i < list.count; i++)
        if (list.moves[i] == m && list.moves[i].kind == m.kind) return list.moves[i];
    return NULL_MOVE;
}

// Calls visit(board, move) for each move of the game on the replay board before the move,
// from the standard start, until a move fails to apply.
template <typename Visit>
void replay(const PGN_Game& game, Visit visit) {
    Board b = Board::start_position();
    for (const Move& recorded : game.moves) {
        const Move m = replayable(b, recorded);
        if (m == NULL_MOVE) return;
        visit(b, m);
        if (!b.apply(m)) return;
    }
}

template <typename Each>
void for_each_game(const std::string& file, Each each) {
    PGN_Reader reader;
    reader.open(file.c_str());
    for (;;) {
        PGN_Game game = reader.read_game();
        if (reader.state == PGN_END) break;
        each(game);
    }
    reader.close();
}

void count_pieces(Psq_Stats& st, const Board& b, Color result) {
    st.samples += 2;
    if (result == WHITE) st.wins += 2;
    if (result == BLACK) st.losses += 2;
    if (result == NULL_COLOR) st.draws += 2;
    for (int k = PAWN; k <= KING; k++) {
        const bitboard kind_board = b.kind_to_board(Kind(k));
        for (bitboard w = kind_board & b.white; w; w &= w - 1) {
            const int s = lowest_square(w);
            for (int t : {s, s ^ 7}) {
                st.seen[k][t] += 1;
                if (result == WHITE) st.seen_won[k][t] += 1;
                if (result == BLACK) st.seen_lost[k][t] += 1;
                if (result == NULL_COLOR) st.seen_drawn[k][t] += 1;
            }
        }
        st.samples += 2;
        if (result == BLACK) st.wins += 2;
        if (result == WHITE) st.losses += 2;
        if (result == NULL_COLOR) st.draws += 2;
        for (bitboard bl = kind_board & b.black; bl; bl &= bl - 1) {
            const int s = lowest_square(bl) ^ 56;
            for (int t : {s, s ^ 7}) {
                st.seen[k][t] += 1;
                if (result == BLACK) st.seen_won[k][t] += 1;
                if (result == WHITE) st.seen_lost[k][t] += 1;
                if (result == NULL_COLOR) st.seen_drawn[k][t] += 1;
            }
        }
    }
}

// Non-finite terms (a share of 0 or 1, or a ratio of nothing to nothing) carry no
// information and count as 0, so the table never holds nan or inf.
double logit_term(double x) {
    const double l = 84.60236886632825 * std::log(x / (1 - x));
    return std::isfinite(l) ? l : 0;
}

double psq_value(const Psq_Stats& st, int k, int s) {
    const double p = st.seen[k][s] / st.samples;
    const double w = (st.seen_won[k][s] / st.wins) * 0.5 / p;
    const double d = (st.seen_drawn[k][s] / st.draws) * 0.5 / p;
    const double v = (2 * logit_term(w) + logit_term(d)) / 3;
    return std::isfinite(v) ? v : 0;
}

}  // namespace

void generate_piece_square_tables(const std::string& file) {
    Psq_Stats st;
    for_each_game(file, [&](const PGN_Game& game) {
        replay(game, [&](const Board& b, const Move&) { count_pieces(st, b, game.result); });
    });

    std::cout << std::fixed << std::setprecision(0);
    std::cout << "const int Eval::piece_square_table[6][64] =\n{\n";
    for (int k = PAWN; k <= KING; k++) {
        std::cout << "  // " << Kind(k) << "\n";
        std::cout << "  { \n";
        for (int row = 7; row >= 0; row--) {
            std::cout << "  ";
            for (int f = 0; f < 8; f++) {
                std::cout << std::setw(5) << psq_value(st, k, row * 8 + f);
                if (row != 0 || f != 7) std::cout << ",";
            }
            std::cout << "\n";
        }
        std::cout << (k != KING ? "  },\n\n" : "  }\n");
    }
    std::cout << "};\n";
}

void smooth_counts(std::map<int64_t, double>& counts) {
    std::map<int64_t, double> freq;
    for (const auto& [key, c] : counts) freq[int64_t(c)] += 1;

    std::map<int64_t, double> z;
    if (freq.size() >= 2) {
        auto first = freq.begin(), last = std::prev(freq.end());
        for (auto it = freq.begin(); it != freq.end(); ++it) {
            const double r = double(it->first), n = it->second;
            if (it == first)
                z[it->first] = n / (double(std::next(it)->first) - r);
            else if (it == last)
                z[it->first] = n / (r - double(std::prev(it)->first));
            else
                z[it->first] = 2 * n / (double(std::next(it)->first) - double(std::prev(it)->first));
        }
    } else {
        z = freq;
    }

    double mean_x = 0, mean_y = 0;
    for (const auto& [r, zr] : z) {
        mean_x += std::log(double(r));
        mean_y += std::log(zr);
    }
    mean_x /= double(z.size());
    mean_y /= double(z.size());
    double sxy = 0, sxx = 0;
    for (const auto& [r, zr] : z) {
        const double dx = std::log(double(r)) - mean_x;
        sxy += (std::log(zr) - mean_y) * dx;
        sxx += dx * dx;
    }
    const double b = sxy / sxx;

    for (auto& entry : counts) {
        const double c = entry.second;
        entry.second = c * std::pow(1 + 1 / c, b + 1);
    }
}

void generate_material_stats(const std::string& file) {
    std::map<int64_t, double> winner_counts, loser_counts, draw_counts;
    for_each_game(file, [&](const PGN_Game& game) {
        if (game.result != WHITE && game.result != BLACK) return;
        int run = 0;
        replay(game, [&](const Board& b, const Move& m) {
            if (m.is_capture()) {
                run = 0;
                return;
            }
            if (++run < 5) return;
            const int64_t diff = int64_t(b.material[WHITE]) - b.material[BLACK];
            if (game.result == WHITE) {
                winner_counts[diff] += 1;
                loser_counts[-diff] += 1;
            } else {
                winner_counts[-diff] += 1;
                loser_counts[diff] += 1;
            }
        });
    });

    smooth_counts(winner_counts);
    smooth_counts(loser_counts);
    smooth_counts(draw_counts);

    auto count_of = [](const std::map<int64_t, double>& m, int64_t d) {
        auto it = m.find(d);
        return it == m.end() ? 0.0 : it->second;
    };
    std::cout << std::fixed << std::setprecision(4);
    for (int64_t d = -200; d <= 200; d++) {
        const double a = count_of(winner_counts, d);
        const double total = a + count_of(loser_counts, d) + count_of(draw_counts, d);
        // A count smoothed with an undefined slope is nan; such differences are not written.
        if (!(total > 0 && a > 0) || !std::isfinite(a / total)) continue;
        std::cout << std::setw(10) << d << std::setw(10) << a / total << "\n";
    }
}
