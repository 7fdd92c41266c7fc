// The session's parts inside one process: the word matcher, the line reader, the choice of
// the engine's move, the game status, and what a user move or an idle step may touch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/engine_access.h"
#include "common/positions.h"
#include "platform/platform.h"
#include "session/session.h"

namespace {

// The reply must be an exact match of the whole word with only letter case ignored: a prefix
// ("ne"), a longer word ("news"), a trailing blank ("white ") and a word with its arguments all
// give NO_COMMAND. Callers therefore have to cut the word out of the line first.
TEST(MatchCommand, FindsWholeWordsInAnyCase) {
    const struct {
        const char* word;
        Command code;
    } rows[] = {
        {"new", Command::NEW},         {"New", Command::NEW},           {"NEW", Command::NEW},
        {"news", Command::NO_COMMAND}, {"ne", Command::NO_COMMAND},     {"", Command::NO_COMMAND},
        {"black", Command::BLACK},     {"xboard", Command::XBOARD},     {"?", Command::QUESTION},
        {"qmark", Command::QMARK},     {"usermove", Command::USERMOVE}, {"uSeRmOvE", Command::USERMOVE},
        {"ics", Command::ICS},         {"otim", Command::OTIM},         {"testhashing", Command::TESTHASHING},
        {"genpsq", Command::GENPSQ},   {"white ", Command::NO_COMMAND}, {"move e2e4", Command::NO_COMMAND},
    };
    // The quotes in the failure message make the empty word and the one with a trailing blank
    // visible.
    for (const auto& row : rows) EXPECT_EQ(match_command(row.word), row.code) << '"' << row.word << '"';
}

// The code of a command is also its index in the commands table, so a row added, moved or removed
// without the same change in the enum fails here, as does a name that resolves to another row.
TEST(MatchCommand, EveryRowIsFoundByItsOwnName) {
    for (int i = 0; i < COMMAND_COUNT; i++) EXPECT_EQ(int(match_command(commands[i].name)), i) << commands[i].name;
}

// Gives an input stream holding exactly this text. The rewind is what lets the reader start at the
// first byte; the caller closes the stream, which also deletes the temporary file.
std::FILE* file_with(const std::string& text) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

TEST(ReadLine, SplitsLongLinesAndKeepsCarriageReturns) {
    // The marks sit on both sides of the split. The first piece holds 4095 characters, indices 0
    // to 4094, and ends in 'b'; the second starts with 'c' and holds the other 905. A character
    // lost or doubled at the cut would show.
    std::string long_line(5000, 'a');
    long_line[4094] = 'b';
    long_line[4095] = 'c';
    // The text ends without a newline, so "last" also checks that an unfinished final line is
    // still given back. The blank line must come back as an empty string, since null is kept for
    // the end of input.
    std::FILE* f = file_with(long_line + "\nping 1\r\n\nlast");
    const std::vector<std::string> expected = {
        long_line.substr(0, 4095), long_line.substr(4095), "ping 1\r", "", "last",
    };
    for (const std::string& e : expected) {
        char* line = read_line(f);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::string(line), e);
        // Each line is a separate allocation that belongs to the caller.
        std::free(line);
    }
    EXPECT_EQ(read_line(f), nullptr);
    std::fclose(f);
}

// The UCI reader keeps a line whole however long, and gives back one beyond its limit empty,
// without losing the line after it.
TEST(ReadLongLine, KeepsLinesWholeUpToItsLimit) {
    // The line is 23 + 200000 + 4 = 200027 characters long, and the move at its far end would be
    // missing if the reader cut it.
    const std::string game = "position startpos moves" + std::string(200000, ' ') + "e2e4";
    // The rows below read these lines in order from one stream, so a refused line that was not
    // consumed to its newline would put each later row out of step.
    std::FILE* f = file_with(game + "\n" + game + "\n" + std::string(101, 'x') + "\n" + std::string(100, 'y') +
                             "\n\nping 1\r\nlast");
    // The limit is inclusive and does not count the newline: 100 characters pass at a limit of
    // 100, 101 do not. A refused line and a truly blank one both give empty text, and only the
    // flag tells them apart.
    const struct {
        size_t limit;
        std::string text;
        bool whole;
    } rows[] = {
        {game.size(), game, true}, {game.size() - 1, "", false},
        {100, "", false},          {100, std::string(100, 'y'), true},
        {100, "", true},           {100, "ping 1\r", true},
        {100, "last", true},
    };
    for (const auto& r : rows) {
        // Starting from the opposite of the expected value proves that the reader sets the flag
        // itself in both cases.
        bool whole = !r.whole;
        char* line = read_long_line(f, r.limit, whole);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::string(line), r.text);
        EXPECT_EQ(whole, r.whole) << r.text.substr(0, 20);
        std::free(line);
    }
    bool whole = false;
    EXPECT_EQ(read_long_line(f, 100, whole), nullptr);
    std::fclose(f);
}

// Session keeps its state in static members, so it outlives each test. The fixture puts the parts
// the tests depend on back to known values and sends the replies to a temporary file where they
// can be compared.
class Session_Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ensure_tables();
        Session::init();
    }

    // The output stream is replaced first, so that anything written from here on lands in the
    // file. The game starts with White to move, the engine on Black, not running and not
    // pondering; a test that needs the engine to act by itself switches that on.
    void SetUp() override {
        Session::out = std::tmpfile();
        Session::set_position(Board::start_position());
        Session::pv.clear();
        Session::engine->reset();
        Session::engine_color = BLACK;
        Session::running = false;
        Session::ponder = false;
        poll_input = true;
    }

    // The output must be pointed back to stdout, or the next user of the session would write to a
    // closed stream. The input is only pointed back, not closed here.
    void TearDown() override {
        std::fclose(Session::out);
        Session::out = stdout;
        Session::in = stdin;
    }

    // Executes one command line as if it had been typed. The line is copied with its terminator
    // because execute takes a modifiable buffer, which lives only for this call.
    static bool run(const std::string& line) {
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        return Session::execute(text.data());
    }

    // Returns everything written since the stream was opened, not just what is new, so calling it
    // twice gives the same text again. A test that wants the output of a single case has to open a
    // new file for that case.
    static std::string replies() {
        std::fflush(Session::out);
        std::rewind(Session::out);
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, Session::out)) > 0) text.append(buffer, n);
        return text;
    }

    // Each text is read on the board reached by the moves before it, so the copy must advance
    // along with the list. The result of apply is not looked at, which lets a test put an illegal
    // move, such as one of a pinned piece, into a variation on purpose.
    static Move_Vector variation(const Board& start, const std::vector<std::string>& moves) {
        Move_Vector pv;
        Board b = start;
        for (const std::string& text : moves) {
            Move m = b.from_calg(text);
            pv.push(m);
            b.apply(m);
        }
        return pv;
    }
};

TEST_F(Session_Test, RefusedUserMoveLeavesBoardAndRepetitionTableUntouched) {
    Search_Engine& e = *Session::engine;
    // In the start position these are a pawn moving three squares, a move of the side not on turn,
    // text that is no move, a king stepping onto its own pawn, and a move that goes nowhere.
    for (const char* text : {"e2e5", "e7e5", "zz", "e1e2", "a1a1"}) {
        SCOPED_TRACE(text);
        Board before = Session::board;
        size_t rt_size = Engine_Access::game_positions(e).size();
        // A refused move still returns true, so the refusal can only be seen in the reply and in
        // the unchanged state.
        EXPECT_TRUE(run(std::string("usermove ") + text));
        EXPECT_EQ(Session::board.hash, before.hash);
        EXPECT_EQ(Session::board.to_fen(), before.to_fen());
        EXPECT_EQ(Engine_Access::game_positions(e).size(), rt_size);
    }
    EXPECT_EQ(replies(),
              "Illegal move: e2e5\nIllegal move: e7e5\nIllegal move: zz\n"
              "Illegal move: e1e2\nIllegal move: a1a1\n");

    EXPECT_TRUE(run("usermove e2e4"));
    EXPECT_EQ(e.rt_count(Session::board), 1);
    // One entry after five refusals and one accepted move: the table holds the position the move
    // led to, and nothing from the refused ones.
    EXPECT_EQ(Engine_Access::game_positions(e).size(), 1u);
}

// Bad text ends its command and nothing else: one error line, and the game, the engine's side,
// its variation, the clock and the repetition table stand as they were. Each line fails only
// after an earlier part of it would have changed something (a move played, a best-move check
// run, which resets the engine and its clock).
TEST_F(Session_Test, BadTextEndsItsCommandAndLeavesTheSessionAsItWas) {
    const std::string e4_e5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
    // The rows fail at different depths. "apply Nf3 Nc6 Nxz9" has two good moves before the bad
    // one, and "D1 29" is a correct count, as White has 29 legal moves after 1.e4 e5, so that row
    // gets past its first operand before it fails. "epd 8/8 w" has only two of the four fields.
    const struct {
        std::string line;
        const char* message;
    } cases[] = {
        {"setboard 8/8/x/8/8/8/8/K6k w - - 0 1", "Failure in to_kind"},
        {"setboard 8/8/8/8/8/8/8/K7 w - - 0 1", "Bad position: each side needs a king"},
        {"setboard", "Bad position: each side needs a king"},
        {"apply Nf3 Nc6 Nxz9", "from_san: failed parsing Nxz9"},
        {"apply Nf3 Xf6", "Failure in to_kind"},
        {"epd " + e4_e5 + " bm Nf3 D10 5", "Bad format in D<digit> opcode"},
        {"epd " + e4_e5 + " D1 29 bm Qxz9", "from_san: failed parsing Qxz9"},
        {"epd " + e4_e5 + " D1 29 D2", "Bad operand in D<digit> opcode"},
        {"epd 8/8 w", "EPD: a line needs four position fields"},
    };
    Search_Engine& e = *Session::engine;
    // The state is first moved away from what SetUp leaves: two moves played, another clock, the
    // engine on White and running, a variation in place. A command that fell back to defaults
    // would otherwise go unnoticed.
    ASSERT_TRUE(run("force"));
    ASSERT_TRUE(run("usermove e2e4"));
    ASSERT_TRUE(run("usermove e7e5"));
    ASSERT_TRUE(run("st 7"));
    Session::engine_color = WHITE;
    Session::running = true;
    Session::pv = variation(Session::board, {"g1f3", "b8c6"});
    // These are copies taken once, before the loop, so damage done by one row also shows in the
    // rows after it.
    const Board board = Session::board;
    const std::vector<Board> history = Session::history;
    const Repetition_Map rt = Engine_Access::game_positions(e);
    const Time_Control tc = e.time_control();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new file for each row lets the comparison demand exactly one error line and nothing
        // more.
        std::fclose(Session::out);
        Session::out = std::tmpfile();
        testing::internal::CaptureStderr();
        // The blank and carriage return added here are missing from the expected echo, so the
        // command line must be trimmed at its end before it is reported.
        EXPECT_TRUE(run(c.line + " \r"));
        testing::internal::GetCapturedStderr();  // the SAN reader's own report
        EXPECT_EQ(replies(), "Error (" + std::string(c.message) + "): " + c.line + "\n");
        EXPECT_TRUE(Session::board == board);
        EXPECT_TRUE(Session::history == history);
        EXPECT_TRUE(Engine_Access::game_positions(e) == rt);
        const Time_Control now = e.time_control();
        EXPECT_EQ(std::memcmp(&now, &tc, sizeof tc), 0) << "the clock changed";
        EXPECT_EQ(Session::engine_color, WHITE);
        EXPECT_TRUE(Session::running);
        ASSERT_EQ(Session::pv.count, 2);
        EXPECT_EQ(Session::board.to_calg(Session::pv[0]), "g1f3");
    }
}

// The text "e5d6" looks like a plain diagonal step to an empty square. The session has to play the
// matching generated move, which knows about the capture; otherwise the black pawn would stay on
// d5. Comparing the running hash with one computed afresh checks that the captured pawn left the
// hash too.
TEST_F(Session_Test, UserMoveAppliesTheGeneratedFormOfAnEnPassantCapture) {
    Session::board = board_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_TRUE(run("usermove e5d6"));
    EXPECT_EQ(Session::board.to_fen(), "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(Session::board.hash, Session::board.compute_hash());
}

struct Choice_Case {
    const char* name;
    const char* fen;
    std::vector<std::string> pv;
    const char* played;  // coordinate text, "" for no move
};

// The fallback is the first legal move in the generator's order, so changing that order changes
// a2a3, e1d2 and e1d1 here. In the fourth case the rook on a1 gives check along the first rank, so
// the pawn moves, though generated, must be skipped. In the fifth the knight on e2 is pinned by
// the rook on e8, so the variation's move is dropped.
TEST_F(Session_Test, ChooseMovePlaysTheVariationOrElseAnyLegalMove) {
    const std::vector<Choice_Case> cases = {
        {"the variation's first move", START_FEN, {"g1f3", "g8f6"}, "g1f3"},
        {"an empty variation falls back to the first legal move", START_FEN, {}, "a2a3"},
        {"a variation from another position", START_FEN, {"e7e5"}, "a2a3"},
        {"the first generated moves are illegal", "4k3/8/8/8/8/8/P7/r3K3 w - - 0 1", {}, "e1d2"},
        {"a pinned piece's move in the variation", "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", {"e2c3"}, "e1d1"},
        {"no legal move at all", "k7/8/1Q6/2K5/8/8/8/8 b - - 0 1", {}, ""},
    };
    for (const Choice_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = board_from(c.fen);
        Move_Vector pv = variation(b, c.pv);
        Move m = choose_move(b, pv);
        // Stalemate leaves no move to print or apply, so the case ends with the check for
        // NULL_MOVE.
        if (std::string(c.played).empty()) {
            EXPECT_EQ(m, NULL_MOVE);
            continue;
        }
        EXPECT_EQ(b.to_calg(m), c.played);
        // Applying the move to a copy confirms its legality independently of the expected text.
        Board copy = b;
        EXPECT_TRUE(copy.apply(m));
    }
}

// The reply is the second move of the variation, given only if it is legal on the board passed in.
// With e2e4 e7e5, the board after e2e4 yields e7e5, the start position yields NULL_MOVE because a
// black move does not fit there, and a variation of one move has no reply to give.
TEST_F(Session_Test, ExpectedReplyOnlyWhenItIsLegalHere) {
    Board start = Board::start_position();
    Move_Vector pv = variation(start, {"e2e4", "e7e5"});
    Board after_e4 = start;
    after_e4.apply(pv[0]);
    EXPECT_EQ(after_e4.to_calg(expected_reply(after_e4, pv)), "e7e5");
    EXPECT_EQ(expected_reply(start, pv), NULL_MOVE);  // stale: still White to move
    Move_Vector one = variation(start, {"e2e4"});
    EXPECT_EQ(expected_reply(after_e4, one), NULL_MOVE);
}

// A pipe holding a line, so that any search the step starts stops at its first check.
void give_pending_input() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x\n", 2), 2);
    Session::in = fdopen(fds[0], "r");
}

// Both halves use the same variation and differ in the board. In each the engine has the side that
// is not to move, so it is waiting for the user and could ponder.
TEST_F(Session_Test, IdleStepPondersOnlyOnAReplyLegalInTheGame) {
    give_pending_input();
    Search_Engine& e = *Session::engine;
    Session::running = true;
    Session::ponder = true;
    Board after_e4 = Board::start_position();
    after_e4.apply(after_e4.from_calg("e2e4"));
    Session::pv = variation(Board::start_position(), {"e2e4", "e7e5"});

    // The board was set to something else after the engine's move: nothing to ponder on.
    Session::board = Board::start_position();
    Session::engine_color = BLACK;
    Board untouched = Engine_Access::ponder_board(e);
    // The search prints to stdout and not to the session's own stream, so silence on stdout is the
    // sign that no search was started.
    testing::internal::CaptureStdout();
    Session::work();
    std::string quiet = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(Engine_Access::ponder_board(e).hash, untouched.hash);

    // The game is where the variation left it: the engine thinks on the position after e5.
    Session::board = after_e4;
    Session::engine_color = WHITE;
    testing::internal::CaptureStdout();
    Session::work();
    std::string thinking = testing::internal::GetCapturedStdout();
    Board expected = after_e4;
    expected.apply(expected.from_calg("e7e5"));
    EXPECT_EQ(Engine_Access::ponder_board(e).hash, expected.hash);
    // The first line printed is the position being searched, which must be the one after the
    // expected reply, not the one on the game board.
    EXPECT_EQ(thinking.substr(0, thinking.find('\n')), expected.to_fen());
    // Pondering works on a board of its own: the user has not played e7e5 yet, so the game must
    // still stand after e2e4, and nothing may be sent as a reply.
    EXPECT_EQ(Session::board.hash, after_e4.hash);
    EXPECT_EQ(replies(), "");
}

TEST_F(Session_Test, EngineMoveChargesTheClock) {
    Search_Engine& e = *Session::engine;
    Time_Control tc = e.time_control();
    testing::internal::CaptureStdout();
    tc.fixed_time = 0;
    tc.time_remaining = 100000;
    tc.moves_remaining = 1;
    tc.moves_ptc = 40;
    e.set_time_control(tc);
    // The two readings enclose the whole call, so the engine cannot have charged more than their
    // difference. If the call took 2500 ms, the clock must show between 97500 and 100000.
    int64_t t0 = now_ms();
    Move m = Session::engine_move();
    int64_t spent = now_ms() - t0;
    EXPECT_LE(e.time_control().time_remaining, 100000);
    EXPECT_GE(e.time_control().time_remaining, 100000 - spent);
    EXPECT_EQ(e.time_control().moves_remaining, 0);
    EXPECT_EQ(Session::pv[0], m);

    // The move after the last one of a period starts the next period.
    tc = e.time_control();
    // With no time left, any charge would take the clock negative, which tests the floor at zero.
    // The move count was left at 0 by the first move, so this move must reload it from moves_ptc,
    // and it reads 40 afterwards, not 39.
    tc.time_remaining = 0;
    e.set_time_control(tc);
    Session::engine_move();
    EXPECT_EQ(e.time_control().moves_remaining, 40);
    EXPECT_EQ(e.time_control().time_remaining, 0);  // never below zero
    testing::internal::GetCapturedStdout();
}

struct Status_Case {
    const char* name;
    const char* fen;
    int pushes;  // how often the game has seen the position
    Status status;
};

// The order shows where two results apply at once: the mated position with 100 quiet half-moves is
// a draw, while the same position with 1 is a win for White. Both draw limits are tested from each
// side: 99 against 100 half-moves, two against three occurrences.
TEST_F(Session_Test, GameStatusInItsOrderOfTests) {
    const std::vector<Status_Case> cases = {
        {"start", START_FEN, 0, GAME_IN_PROGRESS},
        {"black mates", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0, GAME_WIN_BLACK},
        {"white mates", "3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 1 1", 0, GAME_WIN_WHITE},
        {"stalemate", "k7/8/1Q6/2K5/8/8/8/8 b - - 0 1", 0, GAME_DRAW},
        {"ninety-nine quiet half-moves", "k7/8/8/8/8/8/7R/K7 b - - 99 80", 0, GAME_IN_PROGRESS},
        {"a hundred quiet half-moves", "k7/8/8/8/8/8/7R/K7 b - - 100 80", 0, GAME_DRAW},
        {"the fifty-move rule comes before mate", "3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 100 80", 0, GAME_DRAW},
        {"seen twice", START_FEN, 2, GAME_IN_PROGRESS},
        {"seen three times", START_FEN, 3, GAME_DRAW},
    };
    for (const Status_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The occurrence counts must start at zero in each row, since three rows share the start
        // position and state an exact number of pushes.
        Session::engine->reset();
        Board b = board_from(c.fen);
        for (int i = 0; i < c.pushes; i++) Session::engine->rt_push(b);
        EXPECT_EQ(Session::game_status(b), c.status);
    }
}

// Both a number with trailing letters and a negative one must be refused before any part of the
// clock is written, so the two copies are compared byte by byte. The command still returns true,
// as an error does not end the session.
TEST_F(Session_Test, LevelRefusesAMoveCountThatIsNotANumber) {
    Time_Control before = Session::engine->time_control();
    EXPECT_TRUE(Session::level({"4x", "5", "0"}));
    EXPECT_TRUE(Session::level({"-4", "5", "0"}));
    Time_Control after = Session::engine->time_control();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(replies(), "Error (bad number of moves): 4x\nError (bad number of moves): -4\n");
}

}  // namespace

// A line peeked at by a search must be executed next, once, and in its place: neither lost
// nor run twice, and the end of input held like a line.
TEST_F(Session_Test, PeekedLineIsTheNextLineAndIsTakenOnce) {
    Session::in = file_with("usermove e2e4\nping 1\n");
    ASSERT_TRUE(Session::line_waiting());
    ASSERT_NE(Session::peek_line(), nullptr);
    // Peeking a second time gives the same line. The text stays with the session and must not be
    // freed here, unlike the lines next_line hands over below.
    EXPECT_STREQ(Session::peek_line(), "usermove e2e4");
    EXPECT_TRUE(Session::line_waiting());
    const std::vector<std::string> expected = {"usermove e2e4", "ping 1"};
    for (const std::string& e : expected) {
        char* line = Session::next_line();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::string(line), e);
        std::free(line);
    }
    EXPECT_EQ(Session::peek_line(), nullptr);
    EXPECT_TRUE(Session::line_waiting()) << "the end of input must still stop a search";
    // Asking twice shows that the end of input is lasting: once reached, it is reported again on
    // each call.
    EXPECT_EQ(Session::next_line(), nullptr);
    EXPECT_EQ(Session::next_line(), nullptr);
    std::fclose(Session::in);
}

namespace {

struct Takeback_Case {
    const char* name;
    const char* fen;
    std::vector<std::string> moves;
    std::vector<std::string> takebacks;  // each "undo" takes one ply, each "remove" two
};

// Everything a takeback must restore, as it stood before each move.
struct Snapshot {
    Board board;
    Repetition_Map rt;
};

// Compares the live session with a saved state. The hashes and the FEN come first because they
// name what went wrong, and the whole-board comparison then catches the remaining fields.
// Recomputing the hash guards against the snapshot and the board agreeing on a wrong value.
void expect_restored(const Snapshot& s, const std::string& where) {
    const Board& b = Session::board;
    EXPECT_EQ(b.to_fen(), s.board.to_fen()) << where;
    EXPECT_EQ(b.hash, s.board.hash) << where;
    EXPECT_EQ(b.pawn_hash, s.board.pawn_hash) << where;
    EXPECT_EQ(b.hash, b.compute_hash()) << where;
    EXPECT_TRUE(b == s.board) << where << ": some other field differs";
    EXPECT_TRUE(Engine_Access::game_positions(*Session::engine) == s.rt) << where << ": the repetition table differs";
}

TEST_F(Session_Test, TakebackRestoresThePositionAndTheRepetitionTable) {
    // The moves are those that change more than one piece or square: two pieces moving and
    // castling rights going, a pawn captured beside the target square, and pawns turned into other
    // pieces.
    const std::vector<Takeback_Case> cases = {
        {"castling on both wings",
         "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
         {"e1g1", "e8c8"},
         {"undo", "undo"}},
        {"an en passant capture", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", {"d7d5", "e5d6"}, {"undo", "undo"}},
        {"promotions, one of them capturing", "3r4/4P2k/8/8/8/8/1p6/4K3 w - - 0 1", {"e7d8q", "b2b1n"}, {"remove"}},
        {"captures in the opening", START_FEN, {"e2e4", "d7d5", "e4d5", "d8d5"}, {"remove", "undo", "undo"}},
    };
    for (const Takeback_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session::engine->reset();
        ASSERT_TRUE(run(std::string("setboard ") + c.fen));
        // Without this the engine could answer the moves, and the list would no longer describe
        // the game.
        ASSERT_TRUE(run("force"));
        std::vector<Snapshot> before;
        for (const std::string& m : c.moves) {
            before.push_back({Session::board, Engine_Access::game_positions(*Session::engine)});
            ASSERT_TRUE(run("usermove " + m));
            // The command returns true for a refused move as well, so only a changed hash proves
            // that it was played.
            ASSERT_NE(Session::board.hash, before.back().board.hash) << m << " was refused";
        }
        size_t played = before.size();
        for (const std::string& t : c.takebacks) {
            ASSERT_TRUE(run(t));
            // Entry i holds the state before move i, so the number of moves still standing is the
            // index to compare with. In the last case four moves are played: "remove" leads to
            // entry 2, and the two undos to entries 1 and 0.
            played -= t == "remove" ? 2 : 1;
            expect_restored(before[played], "after " + t);
        }
    }
    EXPECT_EQ(replies(), "");
}

TEST_F(Session_Test, TakebackStopsAtTheStartOfTheHistory) {
    ASSERT_TRUE(run("force"));
    ASSERT_TRUE(run("usermove e2e4"));
    Snapshot after_e4 = {Session::board, Engine_Access::game_positions(*Session::engine)};
    // With only one move behind, "remove" must refuse as a whole and not take back the single ply
    // it could. The first undo after it then succeeds, and the second finds nothing left.
    ASSERT_TRUE(run("remove"));
    expect_restored(after_e4, "remove with one move behind");
    ASSERT_TRUE(run("undo"));
    ASSERT_TRUE(run("undo"));
    EXPECT_EQ(Session::board.to_fen(), START_FEN);
    EXPECT_EQ(Engine_Access::game_positions(*Session::engine).size(), 0u);
    EXPECT_EQ(replies(),
              "Error (fewer than two moves to take back): remove\n"
              "Error (no move to take back): undo\n");
}

TEST_F(Session_Test, ThreefoldRepetitionTakenBackNoLongerEndsTheGame) {
    ASSERT_TRUE(run("force"));
    // The position after g1f3 comes for the third time with the ninth move.
    for (int i = 0; i < 2; i++)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(run(std::string("usermove ") + m));
    // The knights return home after four moves, so this position arises after moves 1, 5 and 9.
    ASSERT_TRUE(run("usermove g1f3"));
    Board third = Session::board;
    EXPECT_EQ(Session::game_status(third), GAME_DRAW);
    ASSERT_TRUE(run("undo"));
    // The takeback must remove one occurrence and keep the other two, or a later repetition would
    // be counted wrongly.
    EXPECT_EQ(Session::engine->rt_count(third), 2);
    EXPECT_EQ(Session::game_status(third), GAME_IN_PROGRESS);
    EXPECT_EQ(Session::game_status(Session::board), GAME_IN_PROGRESS);
    // The ninth move announces the draw once; the takeback and the status queries write nothing.
    EXPECT_EQ(replies(), "1/2-1/2 {Draw}\n");
}

struct Waiting_Line_Case {
    const char* line;
    bool played;  // whether the stopped search's move is played
};

// The line that stops the engine's search decides whether its move is played: not when the
// line takes moves back, as the front end's board does not hold that move.
TEST_F(Session_Test, SearchStoppedByATakebackDoesNotPlayItsMove) {
    const std::vector<Waiting_Line_Case> cases = {
        {"remove", false}, {"undo", false}, {"UNDO", false}, {"ping 1", true}, {"force", true},
    };
    for (const Waiting_Line_Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(run("new"));
        ASSERT_TRUE(run("level 40 5 0"));
        ASSERT_TRUE(run("usermove e2e4"));
        ASSERT_TRUE(run("hard"));
        Board before = Session::board;
        Time_Control clock = Session::engine->time_control();
        // Opened after the set-up commands, so the replies checked below come from the idle step
        // alone.
        std::fclose(Session::out);
        Session::out = std::tmpfile();
        Session::in = file_with(std::string(c.line) + "\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Session::work();  // stops at its first check: a line is waiting
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Session::board.hash != before.hash, c.played);
        // Searching backwards from position 0 can match only there, so this tests whether the
        // reply begins with "move ".
        EXPECT_EQ(replies().rfind("move ", 0) == 0, c.played) << replies();
        Time_Control now = Session::engine->time_control();
        EXPECT_EQ(std::memcmp(&clock, &now, sizeof clock) == 0, !c.played)
            << "the clock is charged exactly when the move is played";
        if (!c.played) {
            EXPECT_EQ(Session::pv.count, 0) << "a variation of the stopped search is left to ponder on";
        }
        char* line = Session::next_line();
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line, c.line) << "the waiting line must still come next";
        std::free(line);
        std::fclose(Session::in);
        // The next case runs its set-up commands before it has a new input file, so the session
        // must not be left holding the closed one.
        Session::in = stdin;
    }
}

}  // namespace
