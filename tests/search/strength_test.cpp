// Playing strength for people: what each level means for the search, the choice of its move
// among the best lines, and full strength left exactly as it was.
#include <algorithm>
#include <set>

#include "common/search_fixture.h"
#include "eval/eval.h"

namespace {

// Elo values and Skill Levels across the whole range.
std::vector<Strength_Level> every_level() {
    std::vector<Strength_Level> levels;
    for (int elo : {MIN_STRENGTH_ELO, 1150, 1300, 1450, HANGING_PIECE_ELO, 1650, 1800, 1900, MAX_STRENGTH_ELO - 1})
        levels.push_back(Strength_Level::of_elo(elo));
    for (int skill : {0, 3, 7, 12, 16, 19}) levels.push_back(Strength_Level::of_skill(skill));
    return levels;
}

struct Level_Run {
    Score score;
    Move_Vector pv;
    uint64_t nodes;  // of the whole search, the iteration it was cut off in included
    int depth;       // the deepest iteration it completed
};

Level_Run run_level(Search_Engine& engine, const Board& b, const Strength_Level& level, std::mt19937_64& random) {
    Level_Run r;
    engine.set_fixed_time(1048576);
    testing::internal::CaptureStdout();
    r.score = engine.compute_pv(b, 256, r.pv, level, random);
    testing::internal::GetCapturedStdout();
    r.nodes = Engine_Access::nodes_before_iteration(engine) + worker(engine).nodes + worker(engine).qnodes;
    r.depth = 0;
    for (int d = 1; d <= 256; d++)
        if (stats_of(engine).nodes_at_depth[d] > 0) r.depth = d;
    return r;
}

// The pawn cache outlives searches and its entries depend on more than the pawns: two
// searches compared node for node each start from an empty one.
void clear_pawn_cache() {
    std::fill(std::begin(pawn_hash_table.entries), std::end(pawn_hash_table.entries), Pawn_Hash_Entry{});
}

bool mates(const Board& b, const Move& m) {
    Board child = b;
    return child.apply(m) && child.in_check(child.to_move) && child.count_legal_moves() == 0;
}

const char* const QUIET_POSITIONS[] = {
    START_FEN,
    KIWIPETE,
    ROOK_ENDGAME,
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
};

// A mate in one beside a queen to take and other plausible moves, for each side.
const char* const MATE_IN_ONE[] = {
    "6k1/5ppp/8/8/8/1q6/5PPP/3R2K1 w - - 0 1",                              // Rd8 mates; Rb1 and Rd3 are tempting
    "3r2k1/5ppp/8/2Q5/8/8/5PPP/6K1 b - - 0 1",                              // Rd1 mates; Rd5 and Rc8 attack the queen
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",  // Qxf7 mates
};

}  // namespace

// The levels are laid out on one scale: the lower the Elo, the fewer nodes and plies, the
// more lines, the wider the margin and the likelier a weaker move.
TEST(StrengthLevel, EachMeasureFallsWithTheElo) {
    Strength_Level above = Strength_Level::of_elo(MAX_STRENGTH_ELO - 1);
    for (int elo = MAX_STRENGTH_ELO - 2; elo >= MIN_STRENGTH_ELO; elo--) {
        const Strength_Level level = Strength_Level::of_elo(elo);
        SCOPED_TRACE(elo);
        ASSERT_TRUE(level.limited());
        EXPECT_LE(level.node_budget(), above.node_budget());
        EXPECT_LE(level.depth_limit(), above.depth_limit());
        EXPECT_GE(level.lines(), above.lines());
        EXPECT_GE(level.margin(), above.margin());
        EXPECT_GE(level.weaker_permill(), above.weaker_permill());
        // Even the lowest level sees a mate in one through its search, and keeps a choice.
        EXPECT_GE(level.depth_limit(), 2);
        EXPECT_GE(level.lines(), 2);
        // From the upper levels on, no line that hangs a piece is within the margin.
        if (elo >= HANGING_PIECE_ELO) {
            EXPECT_LT(level.margin(), value(KNIGHT) - value(PAWN));
        }
        above = level;
    }
    EXPECT_GT(Strength_Level::of_elo(MIN_STRENGTH_ELO).node_budget(), 0u);
}

// Out-of-range values are held to the range; Skill Level 20 and the top Elo are full strength.
TEST(StrengthLevel, EloAndSkillMapOntoOneRange) {
    struct Case {
        Strength_Level level;
        int elo;
        bool limited;
    } cases[] = {
        {Strength_Level(), MAX_STRENGTH_ELO, false},
        {Strength_Level::of_elo(MAX_STRENGTH_ELO), MAX_STRENGTH_ELO, false},
        {Strength_Level::of_elo(MAX_STRENGTH_ELO + 500), MAX_STRENGTH_ELO, false},
        {Strength_Level::of_elo(0), MIN_STRENGTH_ELO, true},
        {Strength_Level::of_elo(1234), 1234, true},
        {Strength_Level::of_skill(MAX_SKILL_LEVEL), MAX_STRENGTH_ELO, false},
        {Strength_Level::of_skill(0), MIN_STRENGTH_ELO, true},
        {Strength_Level::of_skill(-3), MIN_STRENGTH_ELO, true},
        {Strength_Level::of_skill(10), (MIN_STRENGTH_ELO + MAX_STRENGTH_ELO) / 2, true},
        {Strength_Level::of_skill(19), MIN_STRENGTH_ELO + 19 * (MAX_STRENGTH_ELO - MIN_STRENGTH_ELO) / 20, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.level.elo, c.elo);
        EXPECT_EQ(c.level.limited(), c.limited) << c.elo;
    }
}

// The choice among lines: never one further below the best than the margin, the best when no
// other is within it, and the weaker ones about as often as the level's chance says.
TEST(StrengthLevel, AWeakerLineOnlyWithinTheMarginAndAtTheLevelsRate) {
    for (const Strength_Level& level : every_level()) {
        SCOPED_TRACE(level.elo);
        const Score m = level.margin();
        Root_Line lines[4];
        const Score scores[] = {50, 50 - m, 50 - m - 1, 50 - 2 * m - 300};
        for (int i = 0; i < 4; i++) lines[i].score = scores[i];
        std::mt19937_64 random(11);
        int weaker = 0;
        const int draws = 4000;
        for (int i = 0; i < draws; i++) {
            int k = choose_line(level, lines, 4, random);
            ASSERT_TRUE(k == 0 || k == 1) << k;
            weaker += k;
        }
        const int expected = draws * level.weaker_permill() / 1000;
        EXPECT_GT(weaker, expected * 8 / 10);
        EXPECT_LT(weaker, expected * 12 / 10);

        // Nothing within the margin: the best, and no number drawn.
        lines[1].score = 50 - m - 1;
        std::mt19937_64 untouched(11);
        for (int i = 0; i < 100; i++) ASSERT_EQ(choose_line(level, lines, 4, untouched), 0);
        EXPECT_EQ(untouched, std::mt19937_64(11));
    }
    Root_Line two[2];
    two[1].score = 0;
    std::mt19937_64 random(1);
    for (int i = 0; i < 100; i++) EXPECT_EQ(choose_line(Strength_Level(), two, 2, random), 0);
}

// At every level the move is legal, a mate in one is played, and the search keeps within the
// level's nodes and plies.
TEST(StrengthLevel, EveryLevelPlaysLegallyAndTakesAMateInOne) {
    for (const Strength_Level& level : every_level()) {
        SCOPED_TRACE(level.elo);
        for (const char* fen : QUIET_POSITIONS) {
            SCOPED_TRACE(fen);
            auto engine = make_engine();
            std::mt19937_64 random(level.elo);
            Board b = board_from(fen);
            Level_Run r = run_level(*engine, b, level, random);
            ASSERT_GT(r.pv.count, 0);
            EXPECT_TRUE(is_legal(b, r.pv[0])) << coord_text(r.pv[0]);
            EXPECT_LE(r.nodes, level.node_budget());
            EXPECT_LE(r.depth, level.depth_limit());
        }
        for (const char* fen : MATE_IN_ONE) {
            SCOPED_TRACE(fen);
            auto engine = make_engine();
            Board b = board_from(fen);
            for (uint64_t seed = 0; seed < 3; seed++) {
                std::mt19937_64 random(seed);
                Level_Run r = run_level(*engine, b, level, random);
                ASSERT_GT(r.pv.count, 0);
                EXPECT_TRUE(mates(b, r.pv[0])) << coord_text(r.pv[0]);
                EXPECT_EQ(r.score, MATE - 1);
            }
        }
    }
}

// With one seed a level plays the same move again; other seeds give other moves at the lower
// levels, so the choice is really made.
TEST(StrengthLevel, TheSameSeedPlaysTheSameMove) {
    for (const Strength_Level& level : every_level()) {
        SCOPED_TRACE(level.elo);
        for (const char* fen : QUIET_POSITIONS) {
            Board b = board_from(fen);
            auto one = make_engine(), two = make_engine();
            std::mt19937_64 r1(42), r2(42);
            clear_pawn_cache();
            Level_Run a = run_level(*one, b, level, r1);
            clear_pawn_cache();
            Level_Run c = run_level(*two, b, level, r2);
            ASSERT_GT(a.pv.count, 0);
            EXPECT_EQ(a.pv[0], c.pv[0]) << fen;
            EXPECT_EQ(a.score, c.score) << fen;
            EXPECT_EQ(a.nodes, c.nodes) << fen;
            EXPECT_EQ(r1, r2);
        }
    }
    Board start = board_from(QUIET_POSITIONS[0]);
    std::set<std::string> moves;
    for (uint64_t seed = 0; seed < 12; seed++) {
        auto engine = make_engine();
        std::mt19937_64 random(seed);
        moves.insert(coord_text(run_level(*engine, start, Strength_Level::of_elo(MIN_STRENGTH_ELO), random).pv[0]));
    }
    EXPECT_GE(moves.size(), 2u);
}

// At the upper levels the move played is never a line more than the margin below the best
// that the same search found.
TEST(StrengthLevel, UpperLevelsKeepWithinTheirMarginOfTheBest) {
    for (int elo = HANGING_PIECE_ELO; elo < MAX_STRENGTH_ELO; elo += 100) {
        const Strength_Level level = Strength_Level::of_elo(elo);
        for (const char* fen : QUIET_POSITIONS) {
            Board b = board_from(fen);
            for (uint64_t seed = 0; seed < 4; seed++) {
                auto engine = make_engine();
                std::mt19937_64 random(seed);
                Level_Run r = run_level(*engine, b, level, random);
                ASSERT_GT(Engine_Access::root_line_count(*engine), 1) << fen;
                EXPECT_GE(r.score, Engine_Access::root_lines(*engine)[0].score - level.margin()) << fen;
                EXPECT_LT(Engine_Access::root_lines(*engine)[0].score - r.score, value(KNIGHT) - value(PAWN));
            }
        }
    }
}

// At full strength the search is the one without a level, node for node, and draws nothing.
TEST(StrengthLevel, FullStrengthSearchesExactlyAsWithoutALevel) {
    const char* fen = KIWIPETE;
    Board b = board_from(fen);
    for (const Strength_Level& level :
         {Strength_Level(), Strength_Level::of_elo(MAX_STRENGTH_ELO), Strength_Level::of_skill(MAX_SKILL_LEVEL)}) {
        auto plain = make_engine(), leveled = make_engine();
        plain->set_fixed_time(1048576);
        Move_Vector pv;
        clear_pawn_cache();
        testing::internal::CaptureStdout();
        Score s = plain->compute_pv(b, 6, pv);
        const std::string plain_out = testing::internal::GetCapturedStdout();
        std::mt19937_64 random(3);
        leveled->set_fixed_time(1048576);
        Move_Vector lpv;
        clear_pawn_cache();
        testing::internal::CaptureStdout();
        Score ls = leveled->compute_pv(b, 6, lpv, level, random);
        const std::string leveled_out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s, ls);
        ASSERT_EQ(pv.count, lpv.count);
        for (int i = 0; i < pv.count; i++) EXPECT_EQ(pv[i], lpv[i]);
        for (int d = 1; d <= 6; d++)
            EXPECT_EQ(stats_of(*plain).nodes_at_depth[d], stats_of(*leveled).nodes_at_depth[d]) << d;
        EXPECT_EQ(random, std::mt19937_64(3));
        // The thinking lines differ only in their clock readings.
        EXPECT_EQ(split_lines(plain_out).size(), split_lines(leveled_out).size());
    }
}
