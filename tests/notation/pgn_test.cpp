// The PGN reader on small files written for each rule, on files cut off inside every
// element, and on a match saved by xboard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/positions.h"
#include "notation/notation.h"

namespace {

// The process id keeps test programs running at the same time apart, and the serial number keeps
// calls within one process apart. The caller owns the file and has to delete it, as read_text
// does.
std::string temp_file(const std::string& text) {
    static int serial = 0;
    std::string name = "/tmp/garnock_pgn_test_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + ".pgn";
    // Binary mode keeps bytes such as \r and \v exactly as the case spells them. The stream is a
    // temporary, so it is flushed and closed at the end of this statement, before the name is
    // handed to a reader.
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

// When the end is reached, states holds one entry more than games, because the PGN_END read adds a
// state but no game. A file with one good game gives one game and the states PGN_READY, PGN_END.
struct Read_All {
    // Reads that ended in PGN_RESYNC or PGN_FAILED are stored here too, with whatever tags and
    // moves were gathered before the stop.
    std::vector<PGN_Game> games;
    std::vector<int> states;  // the state after each read, the final PGN_END included
    std::string err;
    Board last_board;
};

// Reads a file the way the tools do: until the state is PGN_END, with a bound so that a
// reader that never ends fails the test instead of hanging it.
Read_All read_all(const std::string& name) {
    Read_All r;
    std::ostringstream err;
    // The old buffer must be put back before err is destroyed, or std::cerr would be left pointing
    // at a dead buffer.
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    PGN_Reader reader;
    // A failed open is not checked here: the first read then yields PGN_END, which
    // MissingFileIsReportedAndReadsAsTheEnd relies on.
    reader.open(name.c_str());
    // The PGN_END read needs a turn of its own, so a file may hold at most 999 games before the
    // check after the loop fails.
    for (int i = 0; i < 1000; i++) {
        PGN_Game g = reader.read_game();
        r.states.push_back(reader.state);
        if (reader.state == PGN_END) {
            // The end must come with an empty game, so that a caller can't mistake leftovers of
            // the previous game for a new one.
            EXPECT_TRUE(g.moves.empty() && g.tags.empty() && !g.has_result());
            break;
        }
        r.games.push_back(g);
        // Copied only for reads that gave a game, so the final PGN_END read can't replace the
        // position of the last game.
        r.last_board = reader.board;
    }
    reader.close();
    std::cerr.rdbuf(old);
    r.err = err.str();
    // The loop body runs at least once, so back() always has an element.
    EXPECT_EQ(r.states.back(), PGN_END) << "reader never reached the end";
    return r;
}

Read_All read_text(const std::string& text) {
    std::string name = temp_file(text);
    Read_All r = read_all(name);
    std::remove(name.c_str());
    return r;
}

// Moves are coordinate text with a lower-case promotion letter, such as "b7b8n". NULL_COLOR stands
// for a draw that was read, while NO_RESULT means that no result was read; the two must not be
// swapped.
struct Game_Expect {
    std::vector<std::string> moves;
    Color result;
    std::map<std::string, std::string> tags;
};

struct Pgn_Case {
    const char* what;
    const char* text;
    std::vector<Game_Expect> games;
    std::vector<int> states;
    // An empty string demands silence on standard error; nullptr leaves the text unchecked, for
    // cases where the move reader adds its own diagnostics.
    const char* err;
};

// The states follow where reading stops. Text that ends before any movetext gives PGN_FAILED; a
// game whose movetext merely runs out, even inside a comment or variation, is PGN_READY; a bad
// move, result or FEN gives PGN_RESYNC and keeps the moves before it. In "1. e4 Kd5 e5 1-0 junk 2.
// d4" followed by an Event tag, Kd5 is refused, game one keeps e2e4, the rest is skipped up to the
// bracket, and c2c4 opens game two.
const std::vector<Pgn_Case> pgn_cases = {
    {"movetext alone",
     "1. e4 e5 2. Nf3 Nc6 1-0",
     {{{"e2e4", "e7e5", "g1f3", "b8c6"}, WHITE, {}}},
     {PGN_READY, PGN_END},
     ""},
    {"variation and comment",
     "1. e4 (1. d4 d5) 1... e5 {best} 1/2-1/2",
     {{{"e2e4", "e7e5"}, NULL_COLOR, {}}},
     {PGN_READY, PGN_END},
     ""},
    {"nested variations, parentheses in comments inside them",
     "1. e4 (1. d4 {(} d5) ) e5 2. Nf3 (2. f4 (2. d4)) Nc6 0-1",
     {{{"e2e4", "e7e5", "g1f3", "b8c6"}, BLACK, {}}},
     {PGN_READY, PGN_END},
     ""},
    {"tags",
     "[Event \"Spring Open\"]\n[Site \" Spring Open \"]\n[Odd \"a]b\"]\n[Round 3]\n\n1. e4 0-1",
     {{{"e2e4"}, BLACK, {{"Event", "Spring Open"}, {"Site", "Spring Open"}, {"Odd", "a]b"}, {"Round", "3"}}}},
     {PGN_READY, PGN_END},
     ""},
    {"repeated tag keeps the last value, blank value stays as read",
     "[Event \"A\"]\n[Event \"B\"]\n[Blank \"  \"]\n1. d4 1-0",
     {{{"d2d4"}, WHITE, {{"Event", "B"}, {"Blank", "   "}}}},
     {PGN_READY, PGN_END},
     ""},
    {"move numbers of every shape, evaluation symbols",
     "1. e4 ! e5 ? 2.Nf3 += 2...Nc6 +/- 3.Bb5 -+ 3... a6 = 4. Ba4 +- =+ -/+ 1/2-1/2",
     {{{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4"}, NULL_COLOR, {}}},
     {PGN_READY, PGN_END},
     ""},
    {"no result at the end of the file", "1. e4 e5", {{{"e2e4", "e7e5"}, NO_RESULT, {}}}, {PGN_READY, PGN_END}, ""},
    {"a star is not a result, the next game is read",
     "[Event \"A\"]\n1. e4 *\n\n[Event \"B\"]\n1. d4 1-0\n",
     {{{"e2e4"}, NO_RESULT, {{"Event", "A"}}}, {{"d2d4"}, WHITE, {{"Event", "B"}}}},
     {PGN_RESYNC, PGN_READY, PGN_END},
     "Parse error reading PGN:Bad result string: *\n"},
    {"castling with zeros reads as a result",
     "[FEN \"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\"]\n1. 0-0 1-0",
     {{{}, NO_RESULT, {{"FEN", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"}}}},
     {PGN_RESYNC, PGN_END},
     "Parse error reading PGN:Bad result string: 0-0\n"},
    {"castling through an attacked square",
     "[FEN \"4k3/8/8/8/8/8/5r2/4K2R w K - 0 1\"]\n1. O-O 1-0\n[Event \"B\"]\n1. e4 0-1",
     {{{}, NO_RESULT, {{"FEN", "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1"}}}, {{"e2e4"}, BLACK, {{"Event", "B"}}}},
     {PGN_RESYNC, PGN_READY, PGN_END},
     "Parse error reading PGN:Got bad move: O-O\n"},
    {"castling without the right",
     "[FEN \"4k3/8/8/8/8/8/8/4K2R w - - 0 1\"]\n1. Kd2 Kd7 2. Ke1 Ke8 3. O-O 1-0",
     {{{"e1d2", "e8d7", "d2e1", "d7e8"}, NO_RESULT, {{"FEN", "4k3/8/8/8/8/8/8/4K2R w - - 0 1"}}}},
     {PGN_RESYNC, PGN_END},
     "Parse error reading PGN:Got bad move: O-O\n"},
    {"castling with the right",
     "[FEN \"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\"]\n1. O-O O-O-O 1-0",
     {{{"e1g1", "e8c8"}, WHITE, {{"FEN", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"}}}},
     {PGN_READY, PGN_END},
     ""},
    {"promotion and en passant",
     "[FEN \"4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1\"]\n1. exd6 Kd7 2. b8=N+ Kxd6 3. Nc6 1-0",
     {{{"e5d6", "e8d7", "b7b8n", "d7d6", "b8c6"}, WHITE, {{"FEN", "4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1"}}}},
     {PGN_READY, PGN_END},
     ""},
    {"a numeric glyph is handed to the move reader",
     "1. e4 $1 e5 1-0",
     {{{"e2e4"}, NO_RESULT, {}}},
     {PGN_RESYNC, PGN_END},
     nullptr},
    {"a FEN tag with a bad letter",
     "[FEN \"rnbqkXnr/8/8/8/8/8/8/4K3 w - - 0 1\"]\n1. e4 1-0\n",
     {{{}, NO_RESULT, {{"FEN", "rnbqkXnr/8/8/8/8/8/8/4K3 w - - 0 1"}}}},
     {PGN_RESYNC, PGN_END},
     "Parse error reading PGN:Failure in to_kind\n"},
    {"a FEN tag without kings",
     "[FEN \"8/8/8/8/8/8/4P3/8 w - - 0 1\"]\n1. e4 1-0\n",
     {{{}, NO_RESULT, {{"FEN", "8/8/8/8/8/8/4P3/8 w - - 0 1"}}}},
     {PGN_RESYNC, PGN_END},
     "Parse error reading PGN:Bad FEN tag: 8/8/8/8/8/8/4P3/8 w - - 0 1\n"},
    {"resynchronisation skips to the next tag",
     "1. e4 Kd5 e5 1-0 junk 2. d4\n[Event \"B\"]\n1. c4 0-1",
     {{{"e2e4"}, NO_RESULT, {}}, {{"c2c4"}, BLACK, {{"Event", "B"}}}},
     {PGN_RESYNC, PGN_READY, PGN_END},
     nullptr},
    {"a damaged last game",
     "[Event \"A\"]\n1. e4 1-0\n[Event \"B\"]\n1. e4 e5 2. Ke3 1-0",
     {{{"e2e4"}, WHITE, {{"Event", "A"}}}, {{"e2e4", "e7e5"}, NO_RESULT, {{"Event", "B"}}}},
     {PGN_READY, PGN_RESYNC, PGN_END},
     nullptr},
    {"empty file", "", {}, {PGN_END}, ""},
    {"only white space and a comment", " \n\t\r\v\f{nothing here}\n", {}, {PGN_END}, ""},
    // cut off inside every element
    {"end inside a tag name", "[Eve", {{{}, NO_RESULT, {}}}, {PGN_FAILED, PGN_END}, ""},
    {"end inside a quoted value",
     "[Event \"A\"]\n[Site \"Spr",
     {{{}, NO_RESULT, {{"Event", "A"}}}},
     {PGN_FAILED, PGN_END},
     ""},
    {"end inside a tag after the quotes", "[Event \"A\" ", {{{}, NO_RESULT, {}}}, {PGN_FAILED, PGN_END}, ""},
    {"end right after the tags", "[Event \"A\"]\n\n", {{{}, NO_RESULT, {{"Event", "A"}}}}, {PGN_FAILED, PGN_END}, ""},
    {"end inside a comment after the tags",
     "[Event \"A\"]\n{never closed",
     {{{}, NO_RESULT, {{"Event", "A"}}}},
     {PGN_FAILED, PGN_END},
     ""},
    {"end inside a movetext comment", "1. e4 {never closed e5", {{{"e2e4"}, NO_RESULT, {}}}, {PGN_READY, PGN_END}, ""},
    {"end inside a variation", "1. e4 (1. d4 (1... d5", {{{"e2e4"}, NO_RESULT, {}}}, {PGN_READY, PGN_END}, ""},
    {"end inside a move number", "1. e4 2", {{{"e2e4"}, NO_RESULT, {}}}, {PGN_READY, PGN_END}, ""},
    {"end inside a result",
     "1. e4 1/2-1",
     {{{"e2e4"}, NO_RESULT, {}}},
     {PGN_RESYNC, PGN_END},
     "Parse error reading PGN:Bad result string: 1/2-1\n"},
};

TEST(Pgn, ReaderFollowsTheRulesOfTheFormat) {
    ensure_tables();
    for (const Pgn_Case& c : pgn_cases) {
        SCOPED_TRACE(c.what);
        Read_All r = read_text(c.text);
        EXPECT_EQ(r.states, c.states);
        if (c.err) {
            EXPECT_EQ(r.err, c.err);
        }
        // The loop below indexes r.games by the expected count, so a mismatch has to stop here.
        // ASSERT leaves the whole test, so the cases after it in the table are not run.
        ASSERT_EQ(r.games.size(), c.games.size());
        for (size_t i = 0; i < c.games.size(); i++) {
            // Comparing text keeps the table readable and checks squares and promotion, not the
            // other fields of a Move.
            std::vector<std::string> moves;
            for (const Move& m : r.games[i].moves) moves.push_back(coord_text(m));
            EXPECT_EQ(moves, c.games[i].moves) << "game " << i;
            EXPECT_EQ(r.games[i].result, c.games[i].result) << "game " << i;
            EXPECT_EQ(r.games[i].tags, c.games[i].tags) << "game " << i;
        }
    }
}

// Where the case table leaves the text open, the report must still be the reader's own line
// following the move reader's diagnostics.
TEST(Pgn, ParseErrorFollowsTheMoveReadersReport) {
    ensure_tables();
    Read_All r = read_text("1. e4 e5 2. Qxe5 1-0\n");
    // The position after 1. e4 e5, where Qxe5 is refused because the queen on d1 is shut in by its
    // own pieces and has no way to e5. The en passant square e6 and move number 2 matter, since
    // the board is printed into the expected report.
    Board after = board_from("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
    // from_san prints its line and the board first and then throws; the reader catches the message
    // and adds its own line, so the order is fixed.
    EXPECT_EQ(r.err, "Error parsing a SAN string: Qxe5\n" + after.to_string() + "\n" +
                         "Parse error reading PGN:from_san: failed parsing Qxe5\n");
    ASSERT_EQ(r.games.size(), 1u);
    EXPECT_EQ(r.games[0].moves.size(), 2u);
}

TEST(Pgn, ReplayFromAFenTagKeepsItsCounters) {
    ensure_tables();
    Read_All r = read_text("[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 3 40\"]\n1. e4 Kd7 2. Kd2 1-0");
    ASSERT_EQ(r.games.size(), 1u);
    // The counters start at 3 and 40. The pawn move e4 resets the first to 0, Kd7 makes it 1 and
    // the move number 41, and Kd2 makes it 2. The en passant field is empty again because king
    // moves followed the double step.
    EXPECT_EQ(r.last_board.to_fen(), "8/3k4/8/8/4P3/8/3K4/8 b - - 2 41");
}

TEST(Pgn, MissingFileIsReportedAndReadsAsTheEnd) {
    ensure_tables();
    Read_All r = read_all("/nonexistent/garnock/none.pgn");
    EXPECT_EQ(r.err, "Cannot open PGN file: /nonexistent/garnock/none.pgn\n");
    EXPECT_TRUE(r.games.empty());
    EXPECT_EQ(r.states, std::vector<int>{PGN_END});

    // read_all records the state only after a read, so the PGN_FAILED that open itself leaves
    // needs a reader of its own to be seen.
    PGN_Reader reader;
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    reader.open("/nonexistent/garnock/none.pgn");
    std::cerr.rdbuf(old);
    EXPECT_EQ(reader.state, PGN_FAILED);

    // Reading without any open must behave like reading at the end.
    PGN_Reader never_opened;
    PGN_Game g = never_opened.read_game();
    EXPECT_EQ(never_opened.state, PGN_END);
    EXPECT_TRUE(g.moves.empty());
}

// A match saved by xboard (Fairy-Max against Phalanx): every game reads without a report,
// has as many moves as the file shows, and its replay ends in the mate the adjudication names.
TEST(Pgn, XboardMatchReadsWhole) {
    ensure_tables();
    // GARNOCK_TEST_DATA must expand to a quoted string, because it is joined to the file name as
    // adjacent literals.
    Read_All r = read_all(GARNOCK_TEST_DATA "/xboard_match.pgn");
    EXPECT_EQ(r.err, "");
    // Half-moves per game. White moves first, so an odd count such as 53 means White made the last
    // move and an even one such as 92 means Black did.
    const size_t plies[] = {92, 53, 56, 79, 60, 41};
    ASSERT_EQ(r.games.size(), std::size(plies));
    for (size_t i = 0; i < r.games.size(); i++) {
        const PGN_Game& g = r.games[i];
        SCOPED_TRACE("game " + std::to_string(i + 1));
        EXPECT_EQ(g.moves.size(), plies[i]);
        // Checked first because at() throws when the tag is missing.
        ASSERT_TRUE(g.tags.count("Result"));
        const std::string result = g.tags.at("Result");
        // The table above shows results read from movetext without a Result tag, so this compares
        // two separate places in the file. Any tag other than the two wins is taken as a draw.
        EXPECT_EQ(g.result, result == "1-0" ? WHITE : result == "0-1" ? BLACK : NULL_COLOR);

        // The replay uses a fresh board rather than the reader's, so the moves are checked on
        // their own.
        Board b = Board::start_position();
        for (const Move& m : g.moves) {
            Move_Vector list;
            b.gen_all(list);
            bool generated = false;
            // gen_all also lists moves that leave the king attacked, so being in the list is not
            // enough, and apply must accept the move as well.
            for (int j = 0; j < list.count; j++) generated |= list.moves[j] == m;
            ASSERT_TRUE(generated) << b.to_fen();
            ASSERT_TRUE(b.apply(m)) << b.to_fen();
        }
        // Check together with no legal move is mate; without this line a stalemate would pass the
        // next one.
        EXPECT_TRUE(b.in_check(b.to_move)) << b.to_fen();
        EXPECT_EQ(b.count_legal_moves(), 0) << b.to_fen();
        // The side to move is the mated one, so it must be the loser.
        EXPECT_EQ(b.to_move, g.result == WHITE ? BLACK : WHITE);
    }
}

TEST(Pgn, DamagedGameInTheMiddleIsReportedAndTheNextIsRead) {
    ensure_tables();
    Read_All r = read_all(GARNOCK_TEST_DATA "/damaged.pgn");
    ASSERT_EQ(r.games.size(), 3u);
    EXPECT_EQ(r.states, (std::vector<int>{PGN_READY, PGN_RESYNC, PGN_READY, PGN_END}));
    const std::string report = "Parse error reading PGN:from_san: failed parsing Ke3\n";
    // Without this guard a shorter text would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(r.err.size(), report.size());
    EXPECT_EQ(r.err.substr(r.err.size() - report.size()), report);
    // rfind from position 0 can only match at the start. With the ending checked above, the board
    // printed in between is left open.
    EXPECT_EQ(r.err.rfind("Error parsing a SAN string: Ke3\n", 0), 0u);

    EXPECT_EQ(r.games[0].tags.at("Event"), "First");
    EXPECT_EQ(r.games[0].moves.size(), 7u);
    EXPECT_EQ(r.games[0].result, WHITE);
    EXPECT_EQ(r.games[1].tags.at("Event"), "Damaged");
    // The four moves before Ke3 survive, but the game has no result because reading stopped before
    // one was reached.
    EXPECT_EQ(r.games[1].moves.size(), 4u);
    EXPECT_FALSE(r.games[1].has_result());
    EXPECT_EQ(r.games[2].tags.at("Event"), "Third");
    EXPECT_EQ(r.games[2].moves.size(), 4u);
    EXPECT_EQ(r.games[2].result, BLACK);
    // last_board belongs to the third game, the last read that gave one; there White is mated, in
    // line with the win for Black.
    EXPECT_EQ(r.last_board.count_legal_moves(), 0);
    EXPECT_TRUE(r.last_board.in_check(WHITE));
}

}  // namespace
