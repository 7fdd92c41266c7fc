// The driver: construction and reset, the move search with its ponder hit, iterative
// deepening, the root search and the MultiPV lines, and the reports they hand to the listener.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "platform/platform.h"
#include "search/root_tables.h"
#include "search/threads.h"
#include "search/worker.h"
#include "tb/tb.h"

namespace {

// Where a search without a session writes: the console's thinking output.
Thinking_Output console_output;

}  // namespace

Board keep_legal(const Board& b, Move_Vector& pv, hash_t* along) {
    Board work = b;
    if (along) along[0] = work.hash;
    for (int i = 0; i < pv.count; i++) {
        const Move m = find_legal_move(work, pv[i]);
        if (m == NULL_MOVE) {
            pv.count = uint8(i);
            break;
        }
        work.apply(m);
        if (along) along[i + 1] = work.hash;
    }
    return work;
}

// The table exists before the main worker takes its view of it.
Search_Engine::Search_Engine()
    : main_worker(std::make_unique<Search_Worker>(*this, pawn_hash_table)),
      pool(std::make_unique<Thread_Pool>(*this)),
      root_tables(std::make_unique<Root_Tables>()) {
    // The pawn cache is probed as randomly; its zero pages are untouched until the first search.
    advise_large_pages(pawn_hash_table.entries, sizeof pawn_hash_table.entries);
    // Room for a long game, so pushes never rehash.
    rt.reserve(1024);
    reset();
}

Search_Engine::~Search_Engine() = default;

void Search_Engine::clear_statistics() {
    main_worker->clear_statistics();
    stats = Search_Statistics();
}

void Search_Engine::reset() {
    clear_statistics();

    ponder_time = 0;
    ponder_score = 0;
    ponder_pv.clear();

    time.reset();
    interrupted = false;

    table.clear();
    rt.clear();

    main_worker->reset();
    pool->reset();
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

Score Search_Engine::compute_pv(const Board& b, int depth, Move_Vector& pv, const Strength_Level& level,
                                std::mt19937_64& random) {
    if (!level.limited()) return compute_pv(b, depth, pv);
    pv.clear();
    // However weak, a level never misses a mate it can give at once; nothing to think about.
    const Move mate = mate_in_one(b, limits);
    if (mate != NULL_MOVE) {
        pv.push(mate);
        return MATE - 1;
    }
    const Search_Limits asked = limits;
    const uint64_t budget = level.node_budget();
    if (limits.nodes == 0 || limits.nodes > budget) limits.nodes = budget;
    limits.lines = std::max(limits.lines, level.lines());
    playing_level = &level;
    level_random = &random;
    lines_asked = asked.lines;
    // A level plays as its own judgement gives it, without the tables' perfect endings.
    consult_tables = false;
    Score s = compute_pv(b, std::min(depth, level.depth_limit()), pv);
    consult_tables = true;
    playing_level = nullptr;
    level_random = nullptr;
    limits = asked;
    // The lines are this search's only when its first is the variation it answers with (not
    // so after a ponder hit, or when it was cut off in its first iteration).
    if (root_line_count == 0 || pv.count == 0 || root_lines[0].pv.count == 0 || root_lines[0].pv[0] != pv[0]) return s;
    const int k = choose_line(level, root_lines.data(), root_line_count, random);
    if (k > 0) {
        pv = root_lines[size_t(k)].pv;
        extend_pv(b, pv, 10);
        s = root_lines[size_t(k)].score;
    }
    return s;
}

Score Search_Engine::new_search(const Board& b, int depth, Move_Vector& pv) {
    check_interval = session_link ? session_link->check_interval() : CHECK_INTERVAL;
    main_worker->age_ordering_tables(session_link && session_link->ponder());

    clear_statistics();

    new_deadline();

    if (b.hash == ponder_board.hash && ponder_pv.count > 0 && ponder_time >= time.allocated()) {
        listener().ponder_hit(ponder_time);
        pv = ponder_pv;
        return ponder_score;
    }

    const int limit = time.depth_limit();
    if (limit > 0 && depth > limit) depth = limit;
    return iterative_deepening(b, depth, pv);
}

void Search_Engine::ponder_search(const Board& b) {
    ponder_pv.clear();
    ponder_board = b;
    ponder_time = now_ms();
    pondering = true;
    ponder_score = new_search(b, 256, ponder_pv);
    pondering = false;
    ponder_time = now_ms() - ponder_time;
}

void Search_Engine::new_deadline() {
    interrupted = false;
    time.start(now_ms(), pondering || limits.ponder);
}

Time_Budget Search_Engine::request_clock(const Clock_Request& r) { return time.request(r); }

Time_Budget Search_Engine::ponder_hit() {
    interrupted = false;
    const int64_t now = now_ms();
    time.ponder_hit(now);
    if (time.hard_deadline() <= 0) return {-1, -1};
    return {time.allocated(), time.hard_deadline() - now};
}

Score Search_Engine::iterative_deepening(const Board& b, int max_depth, Move_Vector& pv) {
    assert(max_depth >= 1 && max_depth <= 256);
    Search_Worker& w = *main_worker;
    listener().search_started(b);
    root_board = b;
    root_line_count = 0;

    Score score = 0, guess = 0;
    w.root_best = NULL_MOVE;
    w.root_best_score = 0;
    w.nodes = w.qnodes = 0;
    nodes_before_iteration = 0;
    helper_nodes_before = helper_qnodes_before = 0;
    int completed = 0;
    bool mid_iteration = false;
    // Before the helpers start: they search the moves the tables keep, and the root ranking
    // is the main thread's alone.
    consult_tables_at_root(b);
    w.start_search(search_root_moves, probe_men);
    const bool helped = pool->size() > 0 && !time.too_short_for_helpers();
    // The helpers' counts start from nothing, whether they search this time or not.
    pool->clear_counts();
    if (helped) pool->start(b, max_depth, session_link && session_link->ponder());

    try {
        for (int d = 1; d <= max_depth; d++) {
            Move_Vector line;
            // The time rules never skip the first iteration: without it there is no move.
            if (pv.count > 0 && !time.iteration_may_start(d, stats.nodes_at_depth, stats.time_at_depth)) break;
            if (limits.nodes > 0 && pv.count > 0 && nodes_so_far() >= limits.nodes) break;
            nodes_before_iteration += w.nodes + w.qnodes;
            w.nodes = 0;
            w.qnodes = 0;
            w.next_check = check_interval;
            budget_check_point();
            iteration_start = now_ms();
            if (helped) {
                helper_nodes_before = pool->nodes();
                helper_qnodes_before = pool->qnodes();
            }
            time.iteration_started(iteration_start);
            w.seldepth = 0;
            w.root_line = 0;
            if (root_tables->ranked()) {
                w.root_filter = search_root_moves;
                root_tables->restart();
            }
            Score s = w.search_root(b, d, line, guess);
            keep_legal(b, line);
            // A root without a legal move has no line to rank.
            if (line.count > 0) s = search_lines(b, d, line, s);
            if (line.count > 0 || pv.count == 0) pv = line;
            completed = d;
            stats.nodes_at_depth[d] = w.nodes + w.qnodes;
            stats.time_at_depth[d] = uint64_t(now_ms() - iteration_start);
            report_iteration(b, d, s, pv);
            guess = s;
            score = s;
            if (limits.mate > 0 && s > MATE_THRESHOLD && (MATE - s + 1) / 2 <= limits.mate) break;
        }
    } catch (int) {
        // The normal end of a timed search: the last completed iteration stands.
        mid_iteration = true;
    }

    if (helped) {
        pool->finish();
        // The main thread's move stands unless a helper completed a deeper iteration and
        // found a better score there: that one saw further and saw something better.
        if (const Search_Worker* pick = pool->outranking(completed, pv.count > 0, score)) {
            pv = pick->completed_pv;
            score = pv.count > 0 ? root_tables->score(pv[0], pick->completed_score) : pick->completed_score;
        }
        stats.helper_nodes = pool->nodes() + pool->qnodes();
    }
    const Search_Progress last = progress(completed);

    if (pv.count == 0) {
        // Interrupted inside the first iteration: play the best root move seen so far, or
        // failing that the move the ordering rates first.
        if (w.root_best != NULL_MOVE) {
            pv.push(w.root_best);
            score = root_tables->score(w.root_best, w.root_best_score);
        } else {
            Move_Vector moves;
            b.gen_all(moves);
            w.order_moves(b, 0, moves);
            w.root_filter = search_root_moves;
            for (int i = 0; i < moves.count; i++) {
                Board child = b;
                if (w.allows_at_root(moves[i]) && child.apply(moves[i])) {
                    pv.push(moves[i]);
                    break;
                }
            }
        }
    }

    w.gather_statistics(stats);
    stats.main_nodes = nodes_before_iteration + w.nodes + w.qnodes;
    listener().search_finished(last, mid_iteration, stats);
    assert(pv.count > 0 || b.count_legal_moves() == 0);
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
    Search_Worker& w = *main_worker;
    const size_t wanted = size_t(std::max(limits.lines, 1));
    if (iteration_lines.size() < wanted) iteration_lines.resize(wanted);
    if (root_lines.size() < wanted) root_lines.resize(wanted);
    iteration_lines[0].pv = first;
    iteration_lines[0].score = root_tables->score(first[0], score);
    Move_Vector above;
    above.push(first[0]);
    int count = 1;
    // The lines of one rank of the tables, from `rank_start`, are put in order among
    // themselves: a lower rank never overtakes a higher one.
    int rank_start = 0;
    while (size_t(count) < wanted) {
        Move_Vector line;
        w.root_line = count;
        Score s = w.search_root(b, depth, line, score, above);
        if (line.count == 0) {
            // every root move of this rank has its line
            if (!root_tables->next_rank(w.root_filter)) break;
            sort_root_lines(iteration_lines.data() + rank_start, count - rank_start);
            rank_start = count;
            continue;
        }
        iteration_lines[size_t(count)].pv = line;
        iteration_lines[size_t(count)].score = root_tables->score(line[0], s);
        above.push(line[0]);
        count++;
    }
    sort_root_lines(iteration_lines.data() + rank_start, count - rank_start);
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
    const bool first_line = above.count == 0;
    const bool filtered = root_filter.count > 0 || !first_line;
    auto left_out = [&](const Move& m) {
        if (!allows_at_root(m)) return true;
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
            engine.report_line(depth, 0, s, high ? Bound::LOWER : Bound::UPPER,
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
    if (is_main && engine.shows_progress_now()) engine.report_root_move(root_depth, m, root_moves_started);
}

void Search_Worker::root_best_changed(Score score, const Move_Vector& pv) {
    if (is_main && engine.shows_progress_now()) engine.report_line(root_depth, root_line, score, Bound::EXACT, pv);
}

void Search_Engine::extend_pv(const Board& b, Move_Vector& pv, int length) {
    Board copy = b;
    for (int i = 0; i < pv.count; i++)
        if (!copy.apply(pv[i])) return;
    while (pv.count < length) {
        // Checked against the position's own moves: the table is written by every thread.
        const Move m = find_legal_move(copy, main_worker->tt_best_move(copy));
        if (m == NULL_MOVE) return;
        copy.apply(m);
        pv.push(m);
    }
}

// --- Reports ----------------------------------------------------------------------------------

Search_Listener& Search_Engine::listener() { return session_link ? session_link->listener() : console_output; }

const Move_Vector& Search_Engine::main_line() const {
    static const Move_Vector none;
    return root_line_count > 0 ? root_lines[0].pv : none;
}

uint64_t Search_Engine::nodes_so_far() const {
    return nodes_before_iteration + main_worker->nodes + main_worker->qnodes + pool->nodes() + pool->qnodes();
}

Search_Progress Search_Engine::progress(int depth) const {
    Search_Progress p;
    p.depth = depth;
    // The table's entries stand for searches of their depth, so a line cut short by one still
    // looked as deep as the iteration.
    p.seldepth = std::max(main_worker->seldepth, depth);
    // Every thread's nodes count: the helpers search the same root.
    p.nodes = nodes_so_far();
    p.elapsed_ms = now_ms() - time.search_start();
    p.hashfull = table.hashfull();
    p.tables = tablebase_men() > 0;
    p.tbhits = main_worker->tbhits + pool->tbhits();
    p.root_ranked = root_tables->ranked();
    return p;
}

bool Search_Engine::shows_progress_now() {
    const int64_t after = listener().progress_after_ms();
    return after >= 0 && now_ms() - time.search_start() >= after;
}

int Search_Engine::level_choice() const {
    if (!playing_level || root_line_count == 0) return 0;
    std::mt19937_64 draws = *level_random;  // the choice at the end draws the same numbers
    return choose_line(*playing_level, root_lines.data(), root_line_count, draws);
}

void Search_Engine::report_iteration(const Board& b, int depth, Score score, const Move_Vector& pv) {
    Iteration_Report r;
    r.score = score;
    r.pv = &pv;
    Search_Listener& out = listener();
    const int first = level_choice();
    const int wanted = std::min(playing_level ? lines_asked : limits.lines, root_line_count);
    shown_lines.clear();
    for (int k = -1; k < root_line_count && int(shown_lines.size()) < wanted; k++) {
        if (k == first) continue;
        shown_lines.push_back(root_lines[size_t(k < 0 ? first : k)]);
        if (out.whole_lines()) whole_line(b, shown_lines.back().pv, depth);
    }
    r.lines = shown_lines.data();
    r.line_count = int(shown_lines.size());
    // The iteration's nodes are those of every thread while it ran.
    r.iteration_ms = now_ms() - iteration_start;
    r.nodes = main_worker->nodes;
    r.qnodes = main_worker->qnodes;
    if (pool->size() > 0) {
        r.nodes += pool->nodes() - helper_nodes_before;
        r.qnodes += pool->qnodes() - helper_qnodes_before;
    }
    r.progress = progress(depth);
    out.iteration(b, r);
}

void Search_Engine::report_line(int depth, int line, Score score, Bound bound, const Move_Vector& pv) {
    // A level's lines are its own until it has chosen among them.
    if (playing_level) return;
    Search_Listener& out = listener();
    Line_Report r;
    r.progress = progress(depth);
    r.line = line;
    r.score = pv.count > 0 ? root_tables->score(pv[0], score) : score;
    r.bound = bound;
    r.pv = pv;
    if (out.whole_lines()) whole_line(root_board, r.pv, depth);
    out.root_line(root_board, r);
}

void Search_Engine::whole_line(const Board& b, Move_Vector& pv, int length) const {
    hash_t seen[257];
    Board work = keep_legal(b, pv, seen);
    int n = pv.count + 1;
    while (pv.count < length && !pv.full()) {
        // The table is read as it stands, whoever wrote it: no counter of the search moves.
        const TT_Entry e = table.entry(work);
        if (e.key != work.hash || e.type == TT_EMPTY) return;
        const Move m = find_legal_move(work, e.move);
        if (m == NULL_MOVE) return;
        work.apply(m);
        pv.push(m);
        // From a repeated position the line would only go round again.
        if (std::find(seen, seen + n, work.hash) != seen + n || rt_count(work) > 0) return;
        seen[n++] = work.hash;
    }
}

void Search_Engine::report_root_move(int depth, const Move& m, int number) {
    listener().root_move(root_board, depth, m, number);
}

// --- The endgame tables at the root ----------------------------------------------------------

void Search_Worker::start_search(const Move_Vector& root_moves, int men) {
    root_filter = root_moves;
    tb_men = men;
    tb_depth = engine.tb_settings.probe_depth;
    tb_rule50 = engine.tb_settings.rule50;
}

void Search_Engine::consult_tables_at_root(const Board& b) {
    const int men = consult_tables ? std::min(tb_settings.probe_limit, tablebase_men()) : 0;
    main_worker->tbhits +=
        uint64_t(root_tables->rank(b, limits, rt, tb_settings.rule50, men, search_root_moves, probe_men));
}

// --- Interruption, table, threads -------------------------------------------------------------

void Search_Engine::interrupt() {
    interrupted = true;
    throw 1;
}

void Search_Engine::check_deadline() {
    if (time.must_stop()) interrupt();
}

void Search_Engine::budget_check_point() {
    if (limits.nodes == 0) return;
    Search_Worker& w = *main_worker;
    const uint64_t used = nodes_so_far();
    const uint64_t left = limits.nodes > used ? limits.nodes - used : 0;
    // The helpers spend the budget too, each at about the main thread's pace (or faster: it
    // alone reads the input), so the main thread looks again when half its share is spent.
    // The helpers show their counts every so many nodes; looking more often learns nothing.
    uint64_t step = left;
    if (pool->size() > 0) step = std::max(left / (2 * uint64_t(threads())), HELPER_CHECK_INTERVAL);
    w.next_check = std::min(w.next_check, w.nodes + w.qnodes + step);
}

void Search_Engine::check_interrupt() {
    if (limits.nodes > 0) {
        if (nodes_so_far() >= limits.nodes) interrupt();
        budget_check_point();
    }
    if (session_link)
        session_link->check_interrupt(*this);
    else
        check_deadline();
}

bool Search_Engine::set_hash(int megabytes) {
    const uint64_t slots = tt_slots_for_megabytes(uint64_t(megabytes));
    return slots == table.size() || tt_resize(slots);
}

bool Search_Engine::tt_resize(uint64_t slots) {
    if (!table.resize(slots)) return false;
    // the workers search the new slots from now on
    main_worker->bind_table(table.slots(), table.size());
    pool->bind_table(table.slots(), table.size());
    return true;
}

void Search_Engine::set_threads(int n) { pool->resize(std::clamp(n, 1, MAX_THREADS) - 1); }

int Search_Engine::threads() const { return 1 + pool->size(); }
