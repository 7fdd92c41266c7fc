// Whole command streams through the dispatcher, with the engine's idle step after every
// line as the command loop runs it. Commands that never end or run long are left out
// (DUMPPAWNS, PLAYSELF, BENCH and PERFT/DIV beyond depth 3, the hash test, the statistics
// generators, EPD lines with a best-move check or a deep perft; EPD has its own target) and
// searches are held to a shallow depth.
// Checked after every line: the board stays consistent; a line answered with an error
// (bad FEN or SAN text, a bad EPD operation, a missing argument, a refused takeback) leaves
// the board, the game's history, the repetition table, the clock, the engine's side,
// running state and variation as they were; a user move either is rejected without
// touching the board or the repetition table, or is a legal move; the engine's idle step
// only ever plays a legal move, and none in a finished game; a takeback restores the board
// and the repetition table as they were before the moves it takes back, or, with too few
// moves behind it, changes nothing; after UNDO the engine is stopped.
// An input whose first line is "uci" is a UCI session instead, read by the loop's own line
// reader from a pipe, so that a search sees the lines behind it as it would in the program.
// Checked after every line: the board stays consistent; a go answers exactly one bestmove,
// legal in the position searched (0000 only when there is none), with a legal ponder move;
// any other line answers none.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/engine_access.h"
#include "notation/notation.h"
#include "session_fixture.h"

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
    return s;
}

bool digits_only(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool runs_long(const string_vector& words) {
    const std::string cmd = upper(words[0]);
    if (cmd == "DUMPPAWNS" || cmd == "PLAYSELF" || cmd == "TESTHASHING" || cmd == "GENPSQ" || cmd == "GENMSTATS")
        return true;
    if (cmd == "EPD") {
        for (const std::string& w : words)
            if (w == "bm" || (w.size() == 2 && w[0] == 'D' && w[1] > '3')) return true;
        return false;
    }
    if (cmd == "BENCH")
        return !(words.size() > 1 && digits_only(words[1]) && words[1].size() < 3 && atoi(words[1].c_str()) <= 3);
    if (cmd == "PERFT" || cmd == "DIV") return words.size() > 1 && strtol(words[1].c_str(), nullptr, 10) > 3;
    return false;
}

bool same_board(const Board& a, const Board& b) { return a.hash == b.hash && a.to_fen() == b.to_fen(); }

// Whether after is before with one legal move played.
bool one_legal_move(const Board& before, const Board& after) {
    if (!before.has_both_kings()) fuzz::fail("a move was played on a board without both kings: " + before.to_fen());
    for (const Move& m : legal_moves(before)) {
        Board b = before;
        b.apply(m);
        if (same_board(b, after)) return true;
    }
    return false;
}

// The command loop's read_line hands over pieces of at most 4095 characters.
std::vector<std::string> pieces(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        for (size_t i = 0; i == 0 || i < l.size(); i += 4095) out.push_back(l.substr(i, 4095));
    return out;
}

// The game as the target follows it: the board and repetition table before each move played
// since the last command that set the board.
struct Played {
    Board board;
    Repetition_Map rt;
};

bool starts_history(const std::string& cmd) {
    return cmd == "NEW" || cmd == "SETBOARD" || cmd == "APPLY" || cmd == "WHITE" || cmd == "BLACK" || cmd == "EPD";
}

// What a line answered with an error must leave as it was.
struct Session_State {
    Board board;
    std::vector<Board> history;
    Repetition_Map rt;
    Time_Control tc;
    Move_Vector pv;
    Color engine_color;
    bool running, ponder;

    static Session_State now() {
        const Search_Engine& e = *Session::engine;
        return {Session::board,   Session::history, Engine_Access::game_positions(e),
                e.time_control(), Session::pv,      Session::engine_color,
                Session::running, Session::ponder};
    }

    // The name of the first part that differs from `o`, or nullptr.
    const char* differs_from(const Session_State& o) const {
        if (board != o.board) return "the board";
        if (history != o.history) return "the game's history";
        if (rt != o.rt) return "the repetition table";
        if (memcmp(&tc, &o.tc, sizeof tc) != 0) return "the clock";
        if (pv.count != o.pv.count || !std::equal(pv.moves, pv.moves + pv.count, o.pv.moves)) return "the variation";
        if (engine_color != o.engine_color) return "the engine's side";
        if (running != o.running) return "the engine's running state";
        if (ponder != o.ponder) return "pondering";
        return nullptr;
    }
};

// Whether the replies hold an error line.
bool has_error_reply(const std::string& replies) {
    return replies.rfind("Error (", 0) == 0 || replies.find("\nError (") != std::string::npos;
}

// The replies of the console session, kept so that a line's own can be told apart.
struct Captured_Replies {
    FILE* fixture_out = Session::out;
    char* text = nullptr;
    size_t size = 0;
    size_t mark = 0;

    Captured_Replies() { Session::out = open_memstream(&text, &size); }
    ~Captured_Replies() {
        fclose(Session::out);
        free(text);
        Session::out = fixture_out;
    }
    // What was written since the last call.
    std::string since_last() {
        fflush(Session::out);
        std::string s(text + mark, size - mark);
        mark = size;
        return s;
    }
};

// --- UCI sessions --------------------------------------------------------------------------

std::vector<std::string> uci_words(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (isspace(static_cast<unsigned char>(c))) {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

// The command of a UCI line: its first word that is one.
std::string uci_verb(const std::string& line) {
    static const char* const verbs[] = {"uci",      "debug", "isready", "setoption", "register", "ucinewgame",
                                        "position", "go",    "stop",    "ponderhit", "quit"};
    for (const std::string& w : uci_words(line))
        for (const char* v : verbs)
            if (w == v) return w;
    return "";
}

// A table of more than a few megabytes would make every input slow.
bool asks_for_a_big_table(const std::string& line) {
    if (uci_verb(line) != "setoption" || upper(line).find("HASH") == std::string::npos) return false;
    for (const std::string& w : uci_words(line))
        if (digits_only(w) && (w.size() > 1 || w[0] > '4')) return true;
    return false;
}

void check_bestmoves(const std::string& replies, const Board& searched, bool expect_one, const std::string& line) {
    int count = 0;
    size_t at = 0;
    while ((at = replies.find("bestmove", at)) != std::string::npos) {
        size_t end = replies.find('\n', at);
        std::vector<std::string> w = uci_words(replies.substr(at, end - at));
        at = end;
        count++;
        if (w.size() < 2) fuzz::fail("bestmove without a move after: " + line);
        bool none = searched.count_legal_moves() == 0;
        if (w[1] == "0000") {
            if (!none) fuzz::fail("bestmove 0000 with legal moves in " + searched.to_fen());
            continue;
        }
        Move best = legal_move(searched, w[1]);
        if (best == NULL_MOVE) fuzz::fail("bestmove " + w[1] + " is not legal in " + searched.to_fen());
        if (w.size() >= 4 && w[2] == "ponder") {
            Board next = searched;
            next.apply(best);
            if (legal_move(next, w[3]) == NULL_MOVE) fuzz::fail("ponder " + w[3] + " is not legal in " + next.to_fen());
        }
    }
    if (count != (expect_one ? 1 : 0)) fuzz::fail(std::to_string(count) + " bestmove lines after: " + line);
}

void uci_session(const std::vector<std::string>& lines) {
    Search_Engine& e = *Session::engine;
    FILE* fixture_in = Session::in;
    FILE* fixture_out = Session::out;
    // The lines behind the first go to a pipe that ends with them; a pipe holds 64 KB.
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string text;
    for (size_t i = 1; i < lines.size() && text.size() < 60000; i++)
        text += lines[i].substr(0, 60000 - text.size()) + "\n";
    if (write(fds[1], text.data(), text.size()) != ssize_t(text.size())) fuzz::fail("pipe write");
    close(fds[1]);
    Session::in = fdopen(fds[0], "r");
    char* replies = nullptr;
    size_t replies_size = 0;
    Session::out = open_memstream(&replies, &replies_size);

    char uci[] = "uci";
    Session::execute(uci);
    for (;;) {
        // Every search stays shallow, whatever the input sets.
        e.set_fixed_depth(3);
        fflush(Session::out);
        size_t from = replies_size;
        char* raw = Session::next_line();
        if (!raw) break;
        std::string line = raw;
        if (asks_for_a_big_table(line)) {
            free(raw);
            continue;
        }
        Board before = Session::board;
        bool go_on = Session::execute(raw);
        free(raw);
        fuzz::check_board(Session::board, line.c_str());
        fflush(Session::out);
        check_bestmoves(std::string(replies + from, replies_size - from), before, uci_verb(line) == "go", line);
        if (!go_on) break;
    }
    while (char* rest = Session::next_line()) free(rest);
    leave_uci();
    fclose(Session::in);
    fclose(Session::out);
    free(replies);
    Session::in = fixture_in;
    Session::out = fixture_out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_session();
    {
        std::vector<std::string> all = fuzz::lines(data, size, 48);
        if (!all.empty() && all[0] == "uci") {
            uci_session(all);
            return 0;
        }
    }
    Search_Engine& e = *Session::engine;
    std::vector<Played> game;
    Captured_Replies replies;
    for (std::string line : pieces(fuzz::lines(data, size, 48))) {
        // The dispatcher sees a C string: a line ends at its first zero byte.
        line.resize(strlen(line.c_str()));
        string_vector words = tokenize(line);
        if (!words.empty() && runs_long(words)) continue;
        const std::string cmd = words.empty() ? "" : upper(words[0]);
        Board before = Session::board;
        auto rt_before = Engine_Access::game_positions(e);
        const Session_State state_before = Session_State::now();
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        replies.since_last();
        // Bad text is the dispatcher's to answer: an error escaping it would end the program.
        if (!Session::execute(text.data())) return 0;
        fuzz::check_board(Session::board, line.c_str());
        // The lines after a "uci" are UCI, whose checks are the other path's.
        if (uci_mode()) return 0;
        const bool refused = has_error_reply(replies.since_last());
        if (refused) {
            if (const char* part = Session_State::now().differs_from(state_before))
                fuzz::fail(std::string("a line answered with an error changed ") + part + ": " + line);
            if ((cmd == "REMOVE" && game.size() >= 2) || (cmd == "UNDO" && !game.empty()))
                fuzz::fail("a takeback with the moves behind it was refused: " + line);
        } else if (cmd == "MOVE" || cmd == "USERMOVE") {
            bool unchanged = same_board(before, Session::board);
            if (unchanged && Engine_Access::game_positions(e) != rt_before)
                fuzz::fail("rejected move changed the repetition table: " + line);
            if (!unchanged && !one_legal_move(before, Session::board))
                fuzz::fail("user move accepted but not legal: " + line + " in " + before.to_fen());
            if (!unchanged) game.push_back({before, rt_before});
        } else if (cmd == "REMOVE" || cmd == "UNDO") {
            size_t plies = cmd == "REMOVE" ? 2 : 1;
            if (game.size() < plies) {
                fuzz::fail("a takeback with too few moves behind it was not refused: " + line);
            } else {
                const Played& back = game[game.size() - plies];
                if (back.board != Session::board)
                    fuzz::fail("takeback did not restore " + back.board.to_fen() + ": " + Session::board.to_fen());
                if (back.rt != Engine_Access::game_positions(e))
                    fuzz::fail("takeback did not restore the repetition table: " + line);
                game.resize(game.size() - plies);
            }
            if (cmd == "UNDO" && Session::running) fuzz::fail("the engine is running after UNDO");
        } else if (starts_history(cmd)) {
            game.clear();
        }
        // Keep every search shallow, whatever the input set.
        if (e.time_control().fixed_depth <= 0 || e.time_control().fixed_depth > 3) e.set_fixed_depth(3);
        before = Session::board;
        Repetition_Map rt_idle = Engine_Access::game_positions(e);
        bool over = before.has_both_kings() && before.count_legal_moves() == 0;
        Session::work();
        fuzz::check_board(Session::board, "idle step");
        if (!same_board(before, Session::board)) {
            if (over) fuzz::fail("engine moved in a finished game: " + before.to_fen());
            if (!one_legal_move(before, Session::board))
                fuzz::fail("engine played an illegal move in " + before.to_fen());
            game.push_back({before, rt_idle});
        }
    }
    return 0;
}
