// The command table, the word matcher and the dispatcher behind every input line.
#include <cassert>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "eval/eval.h"
#include "notation/notation.h"
#include "platform/platform.h"
#include "session/session.h"
#include "tools/tools.h"

// Turns one line of console or xboard input into an action on the session. Session::execute sends
// the line to the UCI handler when that mode is on, and otherwise to dispatch, which splits it
// into words, looks the first one up in this table and switches on the code found. The helpers
// between them work on the shared Session state: the board, the engine, engine_color and running.
// Text that cannot be used is thrown as a std::string, which execute turns into one error reply.
// Rows must stand in the order of the Command values, because match_command asserts that each row
// it looks at has its own index as its code.
const Command_Row commands[COMMAND_COUNT] = {
    {Command::BLACK, 0, "BLACK", "", "Set user to play black."},
    {Command::DISP, 0, "DISP", "", "Print this position."},
    {Command::DTC, 0, "DTC", "", "Print time control settings."},
    {Command::EVAL, 0, "EVAL", "", "Print the static evaluation for this position."},
    {Command::FEN, 0, "FEN", "", "Print a FEN string for this position."},
    {Command::FORCE, 0, "FORCE", "", "Freeze the engine."},
    {Command::GO, 0, "GO", "", "Set the engine running."},
    {Command::HELP, 0, "HELP", "", "Print a help message."},
    {Command::QUESTION, 0, "?", "", "Interrupt the search and return to the command time."},
    {Command::LEVEL, 0, "LEVEL", "<moves time increment>", "Set time controls"},
    {Command::MOVE, 0, "MOVE", "<move>", "Make a move."},
    {Command::MOVES, 0, "MOVES", "", "Print a list of all legal moves."},
    {Command::NEW, 0, "NEW", "", "Start a new game."},
    {Command::PLAYOTHER, 0, "PLAYOTHER", "", "Swap the sides played by the engine and the user."},
    {Command::PLAYSELF, 0, "PLAYSELF", "", "Display play a computer vs. computer games."},
    {Command::QUIT, 0, "QUIT", "", "Quit Garnock."},
    {Command::SD, 0, "SD", "", "Set a fixed search depth limit."},
    {Command::SETBOARD, 0, "SETBOARD", "<fen>", "Set the board from a FEN string."},
    {Command::ST, 0, "ST", "<time>", "Set a fixed time per move"},
    {Command::TIME, 0, "TIME", "<centiseconds>", "Set time remaining on the clock."},
    {Command::WHITE, 0, "WHITE", "", "Set user to play white."},
    {Command::APPLY, 1, "APPLY", "", "Apply a move."},
    {Command::ATTACKS, 1, "ATTACKS", "", "Display a map of attacked squares."},
    {Command::BENCH, 1, "BENCH", "<depth>", "Analyze this position to a fixed depth."},
    {Command::DIV, 1, "DIV", "<depth>", "Compute div to a fixed depth"},
    {Command::DUMPPAWNS, 1, "DUMPPAWNS", "", "Dump a vector of pawns."},
    {Command::DUMPPGN, 1, "DUMPPGN", "", "Read and dump a PGN file."},
    {Command::EPD, 1, "EPD", "<epd>", "Evaluate an EPD string."},
    {Command::HASH, 1, "HASH", "", "Print the current position hash."},
    {Command::PERFT, 1, "PERFT", "<depth>", "Compute perft to a fixed depth."},
    {Command::TESTHASHING, 1, "TESTHASHING", "", "Run a test on hash code generation."},
    {Command::GENMSTATS, 2, "GENMSTATS", "", "Generate statistics about material balance."},
    {Command::GENPSQ, 2, "GENPSQ", "", "Generate piece square tables from a .pgn file."},
    {Command::ACCEPTED, 3, "ACCEPTED", "", ""},
    {Command::ANALYZE, 3, "ANALYZE", "", ""},
    {Command::BK, 3, "BK", "", ""},
    {Command::COMPUTER, 3, "COMPUTER", "", ""},
    {Command::DRAW, 3, "DRAW", "", ""},
    {Command::EASY, 3, "EASY", "", ""},
    {Command::EDIT, 3, "EDIT", "", ""},
    {Command::HARD, 3, "HARD", "", ""},
    {Command::HINT, 3, "HINT", "", ""},
    {Command::ICS, 3, "ICS", "", ""},
    {Command::NAME, 3, "NAME", "", ""},
    {Command::NOPOST, 3, "NOPOST", "", ""},
    {Command::OTIM, 3, "OTIM", "", "Command ignored."},
    {Command::PAUSE, 3, "PAUSE", "", ""},
    {Command::PING, 3, "PING", "", ""},
    {Command::POST, 3, "POST", "", ""},
    {Command::PROTOVER, 3, "PROTOVER", "", ""},
    {Command::QMARK, 3, "QMARK", "", ""},
    {Command::RANDOM, 3, "RANDOM", "", ""},
    {Command::RATING, 3, "RATING", "", ""},
    {Command::REJECTED, 3, "REJECTED", "", ""},
    {Command::REMOVE, 3, "REMOVE", "", ""},
    {Command::RESULT, 3, "RESULT", "", ""},
    {Command::RESUME, 3, "RESUME", "", ""},
    {Command::USERMOVE, 3, "USERMOVE", "<move>", "Make a move."},
    {Command::VARIANT, 3, "VARIANT", "", ""},
    {Command::XBOARD, 3, "XBOARD", "", "Put Garnock in Xboard mode."},
    {Command::UNDO, 3, "UNDO", "", ""},
    {Command::UCI, 3, "UCI", "", "Put Garnock in UCI mode."},
};

// Compares the whole word, with no abbreviations, after raising it to upper case, so names in the
// table must be written in upper case to be found. An unknown word gives NO_COMMAND, which
// dispatch answers with an error line.
Command match_command(const std::string& word) {
    std::string upper = word;
    // The cast matters for bytes above 127: where char is signed they are negative, and
    // std::toupper is undefined for negative values other than EOF.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < COMMAND_COUNT; i++) {
        // A row inserted out of step with the enumeration stops a build with assertions on the
        // first lookup that gets as far as that row.
        assert(int(commands[i].code) == i);
        if (upper == commands[i].name) return commands[i].code;
    }
    return Command::NO_COMMAND;
}

// Lists category 0 alone; rows of the other categories work when typed but are not shown. The
// argument column of the table is not printed.
void print_help(std::FILE* out) {
    for (const Command_Row& row : commands) {
        if (row.category != 0) continue;
        std::string name = row.name;
        // Dots fill the name to 15 characters so that the help texts line up: GO gets 13 dots,
        // PLAYOTHER gets 6.
        if (name.size() < 15) name.append(15 - name.size(), '.');
        std::fprintf(out, "%s%s\n", name.c_str(), row.help);
    }
}

// The answer to PROTOVER. What is announced here has to agree with dispatch: usermove=1 makes the
// front end send its moves as USERMOVE, ping=1 lets it send PING and wait for the pong, and san=0
// asks for coordinate moves, the form user_move reads.
void print_features(std::FILE* out) {
    // done=0 goes first: it tells the front end that more features follow, so that it does not
    // time out while waiting for them.
    static const char* const plain[] = {
        "done=0", "ping=1", "setboard=1", "playother=1", "san=0",   "usermove=1",
        "time=1", "draw=1", "sigint=0",   "sigterm=1",   "reuse=1", "analyze=0",
    };
    for (const char* f : plain) std::fprintf(out, "feature %s\n", f);
    // The value contains spaces, so the protocol needs it in double quotes.
    std::fprintf(out, "feature myname=\"%s v. %s\"\n", PROGRAM_TITLE, PROGRAM_VERSION);
    // done=1 must stay last, since it tells the front end that the list is complete.
    for (const char* f : {"colors=0", "ics=1", "name=1", "pause=1", "done=1"}) std::fprintf(out, "feature %s\n", f);
}

namespace {

// The product is formed in long long, before any narrowing: 3,000,000 times 1000 is 3,000,000,000,
// too large for a 32-bit int, yet it reaches clamp_int intact.
int scaled(int v, int factor) { return clamp_int((long long)v * factor); }

void missing_argument(const std::string& word) {
    std::fprintf(Session::out, "Error (missing argument): %s\n", word.c_str());
}

// Positions are checked where they enter: the board's move and check logic needs both kings.
void require_kings(const Board& b) {
    // The text ends up between the parentheses of the reply that execute prints, so it carries no
    // line end and no command name.
    if (!b.has_both_kings()) throw std::string("Bad position: each side needs a king");
}

// A move has to pass two steps: from_calg reads the text, then find_legal_move looks for it in the
// present position. NULL_MOVE from either gives the same reply, and nothing is played.
void user_move(const std::string& text) {
    Board& board = Session::board;
    Move m = board.from_calg(text);
    if (m != NULL_MOVE) m = find_legal_move(board, m);
    if (m == NULL_MOVE) {
        std::fprintf(Session::out, "Illegal move: %s\n", text.c_str());
        return;
    }
    // board refers to the session's own board, so the status asked for next is that of the
    // position after the move. Asking before playing would miss a mate or draw that this move
    // brings about.
    Session::play_move(m);
    Status s = Session::game_status(board);
    if (s != GAME_IN_PROGRESS) Session::handle_end_of_game(s);
}

// Every word is read, each against the board the words before it leave, before anything is
// played: a word that does not read leaves the game as it was.
void apply_san(const string_vector& words) {
    Board board = Session::board;
    std::vector<Move> moves;
    // Word 0 is the command itself. With no moves after it the position stays the same, but the
    // engine still stops running and set_position is still called.
    for (size_t i = 1; i < words.size(); i++) {
        moves.push_back(board.from_san(words[i]));
        board.apply(moves.back());
    }
    for (const Move& m : moves) std::cerr << m << '\n';
    Session::running = false;
    // Moves made here are not recorded, so the history begins after them.
    Session::set_position(board);
}

// The line as a front end would recognise it in an error reply: without the carriage return
// or blanks it may end with.
std::string trimmed(const char* line) {
    std::string text = line;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// REMOVE takes back a move of each side, UNDO one ply. UNDO leaves the engine in force mode:
// the protocol only sends it there, and at the terminal it must not make the engine move
// again in the position it restores.
void takeback_command(const std::string& word, int plies) {
    if (!Session::take_back(plies)) {
        // plies is 2 for REMOVE and 1 for UNDO. A further caller with another count would get the
        // wording for two moves.
        const char* why = plies == 1 ? "no move to take back" : "fewer than two moves to take back";
        std::fprintf(Session::out, "Error (%s): %s\n", why, word.c_str());
        return;
    }
    if (plies == 1) Session::running = false;
}

void list_moves() {
    Move_Vector moves;
    Session::board.gen_all(moves);
    for (int i = 0; i < moves.count; i++) std::fprintf(stdout, "%s\n", Session::board.to_san(moves[i]).c_str());
}

// Runs each depth from 1 up to the one given and prints a line for each, so depth 3 gives three
// lines; a depth below 1 prints nothing. The time is processor time, not time on the wall clock.
void perft_timing(int depth) {
    for (int i = 1; i <= depth; i++) {
        int64_t t0 = cpu_time_ms();
        unsigned long long n = Session::board.perft(i);
        int64_t t1 = cpu_time_ms();
        std::fprintf(Session::out, "perft (%i) = %9llu, ", i, n);
        // Milliseconds become seconds: a difference of 1500 prints as 1.50.
        std::fprintf(Session::out, "%5.2f seconds\n", double(uint64_t(t1 - t0)) * 0.001);
    }
}

void bench(const string_vector& words) {
    int depth = 6;
    // An argument that is not all digits is passed over and the depth stays 6, where other
    // commands would hand the text to read_int.
    if (words.size() > 1 && all_digits(words[1])) depth = read_int(words[1]);
    // This takes the place of a fixed time left by ST, so that a short one does not end the search
    // before its depth. The value is in milliseconds, about 17 and a half minutes.
    Session::engine->set_fixed_time(1048576);
    // The line found goes into a local vector, which leaves the session's own pv untouched.
    Move_Vector bench_pv;
    Session::engine->compute_pv(Session::board, depth, bench_pv);
}

void dump_pgn() {
    PGN_Reader reader;
    reader.open("all.pgn");
    PGN_Game game;
    for (;;) {
        std::fputs("Reading a game...\n", stdout);
        std::fputs(game.tags["Event"].c_str(), stdout);
        game = reader.read_game();
        // The end is noticed only after a read has been tried, so the last pass prints its opening
        // lines and then stops here without counting a game.
        if (reader.state == PGN_END) {
            std::fputs("Null game.\n", stdout);
            reader.close();
            return;
        }
        std::fputs("Finished a game.\n\n", stdout);
    }
}

// Plays the engine against itself, game after game, and writes the pawns of each position before
// its move is made. The outer loop has no exit, so control leaves only through an exception, such
// as the one for a file that cannot be opened.
[[noreturn]] void dump_pawns() {
    std::FILE* file = std::fopen("pawn_struct", "w");
    if (!file) throw std::string("Cannot open pawn_struct for writing");
    // A reference, not a copy: engine_move is given no position, so the moves have to be made on
    // the session's board for the next call to see them.
    Board& board = Session::board;
    for (;;) {
        board = Board::start_position();
        Status s;
        while ((s = Session::game_status(board)) == GAME_IN_PROGRESS) {
            // One text line holds 128 values, White's 64 squares and then Black's. A white pawn on
            // square 12 sets value 12, counted from 0; a black pawn on square 52 sets value 64 +
            // 52 = 116.
            for (bitboard side : {board.white, board.black})
                for (int sq = 0; sq < 64; sq++) std::fputs((side & board.pawns & masks_0[sq]) ? "1 " : "0 ", file);
            std::fputc('\n', file);
            // The dump only ends when the process is stopped, so every line is written out.
            std::fflush(file);
            std::fprintf(stdout, "%s\n\n", board.to_string().c_str());
            board.apply(Session::engine_move());
        }
        // The inner loop ends before it prints the final position, so that is shown here. It gets
        // no line in the file.
        std::fprintf(stdout, "%s\n\n", board.to_string().c_str());
        Session::handle_end_of_game(s);
    }
}

}  // namespace

// The result tells the caller whether to go on reading: a failed command still gives true. Only
// std::string is caught here; an exception of another type passes on to the caller.
bool Session::execute(char* line) {
    if (uci_mode()) return uci_execute(line);
    // Bad text ends its command, not the session: each command reads all its text before it
    // changes anything, so the game stands as it was and the loop goes on.
    try {
        return dispatch(line);
    } catch (const std::string& message) {
        std::fprintf(out, "Error (%s): %s\n", message.c_str(), trimmed(line).c_str());
        return true;
    }
}

bool Session::dispatch(const char* line) {
    string_vector words = tokenize(line);
    // A blank line is no error and gets no reply. The test must come before words[0] is used.
    if (words.empty()) return true;
    const std::string& word = words[0];
    const bool has_arg = words.size() > 1;
    // The command's argument, or none and a reply that it is missing.
    auto argument = [&]() -> const std::string* {
        // The pointer leads into words, which lives until dispatch returns. A null result means
        // the reply has already been printed, so the cases below just skip their work.
        if (has_arg) return &words[1];
        missing_argument(word);
        return nullptr;
    };

    // There is no default label: a command added to the table without a case here would be
    // accepted and do nothing.
    switch (match_command(word)) {
    case Command::NO_COMMAND: std::fprintf(out, "Unrecognized command: %s\n", word.c_str()); break;
    case Command::BLACK:
        // The colour named is the user's, so the engine is given the other one. The board is
        // changed first and then passed to set_position, which starts the history from the changed
        // position.
        board.set_color(BLACK);
        set_position(board);
        engine_color = WHITE;
        break;
    case Command::WHITE:
        board.set_color(WHITE);
        set_position(board);
        engine_color = BLACK;
        break;
    case Command::DISP: std::fprintf(out, "%s\n", board.to_string().c_str()); break;
    case Command::FEN: std::fprintf(out, "%s\n", board.to_fen().c_str()); break;
    case Command::EVAL: std::fprintf(out, "%i\n", Eval(board, -30000, -30000).score()); break;
    case Command::DTC: engine->print_time_control(out); break;
    // level receives the words after the command name, which may be none at all.
    case Command::LEVEL: level(string_vector(words.begin() + 1, words.end())); break;
    case Command::SD:
        if (const std::string* arg = argument()) engine->set_fixed_depth(read_int(*arg));
        break;
    case Command::ST:
        // Seconds become milliseconds: ST 5 sets 5000.
        if (const std::string* arg = argument()) engine->set_fixed_time(scaled(read_int(*arg), 1000));
        break;
    case Command::TIME:
        // Centiseconds become milliseconds: TIME 6000, one minute, sets 60000.
        if (const std::string* arg = argument()) engine->set_time_remaining(scaled(read_int(*arg), 10));
        break;
    case Command::OTIM: break;
    // engine_color is left as it is; GO and PLAYOTHER set it afresh when they start the engine
    // again.
    case Command::FORCE: running = false; break;
    case Command::GO:
        // The engine takes the side on move, so it is the one to play next.
        engine_color = board.to_move;
        running = true;
        break;
    case Command::PLAYOTHER:
        // Leaves force mode: the engine takes the side not on move and answers its move.
        engine_color = invert(board.to_move);
        running = true;
        break;
    case Command::NEW:
        set_position(Board::start_position(chess960));
        engine->reset();
        pv.clear();
        // White moves first, so with Black the engine waits for the user's opening move.
        engine_color = BLACK;
        running = true;
        break;
    case Command::SETBOARD: {
        // The position is held in b until the check for kings has passed; a throw before
        // set_position leaves the session's board alone. This case sets neither engine_color nor
        // running.
        Board b = Board::from_fen(string_vector(words.begin() + 1, words.end()), false, chess960);
        require_kings(b);
        set_position(b);
        break;
    }
    case Command::MOVE:
    case Command::USERMOVE:
        if (const std::string* arg = argument()) user_move(*arg);
        break;
    case Command::MOVES: list_moves(); break;
    case Command::PLAYSELF: play_self(); break;
    case Command::HELP: print_help(stdout); break;
    // The only case that returns false, which ends the session.
    case Command::QUIT: return false;
    case Command::QUESTION:
    case Command::QMARK:
        // A line that arrives during a search has already stopped it.
        break;
    case Command::APPLY: apply_san(words); break;
    case Command::ATTACKS: print_bitboard(board.get_attacks(invert(board.to_move))); break;
    case Command::BENCH: bench(words); break;
    case Command::DIV:
        if (const std::string* arg = argument()) board.divide(read_int(*arg));
        break;
    case Command::PERFT:
        if (const std::string* arg = argument()) perft_timing(read_int(*arg));
        break;
    case Command::EPD:
        run_epd(words);
        // The test empties the repetition table, so the moves before it cannot be taken back.
        set_position(board);
        break;
    case Command::TESTHASHING: std::fprintf(stdout, "%llu\n", (unsigned long long)board.test_hashing(5)); break;
    case Command::HASH: std::fprintf(stdout, "%llu\n", (unsigned long long)board.hash); break;
    // No break is needed, because dump_pawns does not return.
    case Command::DUMPPAWNS: dump_pawns();
    case Command::DUMPPGN: dump_pgn(); break;
    case Command::GENMSTATS:
        // The argument is tested directly here and in GENPSQ, so a missing file name gets no
        // reply.
        if (has_arg) generate_material_stats(words[1]);
        break;
    case Command::GENPSQ:
        if (has_arg) generate_piece_square_tables(words[1]);
        break;
    case Command::REMOVE: takeback_command(word, 2); break;
    case Command::UNDO: takeback_command(word, 1); break;
    case Command::XBOARD:
        xboard = true;
        enter_xboard();
        break;
    // Once uci_mode() holds, execute sends lines to uci_execute and they no longer reach this
    // switch.
    case Command::UCI: enter_uci(); break;
    case Command::PROTOVER: print_features(out); break;
    case Command::PING:
        // The argument is sent back as it came, since the front end matches the pong to its ping
        // by that number. Lines are handled in turn, so the pong also shows that the commands
        // before it are done.
        if (const std::string* arg = argument()) std::fprintf(out, "pong %s\n", arg->c_str());
        break;
    case Command::HARD: ponder = true; break;
    case Command::EASY: ponder = false; break;
    case Command::BK:
        // Without a book there is nothing to show, and the command stays silent.
        if (book.loaded()) std::fputs(describe_book_moves(board, book.moves(board)).c_str(), out);
        break;
    // These words are known but change nothing. Their rows and labels keep them from being
    // answered as unrecognized commands.
    case Command::ACCEPTED:
    case Command::ANALYZE:
    case Command::COMPUTER:
    case Command::DRAW:
    case Command::EDIT:
    case Command::HINT:
    case Command::ICS:
    case Command::NAME:
    case Command::NOPOST:
    case Command::PAUSE:
    case Command::POST:
    case Command::RANDOM:
    case Command::RATING:
    case Command::REJECTED:
    case Command::RESULT:
    case Command::RESUME:
    case Command::VARIANT: break;
    }
    return true;
}
