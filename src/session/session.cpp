// The game session: start-up, the command loop, the engine's own moves and pondering, the
// end of a game, xboard mode, self-play and the search's interruption check.
#include "session/session.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "notation/notation.h"
#include "platform/platform.h"

FILE* Session::in = nullptr;
FILE* Session::out = nullptr;
bool Session::is_tty = false;
Board Session::board;
Move_Vector Session::pv;
Color Session::engine_color = BLACK;
int Session::batch_mode = 0;
Output_Mode Session::output_mode = OUTPUT_CONSOLE;
bool Session::xboard = false;
bool Session::chess960 = false;
bool Session::running = false;
bool Session::ponder = false;
std::string Session::prompt;
Search_Engine* Session::engine = nullptr;
Opening_Book Session::book;
std::vector<Board> Session::history;
Strength_Level Session::strength;
std::mt19937_64 Session::choices(uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));

bool poll_input = true;

namespace {

// The lookahead: `held` with a null `held_line` is the end of input.
bool held = false;
char* held_line = nullptr;

// A UCI line is read whole up to this length, far beyond any game given as moves; a longer
// one is passed over with a word of why.
constexpr size_t MAX_UCI_LINE = size_t(1) << 24;

// The console and xboard keep their line rule (pieces of at most 4,095 characters); a UCI
// front end gives a whole game on one line.
char* read_input_line() {
    if (!uci_mode()) return read_line(Session::in);
    bool whole = true;
    char* line = read_long_line(Session::in, MAX_UCI_LINE, whole);
    if (line && !whole)
        std::fprintf(Session::out, "info string line passed over: longer than %s characters\n",
                     std::to_string(MAX_UCI_LINE).c_str());
    return line;
}

const char* const COPYRIGHT = "Copyright (C) 2026 the Garnock authors.";
const char* const LICENCE = "This is free software; it comes with ABSOLUTELY NO WARRANTY.";

void interrupt_check(Search_Engine& e) {
    e.check_deadline();
    if (poll_input && Session::line_waiting()) e.interrupt();
}

// What the search asks of the session while it runs.
struct Session_Side final : Session_Link {
    bool ponder() const override { return Session::ponder; }
    // The thinking output takes the form the session is in when the search reports.
    Search_Listener& listener() override {
        thinking.xboard = Session::output_mode == OUTPUT_XBOARD;
        return thinking;
    }
    void check_interrupt(Search_Engine& e) override { interrupt_check(e); }
    Thinking_Output thinking;
};

Session_Side session_side;

// Whether the line waiting after a search takes moves back. The search's move must not be
// played then: the takeback is meant for the position the front end shows, which does not
// hold that move.
bool takeback_waiting() {
    if (!Session::line_waiting()) return false;
    const char* line = Session::peek_line();
    if (!line) return false;
    string_vector words = tokenize(line);
    if (words.empty()) return false;
    Command c = match_command(words[0]);
    return c == Command::REMOVE || c == Command::UNDO;
}

// The 100 ms pause between idle steps, ended the moment a line arrives: the opponent's clock
// runs from the moment it sent its move, so a reply must not wait out the pause.
void idle_pause() {
    if (!Session::line_waiting()) wait_for_input(fileno(Session::in), Session::xboard, 100);
}

}  // namespace

Move choose_move(const Board& b, const Move_Vector& pv) {
    if (pv.count > 0) {
        Move m = find_legal_move(b, pv[0]);
        if (m != NULL_MOVE) return m;
    }
    // A search cut off before its first iteration finished leaves no variation; any legal
    // move is better than none.
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board copy = b;
        if (copy.apply(moves[i])) return moves[i];
    }
    return NULL_MOVE;
}

Move expected_reply(const Board& b, const Move_Vector& pv) {
    if (pv.count < 2) return NULL_MOVE;
    return find_legal_move(b, pv[1]);
}

void Session::init() {
    // Room for a long game, so that recording a move does not reach the heap.
    history.reserve(1024);
    set_position(Board::start_position(chess960));
    engine_color = BLACK;
    pv.clear();
    running = false;
    if (!engine) engine = new Search_Engine();
    engine->set_link(&session_side);
    in = stdin;
    out = stdout;
    is_tty = stdin_is_terminal();
    batch_mode = is_tty ? 0 : 1;
    output_mode = OUTPUT_CONSOLE;
    prompt = is_tty ? "> " : "";
    ponder = false;
    xboard = false;
}

void Session::print_prompt() {
    if (!prompt.empty() && batch_mode == 0) std::fputs(prompt.c_str(), out);
}

void Session::run() {
    if (batch_mode == 0) {
        static char banner[2048];
        std::snprintf(banner, sizeof banner, "%s (%s)\n\n%s\n%s", PROGRAM_TITLE, PROGRAM_VERSION, COPYRIGHT, LICENCE);
        std::fprintf(out, "%s\n", banner);
    }
    print_prompt();
    for (;;) {
        std::unique_ptr<char, decltype(&std::free)> line(next_line(), &std::free);
        if (!line) return;
        if (!execute(line.get())) return;
        line.reset();
        print_prompt();
        while (!line_waiting()) {
            work();
            idle_pause();
        }
    }
}

bool Session::line_waiting() { return held || input_pending(fileno(in), xboard); }

const char* Session::peek_line() {
    if (!held) {
        held_line = read_input_line();
        held = true;
    }
    return held_line;
}

char* Session::next_line() {
    if (!held) return read_input_line();
    held = false;
    char* line = held_line;
    held_line = nullptr;
    return line;
}

void Session::work() {
    // A UCI front end starts every search itself.
    if (uci_mode() || !running || game_status(board) != GAME_IN_PROGRESS) return;
    if (board.to_move == engine_color) {
        const Time_Control clock = engine->time_control();
        Move m = engine_move();
        if (takeback_waiting()) {
            // Nobody sees this move, so nobody charges its time either.
            engine->set_time_control(clock);
            pv.clear();
            return;
        }
        std::string text = board.to_calg(m);
        play_move(m);
        std::fprintf(out, "move %s\n", text.c_str());
        Status s = game_status(board);
        if (s != GAME_IN_PROGRESS) handle_end_of_game(s);
        return;
    }
    // A level's move is its own choice, which a ponder hit would pass over.
    if (!ponder || strength.limited()) return;
    // The variation may belong to another position (after SETBOARD, APPLY, BLACK or WHITE);
    // a reply that is not legal here is simply not pondered on.
    Move reply = expected_reply(board, pv);
    if (reply == NULL_MOVE) return;
    Board next = board;
    next.apply(reply);
    if (game_status(next) == GAME_IN_PROGRESS) engine->ponder_search(next);
}

void Session::set_position(const Board& b) {
    board = b;
    history.clear();
}

void Session::play_move(const Move& m) {
    history.push_back(board);
    bool legal = board.apply(m);
    assert(legal);
    (void)legal;
    engine->rt_push(board);
}

bool Session::take_back(int plies) {
    if (plies < 0 || size_t(plies) > history.size()) return false;
    for (int i = 0; i < plies; i++) {
        engine->rt_pop(board);
        board = history.back();
        history.pop_back();
    }
    pv.clear();
    return true;
}

Move Session::engine_move() {
    int64_t t0 = now_ms();
    pv.clear();
    // A book move is played at once: the book has settled the position, the clock need not.
    Move from_book = book.choose(board);
    if (from_book != NULL_MOVE)
        pv.push(from_book);
    else
        engine->compute_pv(board, 256, pv, strength, choices);
    engine->charge_move(now_ms() - t0);

    Move m = choose_move(board, pv);
    if (pv.count == 0 || pv[0] != m) {
        // Never ponder on a variation that does not start with the move played.
        pv.clear();
        if (m != NULL_MOVE) pv.push(m);
    }
    return m;
}

Status Session::game_status(const Board& b) {
    if (b.half_move_clock == 100) return GAME_DRAW;
    if (engine->is_triple_rep(b)) return GAME_DRAW;
    if (b.count_legal_moves() > 0) return GAME_IN_PROGRESS;
    if (b.in_check(b.to_move)) return b.to_move == WHITE ? GAME_WIN_BLACK : GAME_WIN_WHITE;
    return GAME_DRAW;
}

void Session::handle_end_of_game(Status s) {
    assert(s != GAME_IN_PROGRESS);
    switch (s) {
    case GAME_WIN_WHITE: std::fputs("1-0 {White mates}\n", out); break;
    case GAME_WIN_BLACK: std::fputs("0-1 {Black mates}\n", out); break;
    default: std::fputs("1/2-1/2 {Draw}\n", out); break;
    }
    running = false;
}

bool Session::enter_xboard() {
    output_mode = OUTPUT_XBOARD;
    batch_mode = 1;
    std::fprintf(out, "tellicsnoalias set 1 %s v%s\n", PROGRAM_TITLE, PROGRAM_VERSION);
    std::fprintf(out, "tellicsnoalias kibitz Garnock! v%s says hello!\n", PROGRAM_VERSION);
    return true;
}

bool Session::play_self() {
    set_position(Board::start_position(chess960));
    running = true;
    engine->set_fixed_time(1000);
    Status s;
    for (;;) {
        s = game_status(board);
        std::fprintf(stdout, "%s\n\n", board.to_string().c_str());
        if (s != GAME_IN_PROGRESS) break;
        board.apply(engine_move());
    }
    handle_end_of_game(s);
    running = false;
    // The game's moves were never recorded, so none of them can be taken back.
    set_position(board);
    return true;
}

void Session::check_interrupt() { interrupt_check(*engine); }
