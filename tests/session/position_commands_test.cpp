// The commands that report on the session's position (EVAL, HASH, DIV, TESTHASHING, BENCH)
// must report on the position the program holds: the same figures the library computes
// here for that position.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "eval/eval.h"

namespace {

// The last position has Black's pawn on d5 beside White's on e5 and d6 as its en-passant square,
// so the capture e5d6 is legal. It puts a position in the set whose en-passant field decides which
// moves there are.
const char* const positions[] = {
    START_FEN,
    ROOK_ENDGAME,
    KIWIPETE,
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
};

TEST(PositionCommands, EvalHashAndDivideDescribeTheSessionBoard) {
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        Board b = board_from(fen);
        harness::Result r = harness::run_garnock(std::string("setboard ") + fen + "\neval\nhash\ndiv 2\n");

        Eval eval(b, -30000, -30000);
        std::string out = std::to_string(eval.score()) + "\n" + std::to_string(b.hash) + "\n";
        EXPECT_EQ(r.out, out);

        // The divide is expected on standard error, apart from the figures above. gen_all may
        // yield moves that leave the king in check; apply answers false for those and they get no
        // line. A depth of 2 is the move itself plus one ply, hence perft(1) on the child.
        std::string err;
        Move_Vector moves;
        b.gen_all(moves);
        for (int i = 0; i < moves.count; i++) {
            Board child = b;
            if (child.apply(moves[i])) err += b.to_calg(moves[i]) + " " + std::to_string(child.perft(1)) + "\n";
        }
        EXPECT_EQ(r.err, err);
    }
}

TEST(PositionCommands, TestHashingWalksFivePliesOfTheSessionBoard) {
    const char* fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    Board b = board_from(fen);
    harness::Result r = harness::run_garnock(std::string("setboard ") + fen + "\ntesthashing\n");
    EXPECT_EQ(r.out, std::to_string(b.test_hashing(5)) + "\n");
}

struct Bench_Case {
    const char* command;
    int deepest;  // the last iteration reported
};

TEST(PositionCommands, BenchSearchesTheBoardToItsDepth) {
    // Without a number, or with one that does not read cleanly such as 2x, the depth is 6; 0 is
    // raised to 1.
    const Bench_Case cases[] = {{"bench 2", 2}, {"bench", 6}, {"bench 2x", 6}, {"bench 0", 1}};
    for (const Bench_Case& c : cases) {
        SCOPED_TRACE(c.command);
        harness::Result r = harness::run_garnock("setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\n" +
                                                 std::string(c.command) + "\ndtc\n");
        std::vector<std::string> lines = harness::lines_of(r.out);
        ASSERT_GT(lines.size(), 2u) << r.out;
        EXPECT_EQ(lines[0], ROOK_ENDGAME);
        int deepest = 0;
        // An iteration line has its depth right-aligned in three columns and then a blank, so "  6
        // " gives 6. Later lines overwrite earlier ones, which leaves the last iteration.
        for (const std::string& line : lines)
            if (line.size() > 3 && line[3] == ' ' && std::isdigit(static_cast<unsigned char>(line[2])))
                deepest = std::stoi(line.substr(0, 3));
        EXPECT_EQ(deepest, c.deepest);
        // The fixed time it searched with stays in force.
        EXPECT_NE(r.out.find("fixed_time:      1048576\n"), std::string::npos);
        EXPECT_EQ(r.status, 0);
    }
}

}  // namespace
