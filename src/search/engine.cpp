// The driver: construction and reset, the move search with its ponder hit, iterative
// deepening and the root search.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "eval/eval.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

[[maybe_unused]] bool has_legal_move(const Board& b) {
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board child = b;
        if (child.apply(moves[i])) return true;
    }
    return false;
}

}  // namespace

// Cuts pv at its first move that is not legal where it is played: a move read from the
// shared table may be another thread's, written for another position.
void keep_legal(const Board& b, Move_Vector& pv) {
    Board work = b;
    for (int i = 0; i < pv.count; i++) {
        const Move m = find_legal_move(work, pv[i]);
        if (m == NULL_MOVE) {
            pv.count = uint8(i);
            return;
        }
        work.apply(m);
    }
}

Search_Worker::Search_Worker(Search_Engine& e, Pawn_Hash_Table& shared_pawns)
    : engine(e), is_main(true), tt(e.tt), tt_size(e.tt_size), pawns(shared_pawns) {
    reset();
}

Search_Worker::Search_Worker(Search_Engine& e, uint64_t pawn_slots)
    : engine(e),
      is_main(false),
      tt(e.tt),
      tt_size(e.tt_size),
      own_pawns(new Own_Pawn_Cache(pawn_slots)),
      pawns(*own_pawns) {
    reset();
}

Search_Worker::~Search_Worker() = default;

void Search_Worker::reset() {
    clear_statistics();
    age_ordering_tables(true);  // history, killers and mate killers cleared
    std::memset(static_cast<void*>(current_line), 0, sizeof current_line);
    path_length = 0;
    root_best = NULL_MOVE;
    root_best_score = 0;
}

void Search_Worker::clear_statistics() {
    tt_hits = tt_misses = tt_writes = tt_collisions = 0;
    nodes = qnodes = asp = dlt = ext = xft = fut = lmr = null = rzr = 0;
    next_check = is_main ? engine.check_interval : HELPER_CHECK_INTERVAL;
    searched_nodes = searched_qnodes = 0;
    publish_nodes();
    std::memset(pv_hist, 0, sizeof pv_hist);
    std::memset(qpv_hist, 0, sizeof qpv_hist);
}

// The table is declared before the main worker, so it exists when the worker takes its view
// of it. Its slots are left unset here: reset() below zeroes them, their first touch, after
// the advice.
Search_Engine::Search_Engine() : tt(new TT_Slot[tt_size]), main_worker(*this, pawn_hash_table) {
    static_assert((1048576 & (1048576 - 1)) == 0);
    assert((tt_size & (tt_size - 1)) == 0);
    advise_large_pages(tt, tt_size * sizeof(TT_Slot));
    // The pawn cache is probed as randomly; its zero pages are untouched until the first search.
    advise_large_pages(pawn_hash_table.entries, sizeof pawn_hash_table.entries);
    // Room for a long game, so pushes never rehash.
    rt.reserve(1024);
    reset();
}

Search_Engine::~Search_Engine() {
    set_threads(1);
    delete[] tt;
}

void Search_Engine::clear_statistics() {
    main_worker.clear_statistics();
    helper_nodes_searched = 0;
    std::memset(nodes_at_depth, 0, sizeof nodes_at_depth);
    std::memset(time_at_depth, 0, sizeof time_at_depth);
}

void Search_Engine::reset() {
    clear_statistics();

    ponder_time = 0;
    ponder_score = 0;
    ponder_pv.clear();

    tc.mode = EXACT;
    tc.moves_ptc = tc.time_ptc = tc.increment = tc.fixed_time = tc.fixed_depth = -1;
    tc.time_remaining = tc.moves_remaining = -1;
    interrupted = false;
    deadline = -1;
    time_allocated = 1;

    tt_clear();
    rt.clear();

    main_worker.reset();
    for (auto& h : helpers) h->worker.reset();
    limits = Search_Limits();
}

Score Search_Engine::compute_pv(const Board& b, int depth, Move_Vector& pv) {
    pv.clear();
    // A depth typed by a user (BENCH 0) must not reach the search's preconditions; a root
    // already seen three times is searched all the same (its own repetition scores a draw
    // and the full root search still picks a move).
    depth = std::clamp(depth, 1, 256);
    Score s = new_search(b, depth, pv);
    extend_pv(b, pv, 10);
    return s;
}

Score Search_Engine::new_search(const Board& b, int depth, Move_Vector& pv) {
    main_worker.age_ordering_tables(link && link->ponder());

    clear_statistics();

    new_deadline();

    if (b.hash == ponder_board.hash && ponder_pv.count > 0 && ponder_time >= time_allocated) {
        std::cout << "ponder hit: " << ponder_time << std::endl;
        pv = ponder_pv;
        return ponder_score;
    }

    if (tc.fixed_depth > 0 && depth > tc.fixed_depth) depth = tc.fixed_depth;
    return iterative_deepening(b, depth, pv);
}

void Search_Engine::ponder_search(const Board& b) {
    ponder_pv.clear();
    ponder_board = b;
    ponder_time = now_ms();
    int32 mode = tc.mode;
    tc.mode = UNLIMITED;
    deadline = -1;
    ponder_score = new_search(b, 256, ponder_pv);
    tc.mode = mode;
    ponder_time = now_ms() - ponder_time;
}

Score Search_Engine::iterative_deepening(const Board& b, int max_depth, Move_Vector& pv) {
    assert(max_depth >= 1 && max_depth <= 256);
    Search_Worker& w = main_worker;
    post_header(b);
    root_board = b;
    root_line_count = 0;

    Score score = 0, guess = 0;
    bool mate_seen = false;
    Score best_mate = 0;
    w.root_best = NULL_MOVE;
    w.root_best_score = 0;
    w.nodes = w.qnodes = 0;
    nodes_before_iteration = 0;
    helper_nodes_before = helper_qnodes_before = 0;
    int completed = 0;
    const bool helped = !helpers.empty();
    if (helped) start_helpers(b, max_depth, link && link->ponder());

    try {
        for (int d = 1; d <= max_depth; d++) {
            Move_Vector line;
            // The time rule never skips the first iteration: without it there is no move.
            if ((tc.mode == CONVENTIONAL || tc.mode == ICS) && deadline > 0 && pv.count > 0 &&
                double(deadline - now_ms()) < 0.2 * double(time_allocated))
                break;
            // With a fixed time, the end of an iteration is a check of its own: the first
            // check of the next one lies up to two stretches away from the last one of this.
            if (fixed_time_search() && deadline > 0 && pv.count > 0 && stretch > 0 &&
                now_ms() + 2 * stretch >= deadline)
                break;
            if (tc.mode == CLOCK && pv.count > 0 && !budget_allows_iteration(d)) break;
            if (limits.nodes > 0 && pv.count > 0 &&
                nodes_before_iteration + w.nodes + w.qnodes + helper_nodes() + helper_qnodes() >= limits.nodes)
                break;
            nodes_before_iteration += w.nodes + w.qnodes;
            w.nodes = 0;
            w.qnodes = 0;
            w.next_check = check_interval;
            budget_check_point();
            iteration_start = now_ms();
            if (helped) {
                helper_nodes_before = helper_nodes();
                helper_qnodes_before = helper_qnodes();
            }
            // The node count starts again, so the deadline check's stretch does too.
            last_check = iteration_start;
            w.seldepth = 0;
            w.root_line = 0;
            Score s = w.search_root(b, d, line, guess);
            keep_legal(b, line);
            // A root without a legal move has no line to rank.
            if (line.count > 0) s = search_lines(b, d, line, s);
            if (line.count > 0 || pv.count == 0) pv = line;
            completed = d;
            nodes_at_depth[d] = w.nodes + w.qnodes;
            time_at_depth[d] = uint64_t(now_ms() - iteration_start);

            Score a = std::abs(s);
            // A front end speaking UCI is shown every iteration as the analysis grows.
            if (output_mode() == OUTPUT_UCI || !(mate_seen && a <= best_mate)) {
                if (a > MATE_THRESHOLD) {
                    best_mate = std::max(best_mate, a);
                    mate_seen = true;
                }
                post_thinking(b, d, s, pv);
            }
            guess = s;
            score = s;
            if (limits.mate > 0 && s > MATE_THRESHOLD && (MATE - s + 1) / 2 <= limits.mate) break;
        }
    } catch (int) {
        // The normal end of a timed search: the last completed iteration stands.
    }

    if (helped) {
        finish_helpers();
        // The main thread's move stands unless a helper completed a deeper iteration and
        // found a better score there: that one saw further and saw something better.
        const Search_Worker* pick = nullptr;
        for (const auto& h : helpers) {
            const Search_Worker& hw = h->worker;
            if (hw.completed_pv.count == 0 || hw.completed_depth <= completed) continue;
            if (pv.count > 0 && hw.completed_score <= score) continue;
            if (!pick || hw.completed_depth > pick->completed_depth ||
                (hw.completed_depth == pick->completed_depth && hw.completed_score > pick->completed_score))
                pick = &hw;
        }
        if (pick) {
            pv = pick->completed_pv;
            score = pick->completed_score;
        }
        helper_nodes_searched = helper_nodes() + helper_qnodes();
    }

    if (pv.count == 0) {
        // Interrupted inside the first iteration: play the best root move seen so far, or
        // failing that the move the ordering rates first.
        if (w.root_best != NULL_MOVE) {
            pv.push(w.root_best);
            score = w.root_best_score;
        } else {
            Move_Vector moves;
            b.gen_all(moves);
            w.order_moves(b, 0, moves);
            for (int i = 0; i < moves.count; i++) {
                Board child = b;
                if (limits.allows(moves[i]) && child.apply(moves[i])) {
                    pv.push(moves[i]);
                    break;
                }
            }
        }
    }

    post_statistics();
    assert(pv.count > 0 || !has_legal_move(b));
    // The interruption skips the pops of the frames it unwinds.
    w.path_length = 0;
    return score;
}

// The lines after the first of a MultiPV iteration, each searched in full over the root
// moves that the lines above it left, then all of them put in order of score; `first` and
// `score` are the first line as search_root found it. The iteration's lines are kept apart
// until all are found, so that an interruption leaves those of the last whole iteration.
// Answers the best line's score and leaves its variation in `first`.
Score Search_Engine::search_lines(const Board& b, int depth, Move_Vector& first, Score score) {
    Search_Worker& w = main_worker;
    const size_t wanted = size_t(std::max(limits.lines, 1));
    if (iteration_lines.size() < wanted) iteration_lines.resize(wanted);
    if (root_lines.size() < wanted) root_lines.resize(wanted);
    iteration_lines[0].pv = first;
    iteration_lines[0].score = score;
    Move_Vector above;
    above.push(first[0]);
    int count = 1;
    while (size_t(count) < wanted) {
        Move_Vector line;
        w.root_line = count;
        Score s = w.search_root(b, depth, line, score, above);
        if (line.count == 0) break;  // every root move has its line
        iteration_lines[size_t(count)].pv = line;
        iteration_lines[size_t(count)].score = s;
        above.push(line[0]);
        count++;
    }
    sort_root_lines(iteration_lines.data(), count);
    std::copy(iteration_lines.begin(), iteration_lines.begin() + count, root_lines.begin());
    root_line_count = count;
    first = root_lines[0].pv;
    return root_lines[0].score;
}

void sort_root_lines(Root_Line* lines, int count) {
    for (int i = 1; i < count; i++) {
        Root_Line moving = lines[i];
        int j = i;
        for (; j > 0 && lines[j - 1].score < moving.score; j--) lines[j] = lines[j - 1];
        lines[j] = moving;
    }
}

Score Search_Worker::search_root(const Board& b, int depth, Move_Vector& pv, Score guess, const Move_Vector& above) {
    assert(pv.count == 0);
    nodes += 1;
    // Only a node budget can fall due this early: the count starts again every iteration.
    count_toward_check();
    root_depth = depth;
    root_moves_started = 0;
    // The aspiration search knows nothing of a root move filter, so a filtered root goes
    // straight to the full search of the moves it allows. A line below the first is such a
    // root: the moves of the lines above it are left out.
    const Search_Limits& limits = engine.limits;
    const bool first_line = above.count == 0;
    const bool filtered = limits.root_moves.count > 0 || !first_line;
    auto left_out = [&](const Move& m) {
        if (!limits.allows(m)) return true;
        for (int k = 0; k < above.count; k++)
            if (above[k] == m) return true;
        return false;
    };

    if (!filtered) {
        Score s = search_with_memory(b, depth, 0, pv, guess - 10, guess + 10, true);
        if (guess - 10 < s && s < guess + 10 && pv.count > 0) {
            asp += 1;
            tt_store_root(b, depth, pv[0], s);
            return s;
        }
        // A root that is a position of the game ends its aspiration search at once with a
        // draw and no move; that is no bound on the root's score.
        const bool high = s >= guess + 10, low = s <= guess - 10;
        if ((high || low) && is_main && engine.rt_count(b) == 0 && engine.shows_progress_now()) {
            engine.post_root_line(b, depth, 0, s, high ? TT_LOWER : TT_UPPER,
                                  high && pv.count > 0 ? pv : engine.main_line());
        }
        root_moves_started = 0;
    }

    pv.clear();
    Move_Vector moves;
    b.gen_all(moves);
    order_moves(b, 0, moves);
    Score best = -INFINITE_SCORE;
    for (int i = 0; i < moves.count; i++) {
        const Move m = moves[i];
        if (filtered && left_out(m)) continue;
        Board child = b;
        current_line[0] = m;
        Move_Vector cv;
        if (!child.apply(m)) continue;
        root_move_started(m);
        int e = extension(b, m, 0);
        Score v;
        if (filtered ? best == -INFINITE_SCORE : i == 0) {
            v = -search_with_memory(child, depth - 1 + e, 1, cv, -INFINITE_SCORE, -best, true);
        } else {
            v = -search_with_memory(child, depth - 1 + e, 1, cv, -best - 1, -best, true);
            if (v <= best) continue;
            cv.clear();
            v = -search_with_memory(child, depth - 1 + e, 1, cv, -INFINITE_SCORE, -best, true);
        }
        if (v > best) {
            const bool changed = best > -INFINITE_SCORE;
            pv = Move_Vector(m, cv);
            update_history(depth, 0, m, v);
            best = v;
            if (first_line) {
                root_best = m;
                root_best_score = v;
            }
            if (changed) root_best_changed(v, pv);
        }
    }

    if (pv.count == 0) return b.in_check(b.to_move) ? -MATE : 0;  // no legal move at all
    // The root's entry keeps the best move of all; a lower line's move is only the best of
    // the rest.
    if (first_line) tt_store_root(b, depth, pv[0], best);
    return best;
}

void Search_Worker::root_move_started(const Move& m) {
    root_moves_started++;
    if (is_main && engine.shows_progress_now())
        engine.post_root_move(engine.root_board, root_depth, m, root_moves_started);
}

void Search_Worker::root_best_changed(Score score, const Move_Vector& pv) {
    if (is_main && engine.shows_progress_now())
        engine.post_root_line(engine.root_board, root_depth, root_line, score, TT_EXACT, pv);
}

int Search_Worker::extension(const Board& b, const Move& m, int ply) {
    int e = 0;
    if (b.in_check(b.to_move)) e++;
    if (ply > 0 && current_line[ply - 1].is_capture() && m.to == current_line[ply - 1].to) e++;
    int rank = m.to / 8;
    if (m.get_kind() == PAWN && (rank == 1 || rank == 6)) e++;
    ext += e;
    return e;
}

void Search_Engine::extend_pv(const Board& b, Move_Vector& pv, int length) {
    Board copy = b;
    for (int i = 0; i < pv.count; i++)
        if (!copy.apply(pv[i])) return;
    while (pv.count < length) {
        // Checked against the position's own moves: the table is written by every thread.
        const Move m = find_legal_move(copy, main_worker.tt_best_move(copy));
        if (m == NULL_MOVE) return;
        copy.apply(m);
        pv.push(m);
    }
}
