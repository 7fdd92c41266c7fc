// The recursive search: the memory wrapper of every full-width node, principal-variation
// alpha-beta, and the quiescence search of captures.
#include <algorithm>
#include <cassert>

#include "eval/eval.h"
#include "search/worker.h"
#include "tb/tb.h"

namespace {

// One and two plies from the horizon, a quiet move whose material estimate lies this far
// below alpha is not searched; three plies from it, such a shortfall lowers the node to two.
constexpr Score FUTILITY_MARGIN = 300;
constexpr Score EXTENDED_FUTILITY_MARGIN = 500;
constexpr Score RAZOR_MARGIN = 1075;
// A queen: a quiescence node this far below alpha cannot come back with one capture.
constexpr Score DELTA_MARGIN = 975;
// What a quiet promotion to a queen adds to its quiescence ordering key: the pawn it replaces
// becomes a queen.
constexpr int32 QUEEN_PROMOTION_GAIN = 875;

void bump_histogram(uint64_t (&hist)[10], int index) { hist[std::min(index, 9)] += 1; }

// Most nodes end after a move or two and take their moves one at a time, best first; a node
// that is still going after this many sorts the rest at once instead of choosing afresh for
// every move.
constexpr int PICKED_ONE_BY_ONE = 3;

// Orders moves[from..count) by key, best first: the order pick_best would give them in, as
// every key is different (each carries its move's place in the list). A short list is placed
// by counting, for each key, the keys above it: no branch depends on the keys, where a
// comparison sort guesses wrong at every other step.
constexpr int COUNTED_SORT_MAX = 64;
void sort_rest(Move_Vector& moves, Sort_Key* keys, int from) {
    const int n = moves.count - from;
    if (n <= COUNTED_SORT_MAX) {
        // as signed numbers, in the same order
        int64_t k[COUNTED_SORT_MAX];
        Move m[COUNTED_SORT_MAX];
        for (int i = 0; i < n; i++) {
            k[i] = int64_t(keys[from + i] ^ (uint64_t(1) << 63));
            m[i] = moves.moves[from + i];
        }
        for (int i = 0; i < n; i++) {
            int above = 0;
            for (int j = 0; j < n; j++) above += k[j] > k[i];
            keys[from + above] = uint64_t(k[i]) ^ (uint64_t(1) << 63);
            moves.moves[from + above] = m[i];
        }
        return;
    }
    struct Keyed {
        Sort_Key key;
        Move move;
    } rest[256];
    for (int i = 0; i < n; i++) rest[i] = {keys[from + i], moves.moves[from + i]};
    std::sort(rest, rest + n, [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    for (int i = 0; i < n; i++) {
        keys[from + i] = rest[i].key;
        moves.moves[from + i] = rest[i].move;
    }
}

// Quiescence keys a capture first by the bound on its exchange value and works the exchange
// out only when that bound comes up best; open[j] says that keys[j] holds a bound. A
// worked-out key never exceeds its bound and the moves' places break ties alike, so the moves
// come in the order of keys all worked out at once. Nor is the exchange worked out when it
// cannot matter: a best bound below zero (quiescence searches no such move), or a capture
// whose least value (what it takes less what it risks) is not negative and beats every other
// key (it is searched next whatever its exact value).
template <class Resolve, class Floor>
inline void pick_best_resolving(Move_Vector& moves, Sort_Key* keys, bool* open, int i, Resolve resolve, Floor floor) {
    for (;;) {
        // the highest key and the one below it, kept without a branch (keys all differ)
        int best = i;
        Sort_Key top = keys[i];
        Sort_Key second = 0;  // below every key
        for (int j = i + 1; j < moves.count; j++) {
            second = std::max(second, std::min(keys[j], top));
            keep_higher(top, best, keys[j], j);
        }
        std::swap(keys[i], keys[best]);
        std::swap(moves.moves[i], moves.moves[best]);
        std::swap(open[i], open[best]);
        if (!open[i] || key_of(keys[i]) < 0) return;
        const Move& m = moves.moves[i];
        const Score least = floor(m);
        if (least >= 0 && sort_key(least, place_of(keys[i])) > second) return;
        keys[i] = sort_key(resolve(m), place_of(keys[i]));
        open[i] = false;
    }
}

}  // namespace

Score Search_Worker::search_with_memory(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha, Score beta,
                                        bool allow_null, Check_Known check) {
    assert(pv.count == 0);
    nodes += 1;
    count_toward_check();
    seldepth = std::max(seldepth, ply);

    if (TT_Entry e; tt_probe(b, e)) {
        if (e.depth >= depth && b.half_move_clock < 90 && rt_count(b) == 0) {
            Score t = tt_score_from_table(e.score, ply);
            switch (e.type) {
            case TT_LOWER: alpha = std::max(alpha, t); break;
            case TT_UPPER: beta = std::min(beta, t); break;
            case TT_EXACT:
                // Another thread's entry may carry a move this position does not have;
                // every variation is checked where it leaves the search.
                if (e.move != NULL_MOVE) pv.push(e.move);
                return t;
            default: break;
            }
        }
    }
    // Only a capture or a pawn move leads into the tables: the clock tells, at no cost
    // without them.
    if (tb_men > 0 && b.half_move_clock == 0 && ply > 0 && depth >= tb_depth && tablebase_candidate(b, tb_men)) {
        Score verdict;
        if (probe_tables(b, ply, alpha, beta, verdict)) return verdict;
    }
    if (alpha >= beta) return alpha;

    rt_push(b);
    Score s = search(b, depth, ply, pv, alpha, beta, allow_null, check);
    rt_pop(b);

    tt_update(b, depth, ply, pv, s, alpha, beta);
    if (pv.count > 0) update_history(depth, ply, pv[0], s);
    return s;
}

bool Search_Worker::probe_tables(const Board& b, int ply, Score& alpha, Score& beta, Score& result) {
    Wdl w;
    if (!probe_wdl(b, w)) return false;
    tbhits++;
    if (!tb_rule50 && (w == WDL_CURSED_WIN || w == WDL_BLESSED_LOSS)) w = w > 0 ? WDL_WIN : WDL_LOSS;
    // A won position may still hold a mate that the search finds, which scores higher: the
    // win is a lower bound, a loss an upper one; a draw is exact.
    Score s = TB_CURSED_WIN * w;
    uint8_t type = TT_EXACT;
    if (w == WDL_WIN) {
        s = TB_WIN - ply;
        type = TT_LOWER;
    } else if (w == WDL_LOSS) {
        s = ply - TB_WIN;
        type = TT_UPPER;
    }
    if (type == TT_EXACT || (type == TT_LOWER ? s >= beta : s <= alpha)) {
        tt_store_verdict(b, ply, s, type);
        result = s;
        return true;
    }
    if (type == TT_LOWER)
        alpha = std::max(alpha, s);
    else
        beta = std::min(beta, s);
    return false;
}

Score Search_Worker::search(const Board& b, int depth, int ply, Move_Vector& pv, Score alpha, Score beta,
                            bool allow_null, Check_Known check) {
    assert(pv.count == 0);
    const Color us = b.to_move;
    const bool in_check = check == CHECK_UNKNOWN ? b.in_check(us) : check == IN_CHECK;
    assert(in_check == b.in_check(us));

    if (b.half_move_clock == 100 || rt_count(b) > 1) return 0;

    alpha = std::max(alpha, ply - MATE);
    beta = std::min(beta, MATE - ply);
    if (alpha >= beta) return alpha;

    // Past the ply cap only captures are resolved, so no path outgrows the 256-entry lists.
    if (depth <= 0 || ply >= MAX_SEARCH_PLY) return quiescence(b, alpha, beta);

    if (allow_null && !in_check && popcount(b.occupied) >= 12) {
        int r = depth > 5 ? 3 : 2;
        Board n = b;
        n.hash ^= side_key ^ en_passant_keys[n.en_passant];
        n.pawn_hash ^= side_key;
        n.to_move = invert(us);
        n.en_passant = 0;
        tt_prefetch(n);
        Move_Vector npv;
        Score v = -search_with_memory(n, depth - 1 - r, ply, npv, -beta, -beta + 1, false);
        if (v >= beta) {
            null += 1;
            return v;
        }
    }

    Move_Vector moves;
    b.gen_all(moves);
    Sort_Key keys[256];
    Score exchanges[256];  // by the moves' places in the generated list
    key_moves(b, ply, moves, keys, exchanges);
    if (moves.count == 0) return in_check ? ply - MATE : 0;

    const Score balance = b.material[us] - b.material[invert(us)];
    const Move previous = ply > 0 ? current_line[ply - 1] : NULL_MOVE;
    bool raised = false;
    bool any_legal = false;
    const int count = moves.count;

    for (int j = 0; j < count; j++) {
        if (j < PICKED_ONE_BY_ONE)
            pick_best(moves, keys, j);
        else if (j == PICKED_ONE_BY_ONE)
            sort_rest(moves, keys, j);
        const Move m = moves.moves[j];
        current_line[ply] = m;
        Board child = b;
        if (!child.apply(m)) continue;
        any_legal = true;
        // The child's first act is a table probe; start the fetch of its slot now.
        tt_prefetch(child);
        // The root of an aspiration search tells the front end of its moves; the null-move
        // node below it sits at ply 0 too, one deeper on the path.
        const bool at_root = ply == 0 && path_length == 1;
        if (at_root) root_move_started(m);

        const bool gives_check = child.in_check(child.to_move);
        const bool pawn_push = pawn_to_seventh(m);
        const int e = extension_of(m, in_check, previous, pawn_push);
        ext += e;

        if (!pawn_push && e == 0 && !in_check && !gives_check && !raised && m.get_promote() == NULL_KIND &&
            depth <= 3) {
            Score see = 0;
            if (m.is_capture()) {
                // the ordering has priced most captures already
                see = exchanges[place_of(keys[j])];
                if (see == NO_EXCHANGE) see = see_inner(b, m);
            }
            Score est = see + balance;
            if (depth == 1) {
                if (est + FUTILITY_MARGIN < alpha) {
                    fut += 1;
                    continue;
                }
            } else if (depth == 2) {
                if (est + EXTENDED_FUTILITY_MARGIN < alpha) {
                    xft += 1;
                    continue;
                }
            } else if (depth == 3) {
                if (est + RAZOR_MARGIN <= alpha) {
                    rzr += 1;
                    depth = 2;
                }
            }
        }

        Move_Vector pv2;
        Score v;
        const Check_Known child_check = gives_check ? IN_CHECK : NOT_IN_CHECK;
        if (j == 0) {
            v = -search_with_memory(child, depth + e - 1, ply + 1, pv2, -beta, -alpha, true, child_check);
        } else {
            if (j > 3 && depth > 2 && m.get_promote() != QUEEN && e == 0 && !in_check && !gives_check) {
                v = -search_with_memory(child, depth - 2, ply + 1, pv2, -alpha - 1, -alpha, true, child_check);
                if (v <= alpha) {
                    lmr += 1;
                    continue;
                }
                pv2.clear();
                v = -search_with_memory(child, depth - 1, ply + 1, pv2, -alpha - 1, -alpha, true, child_check);
            } else {
                v = -search_with_memory(child, depth + e - 1, ply + 1, pv2, -alpha - 1, -alpha, true, child_check);
            }
            if (v <= alpha) continue;
            if (v < beta) {
                pv2.clear();
                v = -search_with_memory(child, depth + e - 1, ply + 1, pv2, -beta, -alpha, true, child_check);
            }
        }

        if (v <= alpha) continue;
        if (v >= beta) {
            if (j > 0) collect_fail_high(ply, m, v, depth);
            pv = Move_Vector(m, pv2);
            if (depth <= 256) bump_histogram(pv_hist, j);
            return v;
        }
        pv = Move_Vector(m, pv2);
        alpha = v;
        if (at_root && j > 0) root_best_changed(v, pv);
        raised = true;
    }

    if (!any_legal) return in_check ? ply - MATE : 0;
    if (pv.count > 0 && depth <= 256) bump_histogram(pv_hist, count);
    return alpha;
}

Score Search_Worker::quiescence(const Board& b, Score alpha, Score beta) {
    qnodes += 1;
    count_toward_check();

    Score e = Eval(b, alpha, beta, pawns).score();
    if (e + DELTA_MARGIN < alpha) {
        dlt += 1;
        return alpha;
    }
    alpha = std::max(alpha, e);
    if (alpha >= beta) return alpha;

    Move_Vector moves;
    b.gen_captures(moves);
    b.gen_promotions(moves);
    const int count = moves.count;
    if (count == 0) return alpha;

    Sort_Key keys[256];
    bool open[256];
    for (int i = 0; i < count; i++) {
        const Move& m = moves.moves[i];
        int32 key;
        open[i] = false;
        if (m.en_passant) {
            key = 100;
        } else if (m.is_capture()) {
            key = exchange_bound(b, m);
            open[i] = true;
        } else {
            key = m.get_promote() == QUEEN ? QUEEN_PROMOTION_GAIN : 0;
        }
        keys[i] = sort_key(key, i);
    }
    auto see = [&](const Move& m) { return see_inner(b, m); };
    auto floor = [&](const Move& m) { return exchange_floor(b, m); };

    // when even the best key is negative, nothing is searched
    int i = 0;
    for (; i < count; i++) {
        pick_best_resolving(moves, keys, open, i, see, floor);
        if (key_of(keys[i]) < 0) break;
        Board child = b;
        if (!child.apply(moves.moves[i])) continue;
        Score v = -quiescence(child, -beta, -alpha);
        alpha = std::max(alpha, v);
        if (alpha >= beta) break;
    }
    bump_histogram(qpv_hist, i);
    return alpha;
}
