// The opening book reader: the position key, the move encoding, the lookup in a real book
// made by polyglot, damaged files, and the weighted choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "common/positions.h"

#include "book_files.h"

namespace {

using book_test::Scratch_Dir;
using book_test::write_book;

// The test positions of the book format's documentation, with the keys given there.
TEST(BookKey, EqualsThePublishedKeyOfEveryTestPosition) {
    struct Case {
        const char* fen;
        hash_t key;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
        {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
        {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
    };
    for (const Case& c : cases) EXPECT_EQ(polyglot_key(board_from(c.fen)), c.key) << c.fen;
}

// The same positions reached by playing the moves: the board's own en-passant square and
// castling rights, not the FEN's, must give the key.
TEST(BookKey, FollowsTheMovesPlayed) {
    struct Case {
        std::vector<const char*> moves;
        hash_t key;
    };
    const Case cases[] = {
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ULL},
    };
    for (const Case& c : cases) {
        Board b = board_from(START_FEN);
        for (const char* text : c.moves) ASSERT_TRUE(b.apply(b.from_calg(text))) << text;
        EXPECT_EQ(polyglot_key(b), c.key) << c.moves.size() << " moves";
    }
}

// The en-passant file counts only when a pawn of the side to move can take there, whichever
// side moves and on whichever edge of the board.
TEST(BookKey, CountsTheEnPassantFileOnlyWhenAPawnCanTake) {
    struct Case {
        const char* with_square;
        const char* without;
        bool differs;
    };
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/2Pp4/8/8/8/4K3 w - d6 0 1", "4k3/8/8/2Pp4/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/3p3P/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3p3P/8/8/8/4K3 w - - 0 1", false},
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", "4k3/8/8/pP6/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1", "4k3/8/8/6Pp/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/P6p/8/8/8/4K3 w - h6 0 1", "4k3/8/8/P6p/8/8/8/4K3 w - - 0 1", false},
        {"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", "4k3/8/8/8/Pp6/8/8/4K3 b - - 0 1", true},
        {"4k3/8/8/8/P6p/8/8/4K3 b - a3 0 1", "4k3/8/8/8/P6p/8/8/4K3 b - - 0 1", false},
        // a White pawn beside the square does not count when Black is to move
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", true},
        {"4k3/8/8/8/2P1P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/2P1P3/8/8/4K3 b - - 0 1", false},
    };
    for (const Case& c : cases) {
        bool differs = polyglot_key(board_from(c.with_square)) != polyglot_key(board_from(c.without));
        EXPECT_EQ(differs, c.differs) << c.with_square;
    }
}

uint16_t raw_move(const char* from, const char* to, int promotion = 0) {
    auto square = [](const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); };
    return uint16_t(square(to) | square(from) << 6 | promotion << 12);
}

// Castling is stored as king-takes-rook; promotions carry their own code; anything that is
// not a legal move of the position decodes to nothing.
TEST(BookMove, DecodesToTheLegalMoveOrToNothing) {
    const char* castles = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const char* castles_black = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
    const char* promotes = "1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1";
    struct Case {
        const char* fen;
        uint16_t raw;
        const char* expected;  // coordinate text, "" for no move
    };
    const Case cases[] = {
        {START_FEN, raw_move("e2", "e4"), "e2e4"},
        {START_FEN, raw_move("g1", "f3"), "g1f3"},
        {START_FEN, raw_move("e2", "e5"), ""},
        {START_FEN, 0, ""},                     // a1a1, the empty move
        {START_FEN, raw_move("e7", "e5"), ""},  // the other side's move
        {castles, raw_move("e1", "h1"), "e1g1"},
        {castles, raw_move("e1", "a1"), "e1c1"},
        {castles, raw_move("e1", "g1"), "e1g1"},
        {castles_black, raw_move("e8", "h8"), "e8g8"},
        {castles_black, raw_move("e8", "a8"), "e8c8"},
        {castles_black, raw_move("e1", "h1"), ""},
        // no right to castle kingside: the rook on h1 is the king's own piece
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Qkq - 0 1", raw_move("e1", "h1"), ""},
        // the king passes over an attacked square
        {"r3k2r/ppppp1pp/8/8/8/8/PPPPP2P/R3K2R w KQkq - 0 1", raw_move("e1", "h1"), "e1g1"},
        {"r3k2r/ppppp1pp/8/8/8/7b/PPPPP2P/R3K2R w KQkq - 0 1", raw_move("e1", "h1"), ""},
        // a rook, not a king, on e1 takes nothing on h1
        {"4k3/8/8/8/8/8/8/K3R2r w - - 0 1", raw_move("e1", "h1"), "e1h1"},
        {promotes, raw_move("c7", "c8", 1), "c7c8n"},
        {promotes, raw_move("c7", "c8", 2), "c7c8b"},
        {promotes, raw_move("c7", "c8", 3), "c7c8r"},
        {promotes, raw_move("c7", "c8", 4), "c7c8q"},
        {promotes, raw_move("c7", "b8", 4), "c7b8q"},
        {promotes, raw_move("c7", "c8", 0), ""},  // a pawn cannot stop on the last rank
        {promotes, raw_move("c7", "c8", 5), ""},  // no such promotion code
        {promotes, uint16_t(raw_move("c7", "c8", 4) | 0x8000), ""},
        {START_FEN, raw_move("e2", "e4", 4), ""},  // a promotion code on a plain move
    };
    for (const Case& c : cases) {
        Board b = board_from(c.fen);
        Move m = decode_book_move(b, c.raw);
        std::string text = m == NULL_MOVE ? "" : b.to_calg(m);
        EXPECT_EQ(text, c.expected) << c.fen << " raw " << c.raw;
        if (m != NULL_MOVE) {
            Board copy = b;
            EXPECT_TRUE(copy.apply(m)) << text;
        }
    }
}

TEST(BookPly, CountsFromTheMoveNumberAndTheSideToMove) {
    EXPECT_EQ(game_ply(board_from(START_FEN)), 0);
    EXPECT_EQ(game_ply(board_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")), 1);
    EXPECT_EQ(game_ply(board_from("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2")), 2);
    EXPECT_EQ(game_ply(board_from("4k3/8/8/8/8/8/8/4K3 b - - 0 30")), 59);
}

// A line of `polyglot dump-book`: "3: 1. e4{33%} c5 2. c3{100%} ..." The moves of the dumped
// colour carry their share of the position's weights; the other side's moves do not.
struct Dumped_Move {
    std::string san;
    int percent;  // -1 for the other side's moves
};

std::vector<std::vector<Dumped_Move>> read_dump(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<Dumped_Move>> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word.back() != ':') continue;  // the heading
        std::vector<Dumped_Move> moves;
        while (words >> word) {
            if (word.back() == '.') continue;  // a move number
            Dumped_Move m{word, -1};
            size_t brace = word.find('{');
            if (brace != std::string::npos) {
                m.san = word.substr(0, brace);
                m.percent = std::stoi(word.substr(brace + 1));
            }
            moves.push_back(m);
        }
        lines.push_back(moves);
    }
    return lines;
}

int share(const std::vector<Book_Move>& moves, const Move& m) {
    uint64_t total = 0, mine = 0;
    for (const Book_Move& bm : moves) {
        total += bm.weight;
        if (bm.move == m) mine = bm.weight;
    }
    return mine == 0 ? -1 : int((mine * 200 + total) / (2 * total));
}

// The book made by polyglot from the repository's PGN fixture: every line that
// `polyglot dump-book` shows for either colour is found, each book move with the share
// polyglot gives it, and together the lines reach every entry of the file.
TEST(BookFile, FindsEveryMoveThatPolyglotDumps) {
    ensure_tables();
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(GARNOCK_TEST_DATA "/small_book.bin", error)) << error;
    EXPECT_EQ(book.size(), 47u);

    std::set<std::pair<hash_t, std::string>> reached;
    int lines = 0;
    for (const char* colour : {"white", "black"}) {
        std::string dump = std::string(GARNOCK_TEST_DATA "/small_book_") + colour + ".txt";
        for (const auto& line : read_dump(dump)) {
            lines++;
            Board b = board_from(START_FEN);
            for (const Dumped_Move& d : line) {
                Move m = b.from_san(d.san);
                if (d.percent >= 0) {
                    std::vector<Book_Move> moves = book.moves(b);
                    EXPECT_EQ(share(moves, m), d.percent) << colour << " " << d.san << " in " << b.to_fen();
                    reached.insert({polyglot_key(b), b.to_calg(m)});
                }
                ASSERT_TRUE(b.apply(m)) << d.san;
            }
        }
    }
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(reached.size(), book.size());
}

TEST(BookFile, ListsTheStartPositionsMovesHeaviestFirst) {
    ensure_tables();
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(GARNOCK_TEST_DATA "/small_book.bin", error)) << error;
    Board b = board_from(START_FEN);
    EXPECT_EQ(describe_book_moves(b, book.moves(b)), " d4 67%\n e4 33%\n\n");
    Board after = board_from("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
    EXPECT_EQ(describe_book_moves(after, book.moves(after)), " e6 100%\n\n");
    Board elsewhere = board_from("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(book.moves(elsewhere).empty());
    // A Chess960 game has no book, even from the standard start: the book's games and its
    // castles are standard chess.
    Board chess960 = board_960(START_FEN);
    EXPECT_TRUE(book.moves(chess960).empty());
    EXPECT_EQ(book.choose(chess960), NULL_MOVE);
    EXPECT_NE(book.choose(b), NULL_MOVE);
    EXPECT_EQ(describe_book_moves(elsewhere, book.moves(elsewhere)), " no book moves\n\n");
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Files that are not whole, ordered books are refused at load time with a reason, and the
// book stays empty, even when it held a good book before.
TEST(BookFile, RefusesFilesThatAreNotBooks) {
    ensure_tables();
    Scratch_Dir dir;
    std::string good = read_bytes(GARNOCK_TEST_DATA "/small_book.bin");
    ASSERT_EQ(good.size(), 47u * 16);
    std::string swapped = good.substr(good.size() - 16) + good.substr(16, good.size() - 32) + good.substr(0, 16);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"truncated.bin", good.substr(0, good.size() - 5), "not a whole number of 16-byte entries"},
        {"one-byte-more.bin", good + "x", "not a whole number of 16-byte entries"},
        {"empty.bin", "", "the file is empty"},
        {"unsorted.bin", swapped, "entry 2 is out of key order"},
        {"text.bin", std::string(64, 'z') + std::string(16, 'a'), "entry 5 is out of key order"},
    };
    for (const Case& c : cases) {
        std::string path = dir.path + "/" + c.name;
        write_bytes(path, c.bytes);
        Opening_Book book;
        std::string error;
        ASSERT_TRUE(book.load(GARNOCK_TEST_DATA "/small_book.bin", error)) << error;
        EXPECT_FALSE(book.load(path, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(book.loaded()) << c.name;
        EXPECT_TRUE(book.moves(board_from(START_FEN)).empty()) << c.name;
        EXPECT_EQ(book.choose(board_from(START_FEN)), NULL_MOVE) << c.name;
    }
    const std::pair<std::string, const char*> elsewhere[] = {
        {dir.path + "/missing.bin", "cannot open the file"},
        {dir.path, "it is a directory, not a file"},
        {"/dev/null", "it is not a regular file"},
    };
    for (const auto& [path, reason] : elsewhere) {
        Opening_Book book;
        std::string error;
        EXPECT_FALSE(book.load(path, error)) << path;
        EXPECT_EQ(error, reason) << path;
        EXPECT_FALSE(book.loaded()) << path;
    }
}

// Entries whose move is not legal in their position are skipped: the good ones of the same
// position stay, and a position with only bad ones has no book move at all.
TEST(BookFile, SkipsEntriesWhoseMoveIsNotLegal) {
    ensure_tables();
    Scratch_Dir dir;
    Board start = board_from(START_FEN);
    Board after_e4 = board_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    std::string path = dir.path + "/illegal.bin";
    write_book(path, {
                         {polyglot_key(start), raw_move("e2", "e5"), 50, 0},
                         {polyglot_key(start), raw_move("d2", "d4"), 3, 0},
                         {polyglot_key(start), raw_move("e7", "e5"), 50, 0},
                         {polyglot_key(start), 0, 50, 0},
                         {polyglot_key(after_e4), raw_move("e2", "e4"), 10, 0},
                         {polyglot_key(after_e4), raw_move("c7", "c8", 4), 10, 0},
                     });
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(path, error)) << error;
    EXPECT_EQ(describe_book_moves(start, book.moves(start)), " d4 100%\n\n");
    for (int i = 0; i < 20; i++) EXPECT_EQ(start.to_calg(book.choose(start)), "d2d4");
    EXPECT_TRUE(book.moves(after_e4).empty());
    EXPECT_EQ(book.choose(after_e4), NULL_MOVE);
}

// Weights decide: a move of weight zero is never played, repeated entries of one move add
// up, and the shares of the choice follow the weights.
TEST(BookChoice, FollowsTheWeights) {
    ensure_tables();
    Scratch_Dir dir;
    Board start = board_from(START_FEN);
    hash_t key = polyglot_key(start);
    std::string path = dir.path + "/weights.bin";
    write_book(path, {
                         {key, raw_move("e2", "e4"), 1, 0},
                         {key, raw_move("d2", "d4"), 1, 0},
                         {key, raw_move("c2", "c4"), 0, 0},
                         {key, raw_move("e2", "e4"), 2, 0},
                     });
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(path, error)) << error;
    EXPECT_EQ(describe_book_moves(start, book.moves(start)), " e4 75%\n d4 25%\n\n");

    book.seed(11);
    std::map<std::string, int> played;
    for (int i = 0; i < 4000; i++) played[start.to_calg(book.choose(start))]++;
    EXPECT_EQ(played.size(), 2u);
    EXPECT_EQ(played.count("c2c4"), 0u);
    EXPECT_GT(played["e2e4"], 2 * played["d2d4"]);
    EXPECT_GT(played["d2d4"], 600);
}

TEST(BookChoice, SameSeedSameMoves) {
    ensure_tables();
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(GARNOCK_TEST_DATA "/small_book.bin", error)) << error;
    Board start = board_from(START_FEN);
    auto sequence = [&](uint64_t seed) {
        book.seed(seed);
        std::string moves;
        for (int i = 0; i < 40; i++) moves += start.to_calg(book.choose(start)) + " ";
        return moves;
    };
    std::string first = sequence(5);
    EXPECT_EQ(sequence(5), first);
    EXPECT_NE(first.find("d2d4"), std::string::npos);
    EXPECT_NE(first.find("e2e4"), std::string::npos);
    EXPECT_NE(sequence(6), first);
}

// Book play ends at the ply limit, and when the book is switched off or cleared; the
// listing of the moves does not depend on the limit.
TEST(BookChoice, StopsAtThePlyLimitAndWhenOff) {
    ensure_tables();
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(GARNOCK_TEST_DATA "/small_book.bin", error)) << error;
    Board start = board_from(START_FEN);
    Board after_d4 = board_from("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
    struct Case {
        int plies;
        bool enabled;
        bool at_start, after_first;
    };
    const Case cases[] = {
        {30, true, true, true},  {2, true, true, true},     {1, true, true, false},
        {0, true, false, false}, {30, false, false, false},
    };
    for (const Case& c : cases) {
        book.max_plies = c.plies;
        book.enabled = c.enabled;
        EXPECT_EQ(book.choose(start) != NULL_MOVE, c.at_start) << c.plies << c.enabled;
        EXPECT_EQ(book.choose(after_d4) != NULL_MOVE, c.after_first) << c.plies << c.enabled;
        EXPECT_EQ(book.moves(after_d4).size(), 1u);
    }
    book.enabled = true;
    book.max_plies = 30;
    book.clear();
    EXPECT_FALSE(book.loaded());
    EXPECT_EQ(book.choose(start), NULL_MOVE);
}

}  // namespace

namespace {

// A test whose real client is missing skips and says what to install; under CI, whose set-up
// installs every client, it fails, so that a missing install step cannot pass as green.
#define REQUIRE_CLIENT(present, what, package)                                               \
    do {                                                                                     \
        if (!(present)) {                                                                    \
            if (const char* ci = std::getenv("CI"); ci && *ci)                               \
                FAIL() << what << " is not installed; CI must install " << package;          \
            GTEST_SKIP() << what << " is not installed (apt-get install " << package << ")"; \
        }                                                                                    \
    } while (0)

// The committed fixtures are what Debian's polyglot makes of the committed PGN file; a
// fresh machine without polyglot relies on them as they are.
TEST(BookFile, FixturesAreWhatPolyglotMakes) {
    const std::string polyglot = "/usr/games/polyglot";
    REQUIRE_CLIENT(access(polyglot.c_str(), X_OK) == 0, "polyglot", "polyglot");
    Scratch_Dir dir;
    std::string cd = "cd '" + dir.path + "' && " + polyglot;
    std::string make = cd + " make-book -pgn '" GARNOCK_TEST_DATA "/xboard_match.pgn'" +
                       " -bin small_book.bin -min-game 1 -max-ply 16 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    EXPECT_EQ(read_bytes(dir.path + "/small_book.bin"), read_bytes(GARNOCK_TEST_DATA "/small_book.bin"));
    for (std::string colour : {"white", "black"}) {
        std::string dump = cd + " dump-book -bin small_book.bin -color " + colour + " -out small_book_" + colour +
                           ".txt >/dev/null 2>&1";
        ASSERT_EQ(std::system(dump.c_str()), 0);
        EXPECT_EQ(read_bytes(dir.path + "/small_book_" + colour + ".txt"),
                  read_bytes(GARNOCK_TEST_DATA "/small_book_" + colour + ".txt"))
            << colour;
    }
}

// A large real book: from the start position, every entry met along the book's own moves
// for the first plies is a legal move of its position. A key that differed from the book's
// would find nothing; a key that collided would find other positions' moves.
TEST(BookFile, EveryEntryOfTheOpeningsOfARealBookIsLegal) {
    const std::string path = "/usr/share/games/gnuchess/book.bin";
    REQUIRE_CLIENT(access(path.c_str(), R_OK) == 0, "gnuchess's book", "gnuchess-book");
    ensure_tables();
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(path, error)) << error;
    std::vector<Board> level = {board_from(START_FEN)};
    std::set<hash_t> seen;
    int positions = 0, entries = 0;
    for (int ply = 0; ply < 4; ply++) {
        std::vector<Board> next;
        for (const Board& b : level) {
            hash_t key = polyglot_key(b);
            if (!seen.insert(key).second) continue;
            positions++;
            for (const Book_Entry& e : book.entries(key)) {
                entries++;
                Move m = decode_book_move(b, e.move);
                ASSERT_NE(m, NULL_MOVE) << b.to_fen() << " entry move " << e.move;
                Board child = b;
                ASSERT_TRUE(child.apply(m));
                next.push_back(child);
            }
        }
        level = next;
    }
    EXPECT_GT(positions, 100);
    EXPECT_GT(entries, positions);
}

}  // namespace
