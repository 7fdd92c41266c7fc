// The SAN writer and reader against positions chosen to show each rule.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "common/positions.h"
#include "notation/notation.h"

namespace {

Coord sq(const char* name) { return Coord((name[0] - 'a') + 8 * (name[1] - '1')); }

// The generated move from one square to another (with the given promotion letter, or none).
Move generated(const Board& b, const char* from, const char* to, char promote = 0) {
    Move_Vector list;
    b.gen_all(list);
    for (int i = 0; i < list.count; i++) {
        const Move& m = list.moves[i];
        if (m.from == sq(from) && m.to == sq(to) && (promote ? m.promote == to_kind(promote) : m.promote == NULL_KIND))
            return m;
    }
    ADD_FAILURE() << "no generated move " << from << to << promote << " in " << b.to_fen();
    return NULL_MOVE;
}

// Runs f with standard error collected into the returned text.
template <typename F>
std::string collect_stderr(F f) {
    std::ostringstream text;
    std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
    try {
        f();
    } catch (...) {
        std::cerr.rdbuf(old);
        throw;
    }
    std::cerr.rdbuf(old);
    return text.str();
}

struct Write_Case {
    const char* fen;
    const char* from;
    const char* to;
    char promote;
    const char* san;
};

const Write_Case write_cases[] = {
    {START_FEN, "g1", "f3", 0, "Nf3"},
    {START_FEN, "e2", "e4", 0, "e4"},
    // knights on b1 and f3 both reach d2: neither shares a line, so the file tells them apart
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", "d2", 0, "Nbd2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3", "d2", 0, "Nfd2"},
    // rooks on one file: the rank tells them apart
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", 0, "R1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5", "a3", 0, "R5a3"},
    // rooks on one rank
    {"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "a1", "c1", 0, "Rac1"},
    // marks accumulate in generation order: a rival off both lines seen first sets the file
    // mark, so a later rival on the same file adds the rank too...
    {"4k3/8/2N5/8/8/1N6/2N5/4K3 w - - 0 1", "c2", "d4", 0, "Nc2d4"},
    // ...while a rival on the same file seen first leaves nothing for the later one to add
    {"4k3/8/2N1N3/8/8/8/2N5/4K3 w - - 0 1", "c2", "d4", 0, "N2d4"},
    // a pinned rival still counts
    {"4k3/8/8/8/8/8/6N1/r2NK3 w - - 0 1", "g2", "e3", 0, "Nge3"},
    // the other promotions of the same pawn are rivals, so promotions carry file and rank
    {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7", "e8", 'q', "e7e8=Q"},
    {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7", "e8", 'n', "e7e8=N"},
    {"8/4P3/8/7k/8/8/8/4K3 w - - 0 1", "e7", "e8", 'q', "e7e8=Q+"},
    {"8/4P3/8/7k/8/8/8/4K3 w - - 0 1", "e7", "e8", 'b', "e7e8=B+"},
    {"8/4P3/8/7k/8/8/8/4K3 w - - 0 1", "e7", "e8", 'n', "e7e8=N"},
    {"3r4/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7", "d8", 'n', "e7xd8=N"},
    {"3r4/1k2P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "d8", 'n', "e7xd8=N+"},
    // a pawn capture names its file; en passant is a capture too
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 0, "exd5"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0, "exd6"},
    {"4k3/8/8/8/3Pp3/8/4K3/8 b - d3 0 1", "e4", "d3", 0, "exd3+"},
    {"4k3/8/8/3n4/8/8/8/3QK3 w - - 0 1", "d1", "d5", 0, "Qxd5"},
    // castling is written bare, even when it checks or cannot be played
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", 0, "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "c1", 0, "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "g8", 0, "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", 0, "O-O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", 0, "O-O"},
    {"4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "e1", "g1", 0, "O-O"},
    // a move that leaves its own king attacked is marked, after any promotion
    {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2", "c3", 0, "Nc3 <illegal>"},
    {"8/K3P3/8/8/8/8/8/r3k3 w - - 0 1", "e7", "e8", 'q', "e7e8=Q <illegal>"},
    {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1", "e2", 0, "Kxe2"},
    {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1", "f1", 0, "Kf1"},
    {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1", "d1", 0, "Kd1 <illegal>"},
    // check and mate
    {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1", "a8", 0, "Ra8#"},
    {"6k1/5p1p/8/8/8/8/8/R3K3 w - - 0 1", "a1", "a8", 0, "Ra8+"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", "a7", 0, "Ra7"},
};

TEST(San, WriterFollowsTheRulesOfThisEngine) {
    ensure_tables();
    for (const Write_Case& c : write_cases) {
        Board b = board_from(c.fen);
        Move m = generated(b, c.from, c.to, c.promote);
        EXPECT_EQ(b.to_san(m), c.san) << c.fen << " " << c.from << c.to << c.promote;
    }
}

TEST(San, WriterNamesMovesThatAreNoMoves) {
    Board b = start_board();
    EXPECT_EQ(b.to_san(NULL_MOVE), "<null>");
    // a1-a1 without promotion is the null move, whatever its other fields say
    EXPECT_EQ(b.to_san(make_move(0, 0, WHITE, KNIGHT)), "<null>");
    EXPECT_EQ(b.to_san(make_move(12, 28, WHITE, NULL_KIND)), "<san?>");
}

struct Read_Case {
    const char* fen;
    const char* text;
    const char* from;  // nullptr: the text must be refused
    const char* to;
    Kind promote;
};

const char* const PROMO = "8/4P3/8/7k/8/8/8/4K3 w - - 0 1";
const char* const CASTLES_NO_RIGHTS_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1";

const Read_Case read_cases[] = {
    {START_FEN, "e4", "e2", "e4", NULL_KIND},
    {START_FEN, "Pe4", "e2", "e4", NULL_KIND},
    {START_FEN, "e2e4", "e2", "e4", NULL_KIND},
    {START_FEN, "e3", "e2", "e3", NULL_KIND},
    {START_FEN, "Nf3", "g1", "f3", NULL_KIND},
    {START_FEN, "Ngf3", "g1", "f3", NULL_KIND},
    {START_FEN, "Ng1f3", "g1", "f3", NULL_KIND},
    {START_FEN, "Nf3+!?", "g1", "f3", NULL_KIND},
    {START_FEN, "Nc3", "b1", "c3", NULL_KIND},
    {START_FEN, "Nxf3", nullptr, nullptr, NULL_KIND},
    {START_FEN, "0-0", nullptr, nullptr, NULL_KIND},
    {START_FEN, "e5", nullptr, nullptr, NULL_KIND},
    {START_FEN, "Nd2", nullptr, nullptr, NULL_KIND},
    {START_FEN, "Ng1", nullptr, nullptr, NULL_KIND},
    {START_FEN, "Nbf3", nullptr, nullptr, NULL_KIND},
    // castling is read for the side to move, rights or not
    {CASTLES_NO_RIGHTS_BLACK, "O-O", "e8", "g8", NULL_KIND},
    {CASTLES_NO_RIGHTS_BLACK, "O-O-O", "e8", "c8", NULL_KIND},
    {CASTLES_NO_RIGHTS_BLACK, "O-O+", "e8", "g8", NULL_KIND},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1", "g1", NULL_KIND},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1", "c1", NULL_KIND},
    // ...but the king and rook must stand on their squares with nothing between them
    {"r3k2r/8/8/8/8/8/8/R4K1R w - - 0 1", "O-O", nullptr, nullptr, NULL_KIND},
    {"r3k2r/8/8/8/8/8/8/R3K3 w - - 0 1", "O-O", nullptr, nullptr, NULL_KIND},
    {"r3k2r/8/8/8/8/8/8/RN2K2R w - - 0 1", "O-O-O", nullptr, nullptr, NULL_KIND},
    {START_FEN, "O-O", nullptr, nullptr, NULL_KIND},
    // a missing to-rank is the from-rank
    {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "R1a", "d1", "a1", NULL_KIND},
    {"3rk3/8/8/8/8/8/8/4K3 b - - 0 1", "R8a", "d8", "a8", NULL_KIND},
    {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "Ra", nullptr, nullptr, NULL_KIND},
    // promotions: the piece letter in either case, check marks ignored; no letter is a queen
    {PROMO, "e8=Q+", "e7", "e8", QUEEN},
    {PROMO, "e8=N", "e7", "e8", KNIGHT},
    {PROMO, "e8=r", "e7", "e8", ROOK},
    {PROMO, "e7e8=B", "e7", "e8", BISHOP},
    {PROMO, "e8", "e7", "e8", QUEEN},
    {PROMO, "e8+", "e7", "e8", QUEEN},
    {PROMO, "e8=K", nullptr, nullptr, NULL_KIND},
    {PROMO, "e8=P", nullptr, nullptr, NULL_KIND},
    {PROMO, "e8=", nullptr, nullptr, NULL_KIND},
    {PROMO, "Kd2=Q", nullptr, nullptr, NULL_KIND},
    {START_FEN, "e4=Q", nullptr, nullptr, NULL_KIND},
    {"3r4/4P3/8/8/8/8/8/k3K3 w - - 0 1", "exd8=N", "e7", "d8", KNIGHT},
    {"3r4/4P3/8/8/8/8/8/k3K3 w - - 0 1", "xd8=Q", "e7", "d8", QUEEN},
    // captures, en passant included; a capture mark on a quiet move is refused
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "exd5", "e4", "d5", NULL_KIND},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "ed5", "e4", "d5", NULL_KIND},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "exe5", nullptr, nullptr, NULL_KIND},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5", "d6", NULL_KIND},
    // the first legal candidate in generation order: the pinned knight on e2 is passed over
    {"4k3/4r3/8/8/N7/8/4N3/4K3 w - - 0 1", "Nc3", "a4", "c3", NULL_KIND},
    {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "Nc3", nullptr, nullptr, NULL_KIND},
    // texts that name no square
    {START_FEN, "", nullptr, nullptr, NULL_KIND},
    {START_FEN, "x", nullptr, nullptr, NULL_KIND},
    {START_FEN, "=", nullptr, nullptr, NULL_KIND},
    {START_FEN, "a", nullptr, nullptr, NULL_KIND},
    {START_FEN, "N", nullptr, nullptr, NULL_KIND},
    {START_FEN, "Qh9", nullptr, nullptr, NULL_KIND},
    {START_FEN, "e9", nullptr, nullptr, NULL_KIND},
    {START_FEN, "i4", nullptr, nullptr, NULL_KIND},
    {START_FEN, "+", nullptr, nullptr, NULL_KIND},
    {START_FEN, "exf", nullptr, nullptr, NULL_KIND},
};

TEST(San, ReaderFindsTheMoveOrRefusesTheText) {
    ensure_tables();
    for (const Read_Case& c : read_cases) {
        Board b = board_from(c.fen);
        std::string err;
        if (c.from) {
            Move m = NULL_MOVE;
            err = collect_stderr([&] { EXPECT_NO_THROW(m = b.from_san(c.text)) << c.text; });
            EXPECT_EQ(m.from, sq(c.from)) << c.text << " in " << c.fen;
            EXPECT_EQ(m.to, sq(c.to)) << c.text << " in " << c.fen;
            EXPECT_EQ(m.get_promote(), c.promote) << c.text << " in " << c.fen;
            EXPECT_EQ(err, "") << c.text;
            // what comes back can be played on the board as it stands
            Board after = b;
            EXPECT_TRUE(after.apply(m)) << c.text << " in " << c.fen;
        } else {
            std::string message;
            err = collect_stderr([&] {
                try {
                    b.from_san(c.text);
                    ADD_FAILURE() << "accepted " << c.text << " in " << c.fen;
                } catch (const std::string& s) {
                    message = s;
                }
            });
            EXPECT_EQ(message, std::string("from_san: failed parsing ") + c.text);
            EXPECT_EQ(err, "Error parsing a SAN string: " + std::string(c.text) + "\n" + b.to_string() + "\n");
        }
    }
}

TEST(San, ReadMovesKeepTheGeneratedFields) {
    Board ep = board_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    Move m = ep.from_san("exd6");
    EXPECT_EQ(m.get_kind(), PAWN);
    EXPECT_EQ(m.get_capture(), PAWN);
    EXPECT_EQ(m.en_passant, 1u);
    EXPECT_EQ(m.get_color(), WHITE);

    Board castle = board_from("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    Move c = castle.from_san("O-O-O");
    EXPECT_EQ(c.get_kind(), KING);
    EXPECT_EQ(c.get_color(), BLACK);
    EXPECT_EQ(c.get_capture(), NULL_KIND);
    EXPECT_EQ(c.get_promote(), NULL_KIND);

    Board q = board_from("4k3/8/8/3n4/8/8/8/3QK3 w - - 0 1");
    Move x = q.from_san("Qxd5");
    EXPECT_EQ(x.get_kind(), QUEEN);
    EXPECT_EQ(x.get_capture(), KNIGHT);
}

// Letters that are no piece letter fail in the letter lookup, before any diagnostic.
TEST(San, ReaderLeavesBadPieceLettersToTheLetterLookup) {
    ensure_tables();
    const char* texts[] = {"O", "O-", "Oxx", "O-0", "Xe4", "Ze4", "e8=X", "e8=+", "e8=1"};
    Board b = board_from(PROMO);
    for (const char* t : texts) {
        std::string message;
        std::string err = collect_stderr([&] {
            try {
                b.from_san(t);
                ADD_FAILURE() << "accepted " << t;
            } catch (const std::string& s) {
                message = s;
            }
        });
        EXPECT_EQ(message, "Failure in to_kind") << t;
        EXPECT_EQ(err, "") << t;
    }
}

TEST(San, ReaderStaysInsideLongTexts) {
    Board b = start_board();
    const std::string texts[] = {std::string(4000, 'a'), std::string(4000, 'x'),        "e4" + std::string(4000, '!'),
                                 std::string(4000, '='), "e2" + std::string(3998, '4'), std::string(4000, 'O')};
    for (const std::string& t : texts) {
        bool threw = false;
        Move m = NULL_MOVE;
        collect_stderr([&] {
            try {
                m = b.from_san(t);
            } catch (const std::string&) {
                threw = true;
            }
        });
        if (!threw) {
            Board after = b;
            EXPECT_TRUE(after.apply(m)) << t.substr(0, 10);
        }
    }
    // the suffix after a full move is ignored however long it is
    EXPECT_EQ(b.from_san("e4" + std::string(4000, '!')), generated(b, "e2", "e4"));
}

// Every legal move of the positions of random games is written so that the reader finds it
// again, with the same fields.
TEST(San, WrittenMovesReadBackOverRandomGames) {
    ensure_tables();
    std::mt19937 rng(5489);
    int checked = 0;
    for (int game = 0; game < 40; game++) {
        Board b = Board::start_position();
        for (int ply = 0; ply < 120; ply++) {
            std::vector<Move> legal = legal_moves(b);
            if (legal.empty()) break;
            for (const Move& m : legal) {
                const std::string san = b.to_san(m);
                Move back = NULL_MOVE;
                std::string err = collect_stderr([&] {
                    try {
                        back = b.from_san(san);
                    } catch (const std::string& s) {
                        ADD_FAILURE() << s << " in " << b.to_fen();
                    }
                });
                ASSERT_EQ(back, m) << san << " in " << b.to_fen();
                ASSERT_EQ(back.kind, m.kind) << san;
                ASSERT_EQ(back.capture, m.capture) << san;
                ASSERT_EQ(back.en_passant, m.en_passant) << san;
                checked++;
            }
            b.apply(legal[rng() % legal.size()]);
        }
    }
    EXPECT_GT(checked, 10000);
}

}  // namespace
