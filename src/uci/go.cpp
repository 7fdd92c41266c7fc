// go: the limits and the clock of a search, the search and its bestmove; ponderhit and stop
// while it runs; and go perft, which counts move paths instead.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/platform.h"
#include "session/session.h"
#include "uci/internal.h"

namespace {

// A UCI clock may leave a move a few milliseconds, and isready wants its answer at once, so
// the search reads the clock and probes the input every 1,024 nodes (under a millisecond).
// The checks only read, so the search is node for node the same.
constexpr uint64_t UCI_CHECK_INTERVAL = CHECK_INTERVAL / 64;

// The search in progress, for the lines that arrive while it runs.
struct Go_State {
    bool searching = false;
    // infinite or ponder: the bestmove waits for stop (or ponderhit) even when the search
    // has ended by itself
    bool waiting = false;
    bool pondering = false;
};
Go_State go_state;

// What a move has lately cost on this machine beyond the hard limit of its plan (starting and
// stopping the search, the pipes, a loaded processor): the most of the recent moves, fading by
// an eighth a move, so that one slow move is not held against every later one.
int64_t move_cost_ms = 0;

struct Go_Request {
    long long wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0, movetime = 0;
    long long depth = 0, nodes = 0, mate = 0, perft = 0;
    bool has_clock = false;  // any of wtime, btime, winc, binc, movestogo
    bool has_depth = false, has_nodes = false, has_movetime = false, has_mate = false, has_perft = false;
    bool infinite = false, ponder = false;
    Move_Vector searchmoves;
    bool has_searchmoves = false;
};

int to_int(long long v, long long low = 0) { return int(std::clamp<long long>(v, low, INT_MAX)); }

// The words of go that take a number: where the number goes, and what it tells.
const struct Number_Word {
    const char* word;
    long long Go_Request::*value;
    bool Go_Request::*given;
} number_words[] = {
    {"wtime", &Go_Request::wtime, &Go_Request::has_clock},
    {"btime", &Go_Request::btime, &Go_Request::has_clock},
    {"winc", &Go_Request::winc, &Go_Request::has_clock},
    {"binc", &Go_Request::binc, &Go_Request::has_clock},
    {"movestogo", &Go_Request::movestogo, &Go_Request::has_clock},
    {"movetime", &Go_Request::movetime, &Go_Request::has_movetime},
    {"depth", &Go_Request::depth, &Go_Request::has_depth},
    {"nodes", &Go_Request::nodes, &Go_Request::has_nodes},
    {"mate", &Go_Request::mate, &Go_Request::has_mate},
    {"perft", &Go_Request::perft, &Go_Request::has_perft},
};

const Number_Word* number_word(const std::string& w) {
    for (const Number_Word& n : number_words)
        if (w == n.word) return &n;
    return nullptr;
}

bool is_go_word(const std::string& w) {
    return number_word(w) || w == "infinite" || w == "ponder" || w == "searchmoves";
}

Go_Request read_go(const Words& w, size_t at) {
    Go_Request r;
    const Board& b = Session::board;
    for (size_t i = at + 1; i < w.size(); i++) {
        const std::string& word = w[i];
        if (word == "infinite") {
            r.infinite = true;
        } else if (word == "ponder") {
            r.ponder = true;
        } else if (word == "searchmoves") {
            r.has_searchmoves = true;
            for (; i + 1 < w.size() && !is_go_word(w[i + 1]); i++) {
                Move m = read_move(b, w[i + 1]);
                if (m == NULL_MOVE)
                    info_string("searchmoves: not a legal move: " + w[i + 1]);
                else if (!r.searchmoves.full())
                    r.searchmoves.push(m);
            }
        } else if (const Number_Word* n = number_word(word)) {
            long long v;
            if (i + 1 >= w.size() || !read_number(w[i + 1], v)) {
                info_string("go: " + word + " needs a number");
                if (i + 1 < w.size() && !is_go_word(w[i + 1])) i++;
                continue;
            }
            i++;
            r.*n->value = v;
            r.*n->given = true;
        } else {
            info_string("go: unknown word: " + word);
        }
    }
    return r;
}

// A game's go: a clock, and no limit of an analysis.
bool game_search(const Go_Request& r) {
    return r.has_clock && !r.has_movetime && !r.has_depth && !r.has_nodes && !r.has_mate && !r.infinite && !r.ponder &&
           !r.has_searchmoves && !settings.analyse_mode;
}

// The time of a search: a fixed time per move with movetime; with a clock, the side to move's
// (a clock the front end left out, or one already below zero after the front end's own
// overhead, is empty); no clock at all otherwise.
Clock_Request clock_request(const Go_Request& r, const Board& b) {
    const bool white = b.to_move == WHITE;
    Clock_Request c;
    if (r.has_movetime) c.move_time = to_int(r.movetime);
    c.has_clock = r.has_clock;
    c.time_left = std::max(white ? r.wtime : r.btime, 0LL);
    c.increment = white ? r.winc : r.binc;
    c.moves_to_go = to_int(r.movestogo);
    c.overhead = settings.move_overhead;
    c.move_cost = move_cost_ms;
    c.threads = Session::engine->threads();
    c.forced = r.has_clock && b.count_legal_moves() == 1;
    c.infinite = r.infinite;
    return c;
}

std::string describe_budget(const Clock_Request& c, const Time_Budget& t) {
    auto ms = [](int64_t v) { return std::to_string(std::max<int64_t>(v, 0)) + " ms"; };
    return "time for this move: allotment " + ms(t.soft) + ", limit " + ms(t.hard) + " (clock " + ms(c.time_left) +
           ", increment " + ms(c.increment) + ", " +
           (c.moves_to_go > 0 ? std::to_string(c.moves_to_go) + " moves to go, " : "") + "overhead " + ms(c.overhead) +
           (c.move_cost > 0 ? ", move cost " + ms(c.move_cost) : "") +
           (c.threads > 1 ? ", " + std::to_string(c.threads) + " threads" : "") +
           (c.forced ? ", one legal move)" : ")");
}

Search_Limits search_limits(const Go_Request& r) {
    Search_Limits limits;
    if (r.has_nodes) limits.nodes = uint64_t(std::max(1LL, r.nodes));
    if (r.mate > 0) limits.mate = to_int(r.mate);
    if (r.has_searchmoves && r.searchmoves.count == 0)
        info_string("searchmoves: no legal move given, every move is searched");
    limits.root_moves = r.searchmoves;
    limits.lines = settings.multipv;
    limits.ponder = r.ponder;
    return limits;
}

// go perft N: the move-path count of each root move, then the whole, as GUIs and match runners
// read them; no search and no bestmove.
void write_perft(const Board& b, long long depth) {
    if (depth < 1) {
        info_string("go: perft takes a depth of 1 or more");
        return;
    }
    const int d = int(std::min<long long>(depth, 64));
    uint64_t total = 0;
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board child = b;
        if (!child.apply(moves[i])) continue;
        const uint64_t n = child.perft(d - 1);
        total += n;
        std::fprintf(Session::out, "%s: %llu\n", b.to_calg(moves[i]).c_str(), (unsigned long long)n);
    }
    std::fprintf(Session::out, "\nNodes searched: %llu\n\n", (unsigned long long)total);
}

[[noreturn]] void stop_search(Search_Engine& e) {
    go_state.waiting = false;
    e.interrupt();
}

// What the search asks of the session in UCI mode.
struct Uci_Side final : Session_Link {
    bool ponder() const override { return settings.ponder; }
    Search_Listener& listener() override { return uci_output; }
    uint64_t check_interval() const override { return UCI_CHECK_INTERVAL; }
    void check_interrupt(Search_Engine& e) override {
        e.check_deadline();
        while (Session::line_waiting()) {
            const char* line = Session::peek_line();
            if (!line) stop_search(e);  // the end of input stays held, and the loop ends on it
            switch (during_search(line)) {
            case Action::TAKE: std::free(Session::next_line()); break;
            case Action::STOP: std::free(Session::next_line()); stop_search(e);
            case Action::HOLD: stop_search(e);
            }
        }
    }
};
Uci_Side uci_side;

// After an infinite or ponder search that ended by itself: the lines up to stop or
// ponderhit, answered as during the search.
void wait_for_release() {
    while (go_state.waiting) {
        const char* line = Session::peek_line();
        if (!line) return;
        Action a = during_search(line);
        if (a == Action::HOLD) return;
        std::free(Session::next_line());
        if (a == Action::STOP) return;
    }
}

}  // namespace

Session_Link& uci_link() { return uci_side; }

void reset_go() {
    go_state = Go_State();
    move_cost_ms = 0;
}

void ponder_hit() {
    if (!go_state.pondering) return;
    go_state.pondering = false;
    go_state.waiting = false;
    if (!go_state.searching) return;
    const Time_Budget t = Session::engine->ponder_hit();
    if (settings.debug && t.hard >= 0)
        info_string("ponder hit, allotment " + std::to_string(t.soft) + " ms, limit " + std::to_string(t.hard) + " ms");
}

void go(const Words& w, size_t at) {
    const int64_t go_start = now_ms();
    const Go_Request r = read_go(w, at);
    Search_Engine& e = *Session::engine;
    const Board b = Session::board;
    if (r.has_perft) {
        write_perft(b, r.perft);
        return;
    }
    const Clock_Request clock = clock_request(r, b);
    const Time_Budget plan = e.request_clock(clock);
    if (settings.debug && clock.has_clock && clock.move_time < 0) info_string(describe_budget(clock, plan));
    const Search_Limits limits = search_limits(r);
    const int depth = r.has_depth ? int(std::clamp<long long>(r.depth, 1, 256)) : 256;

    go_state = Go_State();
    go_state.waiting = r.infinite || r.ponder;
    go_state.pondering = r.ponder;

    Move_Vector pv;
    // A book move is for a game with a clock; an analysis is always searched.
    const Move from_book = game_search(r) ? Session::book.choose(b) : NULL_MOVE;
    if (from_book != NULL_MOVE) {
        pv.push(from_book);
        if (settings.debug) info_string("book move " + b.to_calg(from_book));
    } else if (b.count_legal_moves() > 0) {
        e.set_limits(limits);
        go_state.searching = true;
        // An analysis shows the position as it is, whatever the level.
        if (settings.analyse_mode)
            e.compute_pv(b, depth, pv);
        else
            e.compute_pv(b, depth, pv, settings.level(), Session::choices);
        go_state.searching = false;
        e.set_limits(Search_Limits());
    } else {
        std::fputs(b.in_check(b.to_move) ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n", Session::out);
    }
    // A game's move, timed on its clock from the go to the bestmove.
    if (clock.has_clock && clock.move_time < 0 && !r.ponder && !r.infinite)
        move_cost_ms = std::max(now_ms() - go_start - plan.hard, move_cost_ms * 7 / 8);
    wait_for_release();
    go_state = Go_State();
    // A move to ponder on, from the table when the variation (a book move's, say) has none.
    if (pv.count == 1) e.whole_line(b, pv, 2);
    Session::pv = pv;
    write_bestmove(b, pv);
}
