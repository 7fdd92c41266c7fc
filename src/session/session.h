// The program's one game session: the command table and dispatcher, the command loop and
// what the engine does by itself between lines (move, ponder, announce the result).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "search/search.h"
#include "uci/uci.h"

inline constexpr const char* PROGRAM_TITLE = "Garnock the Chess Engine!";
#include "version.h"

// The form of the thinking output: the xboard form has one node column and the time in
// centiseconds.
enum Output_Mode { OUTPUT_CONSOLE = 0, OUTPUT_XBOARD = 2 };

// One value per row of the command table, numbered by the row. Scoped, because several of
// the command words (BLACK, WHITE, ICS) are also colours or time modes.
// clang-format off
enum class Command {
    NO_COMMAND = -1,
    BLACK, DISP, DTC, EVAL, FEN, FORCE, GO, HELP, QUESTION, LEVEL,
    MOVE, MOVES, NEW, PLAYOTHER, PLAYSELF, QUIT, SD, SETBOARD, ST, TIME,
    WHITE, APPLY, ATTACKS, BENCH, DIV, DUMPPAWNS, DUMPPGN, EPD, HASH, PERFT,
    TESTHASHING, GENMSTATS, GENPSQ, ACCEPTED, ANALYZE, BK, COMPUTER, DRAW, EASY, EDIT,
    HARD, HINT, ICS, NAME, NOPOST, OTIM, PAUSE, PING, POST, PROTOVER,
    QMARK, RANDOM, RATING, REJECTED, REMOVE, RESULT, RESUME, USERMOVE, VARIANT, XBOARD,
    UNDO,
    UCI,
};
// clang-format on

struct Command_Row {
    Command code;
    int category;  // 0 user, 1 debugging, 2 statistics, 3 xboard protocol
    const char* name;
    const char* args;
    const char* help;
};

inline constexpr int COMMAND_COUNT = 62;
extern const Command_Row commands[COMMAND_COUNT];

// The row whose name is the word upper-cased; only whole words match.
Command match_command(const std::string& word);
void print_help(std::FILE* out);
void print_features(std::FILE* out);

// One line of at most 4095 characters without its line feed, or nullptr at the end of input.
// The caller frees the text with std::free.
char* read_line(std::FILE* stream);
// One whole line without its line feed, however long, or nullptr at the end of input. A line
// of more than `limit` characters is read to its end and given back empty, with `whole`
// false. The caller frees the text with std::free.
char* read_long_line(std::FILE* stream, size_t limit, bool& whole);

// Decimal text as strtol reads it (blanks, a sign, digits up to the first other character; none
// gives 0), held to the range of an int so that no scaling of it can overflow.
int read_int(const std::string& text);
int clamp_int(long long v);
// Whether text is one or more decimal digits and nothing else.
bool all_digits(const std::string& text);

// The move the engine plays from its variation: the first move when it is legal in b,
// otherwise the first legal move of b (NULL_MOVE only when b has none).
Move choose_move(const Board& b, const Move_Vector& pv);
// The reply the engine expects after its own move, when it is legal in b; else NULL_MOVE.
Move expected_reply(const Board& b, const Move_Vector& pv);

class Session {
  public:
    static FILE* in;
    static FILE* out;
    static bool is_tty;
    static Board board;
    static Move_Vector pv;
    static Color engine_color;
    static int batch_mode;
    static Output_Mode output_mode;
    static bool xboard;
    // Chess960 at the console and under xboard (--chess960): positions, castles and their
    // text follow its rules. Under UCI the option UCI_Chess960 decides instead.
    static bool chess960;
    static bool running;
    static bool ponder;
    static std::string prompt;
    static Search_Engine* engine;
    static Opening_Book book;  // empty unless a book was asked for
    // The level the engine plays at in the console and under xboard (--elo); full strength
    // unless asked. Under UCI the options set the level instead.
    static Strength_Level strength;
    // The random choices of a level: seeded with --book-seed for repeatable games, else from
    // the clock.
    static std::mt19937_64 choices;
    // The positions before each move played since the history began, oldest first, so that
    // a takeback restores a position instead of replaying the game. Every one of those moves
    // was recorded in the repetition table.
    static std::vector<Board> history;

    static void init();
    static void run();
    // One line; false for QUIT. A text error in it is answered with an "Error" line.
    static bool execute(char* line);
    static void print_prompt();
    static void work();
    static Move engine_move();
    static Status game_status(const Board& b);
    static void handle_end_of_game(Status s);
    static bool enter_xboard();
    static bool play_self();
    static bool level(const string_vector& args);

    // Sets the board and begins its history there; the repetition table keeps what it holds.
    // Every command that sets the board other than by playing a move goes through here.
    static void set_position(const Board& b);
    // Plays m, a legal move of the board, for either side: applies it and records the new
    // position in the repetition table and the history.
    static void play_move(const Move& m);
    // Takes back the last `plies` moves, the repetition table with them; false, with nothing
    // changed, when the history holds fewer. The engine's variation goes too: it belongs to
    // a position that is gone.
    static bool take_back(int plies);
    static void check_interrupt();

    // One line of lookahead. A search stopped by waiting input may need to see that line
    // before it decides what to do with its result; the loop then executes the held line
    // before it reads another.
    // A held line, or input waiting on `in`.
    static bool line_waiting();
    // The next line without taking it: read into the hold when none is held (this blocks
    // until a whole line arrives, so call it only when line_waiting()). nullptr at the end
    // of input, which stays held like a line.
    static const char* peek_line();
    // The held line first, else a fresh one from `in`; nullptr at the end of input. The
    // caller frees the text with std::free.
    static char* next_line();

  private:
    // The command table's work for one line, which may raise a text error.
    static bool dispatch(const char* line);
};

// Whether a running search also stops for pending input (the EPD runner turns it off).
extern bool poll_input;
