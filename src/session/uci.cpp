// The UCI dialect over the one session: the handshake and the options, positions given as
// moves in long algebraic form, searches with their limits and "info" lines, and the lines a
// running search answers in place, acts on, or holds for the loop.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "notation/notation.h"
#include "platform/platform.h"
#include "session/session.h"

namespace {

typedef std::vector<std::string> Words;

constexpr int DEFAULT_MOVE_OVERHEAD = 30;
constexpr int MAX_MOVE_OVERHEAD = 5000;
// More lines than a position has legal moves are simply not there.
constexpr int MAX_MULTIPV = 256;

bool active = false;
bool debug = false;
bool ponder_option = false;
bool analyse_mode = false;
int move_overhead = DEFAULT_MOVE_OVERHEAD;
int multipv = 1;
bool limit_strength = false;
int uci_elo = MAX_STRENGTH_ELO;
int skill_level = MAX_SKILL_LEVEL;
Session_Link* previous_link = nullptr;
// A UCI clock may leave a move a few milliseconds, and isready wants its answer at once, so
// the search reads the clock and probes the input every 1,024 nodes (under a millisecond).
// The checks only read, so the search is node for node the same.
constexpr uint64_t UCI_CHECK_INTERVAL = CHECK_INTERVAL / 64;
uint64_t previous_tt_size = 0;
int previous_threads = 1;

// The search in progress, for the lines that arrive while it runs.
struct Go_State {
    bool searching = false;
    // infinite or ponder: the bestmove waits for stop (or ponderhit) even when the search
    // has ended by itself
    bool waiting = false;
    bool pondering = false;
    int32 clock_mode = UNLIMITED;  // the time mode that applies from a ponder hit on
};
Go_State go_state;

enum class Verb { NONE, UCI, DEBUG, ISREADY, SETOPTION, REGISTER, UCINEWGAME, POSITION, GO, STOP, PONDERHIT, QUIT };

const struct {
    const char* word;
    Verb verb;
} verbs[] = {
    {"uci", Verb::UCI},           {"debug", Verb::DEBUG},
    {"isready", Verb::ISREADY},   {"setoption", Verb::SETOPTION},
    {"register", Verb::REGISTER}, {"ucinewgame", Verb::UCINEWGAME},
    {"position", Verb::POSITION}, {"go", Verb::GO},
    {"stop", Verb::STOP},         {"ponderhit", Verb::PONDERHIT},
    {"quit", Verb::QUIT},
};

// UCI words are separated by white space alone: quotes and semicolons are ordinary characters
// (a file name may hold them).
Words split(const char* line) {
    Words words;
    std::string word;
    for (const char* p = line; *p; p++) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first word that is a command and its place; unknown words before it are passed over,
// so that "joho debug on" still switches debugging on.
Verb find_verb(const Words& words, size_t& at) {
    for (at = 0; at < words.size(); at++)
        for (const auto& v : verbs)
            if (words[at] == v.word) return v.verb;
    return Verb::NONE;
}

void info_string(const std::string& text) { std::fprintf(Session::out, "info string %s\n", text.c_str()); }

// A whole decimal number with an optional sign, held to a range no setting can overflow.
bool read_number(const std::string& text, long long& value) {
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); i++) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 50);
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

int to_int(long long v, long long low = 0) { return int(std::clamp<long long>(v, low, INT_MAX)); }

// The legal move of b written as text in long algebraic form (e2e4, e1g1, e7e8q), else
// NULL_MOVE.
Move read_move(const Board& b, const std::string& word) {
    std::string text = lower(word);
    if (text.size() != 4 && text.size() != 5) return NULL_MOVE;
    Move m = b.from_calg(text);
    if (m != NULL_MOVE) m = find_legal_move(b, m);
    if (m == NULL_MOVE || b.to_calg(m) != text) return NULL_MOVE;
    return m;
}

bool has_legal_move(const Board& b) { return b.count_legal_moves() > 0; }

// --- options ---------------------------------------------------------------------------------

// The table's default size, in whole megabytes, as the sizes are reckoned (TT_SLOT_BUDGET).
int default_hash_mb() { return int((uint64_t(1) << 20) * TT_SLOT_BUDGET >> 20); }

std::string declare_hash() {
    return "type spin default " + std::to_string(default_hash_mb()) + " min 1 max " + std::to_string(MAX_HASH_MB);
}

// The value of a spin option, held to its range, into `to`; why not, when it is no whole number
// in the range. `unit` names what it counts, or is empty.
std::string read_spin(const char* name, const std::string& value, long long min, long long max, const char* unit,
                      long long& to) {
    long long n;
    if (!read_number(value, n) || n < min || n > max)
        return std::string(name) + " takes a whole number " + (*unit ? std::string("of ") + unit + " " : "") + "from " +
               std::to_string(min) + " to " + std::to_string(max);
    to = n;
    return "";
}

// The table takes the largest power of two of slots that fits in the megabytes asked for, at
// 24 bytes a slot.
std::string set_hash(const std::string& value) {
    long long mb;
    if (std::string why = read_spin("Hash", value, 1, MAX_HASH_MB, "megabytes", mb); !why.empty()) return why;
    const uint64_t slots = tt_slots_for_megabytes(uint64_t(mb));
    Search_Engine& e = *Session::engine;
    if (slots != e.tt_size && !e.tt_resize(slots))
        return "not enough memory for a table of " + std::to_string(mb) + " MB";
    if (debug) info_string("Hash " + std::to_string(mb) + " MB: " + std::to_string(slots) + " slots");
    return "";
}

std::string declare_threads() { return "type spin default 1 min 1 max " + std::to_string(MAX_THREADS); }

// Threads: how many threads search, all on one shared table.
std::string set_threads(const std::string& value) {
    long long n;
    if (std::string why = read_spin("Threads", value, 1, MAX_THREADS, "", n); !why.empty()) return why;
    Session::engine->set_threads(int(n));
    if (debug) info_string("Threads " + std::to_string(n));
    return "";
}

std::string declare_button() { return "type button"; }

std::string clear_hash(const std::string&) {
    Session::engine->tt_clear();
    return "";
}

std::string declare_off() { return "type check default false"; }

std::string declare_on() { return "type check default true"; }

// The value of a check option, into `to`; why not, when it is neither true nor false.
std::string set_check(const char* name, const std::string& value, bool& to) {
    std::string v = lower(value);
    if (v != "true" && v != "false") return std::string(name) + " takes true or false";
    to = v == "true";
    return "";
}

std::string set_ponder(const std::string& value) { return set_check("Ponder", value, ponder_option); }

// OwnBook: whether the engine plays from its book at all (the GUI may prefer its own).
std::string set_own_book(const std::string& value) { return set_check("OwnBook", value, Session::book.enabled); }

// UCI_AnalyseMode: the GUI analyses rather than plays, so no move comes from the book.
std::string set_analyse_mode(const std::string& value) { return set_check("UCI_AnalyseMode", value, analyse_mode); }

// Move Overhead: milliseconds of each move that the GUI and the pipes take, held back from
// the clock.
std::string declare_move_overhead() {
    return "type spin default " + std::to_string(DEFAULT_MOVE_OVERHEAD) + " min 0 max " +
           std::to_string(MAX_MOVE_OVERHEAD);
}

std::string set_move_overhead(const std::string& value) {
    long long ms;
    std::string why = read_spin("Move Overhead", value, 0, MAX_MOVE_OVERHEAD, "milliseconds", ms);
    if (why.empty()) move_overhead = int(ms);
    return why;
}

// MultiPV: how many root moves an analysis shows, each with its own line.
std::string declare_multipv() { return "type spin default 1 min 1 max " + std::to_string(MAX_MULTIPV); }

std::string set_multipv(const std::string& value) {
    long long n;
    std::string why = read_spin("MultiPV", value, 1, MAX_MULTIPV, "", n);
    if (why.empty()) multipv = int(n);
    return why;
}

// UCI_LimitStrength and UCI_Elo: a level on the Elo scale; it takes precedence over Skill
// Level, which lays 0 to 20 on the same scale.
std::string set_limit_strength(const std::string& value) {
    return set_check("UCI_LimitStrength", value, limit_strength);
}

std::string declare_elo() {
    return "type spin default " + std::to_string(MAX_STRENGTH_ELO) + " min " + std::to_string(MIN_STRENGTH_ELO) +
           " max " + std::to_string(MAX_STRENGTH_ELO);
}

std::string set_elo(const std::string& value) {
    long long elo;
    std::string why = read_spin("UCI_Elo", value, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO, "", elo);
    if (why.empty()) uci_elo = int(elo);
    return why;
}

std::string declare_skill() {
    return "type spin default " + std::to_string(MAX_SKILL_LEVEL) + " min 0 max " + std::to_string(MAX_SKILL_LEVEL);
}

std::string set_skill(const std::string& value) {
    long long skill;
    std::string why = read_spin("Skill Level", value, 0, MAX_SKILL_LEVEL, "", skill);
    if (why.empty()) skill_level = int(skill);
    return why;
}

Strength_Level uci_level() {
    return limit_strength ? Strength_Level::of_elo(uci_elo) : Strength_Level::of_skill(skill_level);
}

// BookFile: the Polyglot book, "<empty>" for none; the default is the one named on the
// command line.
std::string declare_book_file() {
    return "type string default " + (Session::book.loaded() ? Session::book.path() : "<empty>");
}

std::string set_book_file(const std::string& value) {
    if (value.empty() || value == "<empty>") {
        Session::book.clear();
        return "";
    }
    // Tried on its own first, so that a file that is no book leaves the old book in place.
    Opening_Book trial;
    std::string error;
    if (!trial.load(value, error) || !Session::book.load(value, error))
        return "no opening book: \"" + value + "\": " + error;
    if (debug) info_string("BookFile " + value + ": " + std::to_string(Session::book.size()) + " entries");
    return "";
}

// One row per option: its name, the rest of its "option" line, and what setting it does
// (an empty answer when the value was taken, else why not).
const struct Option {
    const char* name;
    std::string (*declare)();
    std::string (*set)(const std::string& value);
} options[] = {
    {"Hash", declare_hash, set_hash},
    {"Clear Hash", declare_button, clear_hash},
    {"Ponder", declare_off, set_ponder},
    {"OwnBook", declare_on, set_own_book},
    {"BookFile", declare_book_file, set_book_file},
    {"Move Overhead", declare_move_overhead, set_move_overhead},
    {"UCI_AnalyseMode", declare_off, set_analyse_mode},
    {"MultiPV", declare_multipv, set_multipv},
    {"Threads", declare_threads, set_threads},
    {"UCI_LimitStrength", declare_off, set_limit_strength},
    {"UCI_Elo", declare_elo, set_elo},
    {"Skill Level", declare_skill, set_skill},
};

void handshake() {
    std::fprintf(Session::out, "id name Garnock %s\n", PROGRAM_VERSION);
    std::fprintf(Session::out, "id author the Garnock authors\n");
    for (const Option& o : options) std::fprintf(Session::out, "option name %s %s\n", o.name, o.declare().c_str());
    std::fprintf(Session::out, "uciok\n");
}

// setoption name <id> [value <x>]: names match without regard to case and may hold blanks.
void set_option(const Words& w, size_t at) {
    size_t i = at + 1;
    if (i >= w.size() || w[i] != "name") {
        info_string("setoption needs a name");
        return;
    }
    std::string name, value;
    bool has_value = false;
    for (i++; i < w.size(); i++) {
        if (w[i] == "value" && !has_value) {
            has_value = true;
            continue;
        }
        std::string& part = has_value ? value : name;
        part += (part.empty() ? "" : " ") + w[i];
    }
    for (const Option& o : options) {
        if (lower(name) != lower(o.name)) continue;
        std::string why = o.set(value);
        if (!why.empty()) info_string("option " + std::string(o.name) + " unchanged: " + why);
        return;
    }
    info_string("unknown option: " + name);
}

void set_debug(const Words& w, size_t at) {
    if (at + 1 < w.size() && (w[at + 1] == "on" || w[at + 1] == "off"))
        debug = w[at + 1] == "on";
    else
        info_string("debug takes on or off");
}

// --- position ---------------------------------------------------------------------------------

// position startpos|fen <fen> [moves <move> ...]: taken whole or not at all, so a bad FEN, a
// position that cannot arise in a game or a bad move leaves the last good position (and its
// repetition counts) as they were.
void set_position(const Words& w, size_t at) {
    size_t i = at + 1;
    Board b;
    if (i < w.size() && w[i] == "startpos") {
        b = Board::start_position();
        i++;
    } else if (i < w.size() && w[i] == "fen") {
        string_vector fields;
        for (i++; i < w.size() && w[i] != "moves"; i++) fields.push_back(w[i]);
        std::string why = fen_form_fault(fields);
        if (why.empty()) {
            try {
                b = Board::from_fen(fields, false);
            } catch (const std::string& error) {
                why = error;
            }
        }
        if (!why.empty()) {
            info_string("position refused, bad FEN: " + why);
            return;
        }
        why = position_fault(b);
        if (!why.empty()) {
            info_string("position refused, impossible position: " + why);
            return;
        }
    } else {
        info_string("position refused: startpos or fen expected");
        return;
    }
    if (i < w.size() && w[i] != "moves") {
        info_string("position refused: moves expected, not " + w[i]);
        return;
    }
    const Board start = b;
    std::vector<Move> moves;
    for (i++; i < w.size(); i++) {
        Move m = read_move(b, w[i]);
        if (m == NULL_MOVE) {
            info_string("position refused, illegal move: " + w[i]);
            return;
        }
        b.apply(m);
        moves.push_back(m);
    }
    // The positions after each move count toward repetitions, as a user's moves do.
    Session::engine->rt.clear();
    Session::set_position(start);
    for (const Move& m : moves) Session::play_move(m);
    Session::pv.clear();
    if (debug) info_string("position " + Session::board.to_fen());
}

void new_game() {
    Session::set_position(Board::start_position());
    Session::pv.clear();
    Session::engine->reset();
}

// --- lines that arrive during a search ----------------------------------------------------------

void ponder_hit() {
    if (!go_state.pondering) return;
    go_state.pondering = false;
    go_state.waiting = false;
    if (!go_state.searching) return;
    // The clock runs from the hit; the search keeps its start for the times it reports.
    Search_Engine& e = *Session::engine;
    int64_t started = e.search_start;
    e.tc.mode = go_state.clock_mode;
    e.new_deadline();
    if (debug && e.deadline > 0)
        info_string("ponder hit, allotment " + std::to_string(e.time_allocated) + " ms, limit " +
                    std::to_string(e.deadline - e.search_start) + " ms");
    e.search_start = started;
}

enum class Action { TAKE, STOP, HOLD };

// What a line that arrives during a search (or while its bestmove waits) does: answered in
// place and taken, taken and the search stopped, or left for the loop with the search stopped
// first (a new position or search, an option, quit).
Action during_search(const char* line) {
    Words w = split(line);
    size_t at;
    switch (find_verb(w, at)) {
    case Verb::ISREADY: std::fputs("readyok\n", Session::out); return Action::TAKE;
    case Verb::DEBUG: set_debug(w, at); return Action::TAKE;
    case Verb::REGISTER: return Action::TAKE;
    case Verb::NONE:
        if (!w.empty()) info_string("unknown command: " + w[0]);
        return Action::TAKE;
    case Verb::PONDERHIT: ponder_hit(); return Action::TAKE;
    case Verb::STOP: return Action::STOP;
    default: return Action::HOLD;
    }
}

[[noreturn]] void stop_search(Search_Engine& e) {
    go_state.waiting = false;
    e.interrupted = true;
    throw 1;
}

// What the search asks of the session in UCI mode.
struct Uci_Side final : Session_Link {
    bool ponder() const override { return ponder_option; }
    Output_Mode output_mode() const override { return OUTPUT_UCI; }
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

// --- go ---------------------------------------------------------------------------------------

struct Go_Request {
    long long wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0, movetime = 0;
    long long depth = 0, nodes = 0, mate = 0;
    bool has_clock = false;  // any of wtime, btime, winc, binc, movestogo
    bool has_depth = false, has_nodes = false, has_movetime = false, has_mate = false;
    bool infinite = false, ponder = false;
    Move_Vector searchmoves;
    bool has_searchmoves = false;
};

bool is_go_word(const std::string& w) {
    static const char* const words[] = {"wtime", "btime", "winc", "binc",     "movestogo", "movetime",
                                        "depth", "nodes", "mate", "infinite", "ponder",    "searchmoves"};
    for (const char* g : words)
        if (w == g) return true;
    return false;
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
        } else if (is_go_word(word)) {
            long long v;
            if (i + 1 >= w.size() || !read_number(w[i + 1], v)) {
                info_string("go: " + word + " needs a number");
                if (i + 1 < w.size() && !is_go_word(w[i + 1])) i++;
                continue;
            }
            i++;
            // A clock already below zero (a front end's own overhead) counts as empty.
            if (word == "wtime")
                r.wtime = std::max(v, 0LL), r.has_clock = true;
            else if (word == "btime")
                r.btime = std::max(v, 0LL), r.has_clock = true;
            else if (word == "winc")
                r.winc = v, r.has_clock = true;
            else if (word == "binc")
                r.binc = v, r.has_clock = true;
            else if (word == "movestogo")
                r.movestogo = v, r.has_clock = true;
            else if (word == "movetime")
                r.movetime = v, r.has_movetime = true;
            else if (word == "depth")
                r.depth = v, r.has_depth = true;
            else if (word == "nodes")
                r.nodes = v, r.has_nodes = true;
            else if (word == "mate")
                r.mate = v, r.has_mate = true;
        } else {
            info_string("go: unknown word: " + word);
        }
    }
    return r;
}

// A game's go: a clock, and no limit of an analysis.
bool game_search(const Go_Request& r) {
    return r.has_clock && !r.has_movetime && !r.has_depth && !r.has_nodes && !r.has_mate && !r.infinite && !r.ponder &&
           !r.has_searchmoves && !analyse_mode;
}

std::string describe_budget(const Clock_Request& c, const Time_Budget& t) {
    auto ms = [](int64_t v) { return std::to_string(std::max<int64_t>(v, 0)) + " ms"; };
    return "time for this move: allotment " + ms(t.soft) + ", limit " + ms(t.hard) + " (clock " + ms(c.time_left) +
           ", increment " + ms(c.increment) + ", " +
           (c.moves_to_go > 0 ? std::to_string(c.moves_to_go) + " moves to go, " : "") + "overhead " + ms(c.overhead) +
           (c.forced ? ", one legal move)" : ")");
}

// The clock of a search: a fixed time per move with movetime; with a clock, the budget that
// plan_time gives the side to move (whose clock, if the front end left it out, is empty);
// no clock at all otherwise.
void set_clock(const Go_Request& r, const Board& b) {
    Search_Engine& e = *Session::engine;
    const bool white = b.to_move == WHITE;
    if (r.has_movetime) {
        e.set_fixed_time(to_int(r.movetime));
    } else if (r.has_clock) {
        Clock_Request c;
        c.time_left = std::max(white ? r.wtime : r.btime, 0LL);
        c.increment = white ? r.winc : r.binc;
        c.moves_to_go = to_int(r.movestogo);
        c.overhead = move_overhead;
        c.forced = b.count_legal_moves() == 1;
        const Time_Budget t = plan_time(c);
        e.set_budget(t);
        if (debug) info_string(describe_budget(c, t));
    } else {
        e.set_fixed_time(-1);
        e.tc.mode = UNLIMITED;
    }
    if (r.infinite) e.tc.mode = UNLIMITED;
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

void go(const Words& w, size_t at) {
    Go_Request r = read_go(w, at);
    Search_Engine& e = *Session::engine;
    const Board b = Session::board;
    set_clock(r, b);

    Search_Limits limits;
    if (r.has_nodes) limits.nodes = uint64_t(std::max(1LL, r.nodes));
    if (r.mate > 0) limits.mate = to_int(r.mate);
    if (r.has_searchmoves && r.searchmoves.count == 0)
        info_string("searchmoves: no legal move given, every move is searched");
    limits.root_moves = r.searchmoves;
    limits.lines = multipv;
    int depth = r.has_depth ? int(std::clamp<long long>(r.depth, 1, 256)) : 256;

    go_state = Go_State();
    go_state.waiting = r.infinite || r.ponder;
    go_state.pondering = r.ponder;
    go_state.clock_mode = e.tc.mode;
    if (r.ponder) e.tc.mode = UNLIMITED;  // until the hit

    Move_Vector pv;
    // A book move is for a game with a clock; an analysis is always searched.
    Move from_book = NULL_MOVE;
    if (game_search(r)) from_book = Session::book.choose(b);
    if (from_book != NULL_MOVE) {
        pv.push(from_book);
        if (debug) info_string("book move " + b.to_calg(from_book));
    } else if (has_legal_move(b)) {
        e.limits = limits;
        go_state.searching = true;
        // An analysis shows the position as it is, whatever the level.
        if (analyse_mode)
            e.compute_pv(b, depth, pv);
        else
            e.compute_pv(b, depth, pv, uci_level(), Session::choices);
        go_state.searching = false;
        e.limits = Search_Limits();
    } else {
        std::fputs(b.in_check(b.to_move) ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n", Session::out);
    }
    if (go_state.pondering) e.tc.mode = go_state.clock_mode;  // no hit came
    wait_for_release();
    go_state = Go_State();
    Session::pv = pv;
    write_bestmove(b, pv);
}

}  // namespace

bool uci_mode() { return active; }

void enter_uci() {
    // The prompt shown before this line would otherwise open the first line of the handshake.
    if (Session::batch_mode == 0 && !Session::prompt.empty()) std::fputc('\n', Session::out);
    Search_Engine& e = *Session::engine;
    if (!active) {
        previous_link = e.link;
        previous_tt_size = e.tt_size;
        previous_threads = e.threads();
    }
    active = true;
    Session::batch_mode = 1;
    Session::running = false;
    // The front end is a program: the Windows input probe then looks at a pipe.
    Session::xboard = true;
    Session::pv.clear();
    // The first search must not pay for the cache's pages when its clock is short.
    prefault_pawn_cache();
    e.link = &uci_side;
    e.check_interval = UCI_CHECK_INTERVAL;
    e.ponder_pv.clear();
    handshake();
}

void leave_uci() {
    if (!active) return;
    Search_Engine& e = *Session::engine;
    e.link = previous_link;
    e.check_interval = CHECK_INTERVAL;
    if (e.tt_size != previous_tt_size) e.tt_resize(previous_tt_size);
    e.set_threads(previous_threads);
    active = false;
    debug = false;
    ponder_option = false;
    analyse_mode = false;
    move_overhead = DEFAULT_MOVE_OVERHEAD;
    multipv = 1;
    limit_strength = false;
    uci_elo = MAX_STRENGTH_ELO;
    skill_level = MAX_SKILL_LEVEL;
    Session::book.enabled = true;  // OwnBook is a UCI setting
    go_state = Go_State();
}

bool uci_execute(const char* line) {
    Words w = split(line);
    if (w.empty()) return true;
    size_t at;
    Verb verb = find_verb(w, at);
    if (verb == Verb::NONE || at > 0) info_string("unknown command: " + w[0]);
    switch (verb) {
    case Verb::NONE:
    case Verb::REGISTER:
    case Verb::STOP:       // no search to stop
    case Verb::PONDERHIT:  // nor one to hit
        break;
    case Verb::UCI: handshake(); break;
    case Verb::DEBUG: set_debug(w, at); break;
    case Verb::ISREADY: std::fputs("readyok\n", Session::out); break;
    case Verb::SETOPTION: set_option(w, at); break;
    case Verb::UCINEWGAME: new_game(); break;
    case Verb::POSITION: set_position(w, at); break;
    case Verb::GO: go(w, at); break;
    case Verb::QUIT: return false;
    }
    return true;
}
