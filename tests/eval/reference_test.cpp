// The whole evaluation against a plain reference: the scoring rules written out square by
// square (pieces found by scanning, attacks by walking rays, pawns judged by looking at their
// neighbours), compared with the evaluation over thousands of positions from random games,
// real games and odd set-ups. A faster evaluation must give every one of them the same score.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "notation/notation.h"

namespace {

// A plain copy of the board, one entry per square with a1 = 0, so file is s % 8 and rank s / 8.
// Every rule below reads pieces from it by scanning, not from the board's bit masks.
struct Square_Board {
    int kind[64];   // NULL_KIND for an empty square
    int color[64];  // NULL_COLOR for an empty square
};

Square_Board squares_of(const Board& b) {
    Square_Board q;
    for (int s = 0; s < 64; s++) {
        q.kind[s] = b.get_kind(Coord(s));
        // An empty square gets NULL_COLOR, which matches neither side; the loops that test only
        // the colour rely on this to pass over empty squares.
        q.color[s] = q.kind[s] == NULL_KIND ? NULL_COLOR : (b.white >> s) & 1 ? WHITE : BLACK;
    }
    return q;
}

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The bounds test comes first and guards the index, so callers may freely ask for f - 1, f + 1 or
// a rank past the edge and get false. Without it, the square left of a4 would be 3 * 8 - 1 = 23,
// which is h3.
bool has(const Square_Board& q, int f, int r, int kind, int color) {
    return on_board(f, r) && q.kind[r * 8 + f] == kind && q.color[r * 8 + f] == color;
}

// The squares a piece on s attacks, walking each ray up to and including its first blocker.
std::vector<int> attacked_squares(const Square_Board& q, int s, int kind) {
    static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    // The order matters: the first four directions are straight and the last four diagonal, and
    // the loop below picks a rook's or a bishop's rays by index.
    static const int lines[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    std::vector<int> out;
    int f = s % 8, r = s / 8;
    if (kind == KNIGHT) {
        for (auto& d : knight)
            if (on_board(f + d[0], r + d[1])) out.push_back((r + d[1]) * 8 + f + d[0]);
        return out;
    }
    // Any kind other than ROOK or BISHOP walks all eight rays, which is how the queen is handled:
    // mobility passes -1 for her.
    for (int i = 0; i < 8; i++) {
        if (kind == ROOK && i >= 4) continue;
        if (kind == BISHOP && i < 4) continue;
        for (int ff = f + lines[i][0], rr = r + lines[i][1]; on_board(ff, rr); ff += lines[i][0], rr += lines[i][1]) {
            out.push_back(rr * 8 + ff);
            if (q.kind[rr * 8 + ff] != NULL_KIND) break;
        }
    }
    return out;
}

// Looks backwards from the target: a White pawn that attacks s stands one rank below it, a Black
// one a rank above. For e5, White's candidates are d4 and f4. Whether s is occupied makes no
// difference.
bool pawn_attacks_square(const Square_Board& q, int s, int by) {
    int f = s % 8, r = s / 8, from_rank = by == WHITE ? r - 1 : r + 1;
    return has(q, f - 1, from_rank, PAWN, by) || has(q, f + 1, from_rank, PAWN, by);
}

// Returns -1 for a side without a king, and callers must test for that before taking a file or
// rank from it.
int find_king(const Square_Board& q, int c) {
    for (int s = 0; s < 64; s++)
        if (q.kind[s] == KING && q.color[s] == c) return s;
    return -1;
}

int count(const Square_Board& q, int kind, int c) {
    int n = 0;
    for (int s = 0; s < 64; s++) n += q.kind[s] == kind && q.color[s] == c;
    return n;
}

bool is_light(int s) { return ((s % 8) + (s / 8)) % 2 == 1; }

// True when the side has no mating material. The order decides mixed cases: a pawn, rook or queen
// settles it first, then a lone knight means no win even beside two bishops, while two or more
// knights can win. Only with no knights do bishops matter, and they must cover both square
// colours, so a bare king ends up as true.
bool cannot_win(const Square_Board& q, int c) {
    if (count(q, PAWN, c) || count(q, ROOK, c) || count(q, QUEEN, c)) return false;
    int knights = count(q, KNIGHT, c);
    if (knights == 1) return true;
    if (knights > 1) return false;
    bool light = false, dark = false;
    for (int s = 0; s < 64; s++)
        if (q.kind[s] == BISHOP && q.color[s] == c) (is_light(s) ? light : dark) = true;
    return !light || !dark;
}

// Adds the weight for each square not held by an own piece, one more if it lies in the enemy half,
// and once per piece a bonus for closeness to the enemy king. Pawns and kings are left out. The
// weights are indexed by kind: pawn, rook, knight, bishop, queen, king.
int mobility(const Square_Board& q, int c) {
    static const int weight[6] = {0, 5, 6, 8, 4, 0};
    static const int tropism[8] = {0, 8, 7, 6, 5, 4, 3, 0};
    int king = find_king(q, !c), score = 0;
    for (int s = 0; s < 64; s++) {
        int k = q.kind[s];
        if (q.color[s] != c || k == PAWN || k == KING) continue;
        for (int t : attacked_squares(q, s, k == QUEEN ? -1 : k)) {
            if (q.color[t] == c) continue;
            score += weight[k];
            if (c == WHITE ? t / 8 >= 4 : t / 8 <= 3) score += 1;
        }
        // Distance is the larger of the file and rank gaps, so a queen on d4 is max(1, 4) = 4 from
        // a king on e8 and earns 5. Without an enemy king the bonus is dropped.
        if (king >= 0) score += tropism[std::max(std::abs(s % 8 - king % 8), std::abs(s / 8 - king / 8))];
    }
    return score;
}

// Takes the Board as well because the castled flags are not part of Square_Board.
int king_shelter(const Board& b, const Square_Board& q, int c) {
    int score = 0, king = find_king(q, c);
    int home = c == WHITE ? 0 : 7, second = c == WHITE ? 1 : 6, third = c == WHITE ? 2 : 5;
    if (king >= 0 && king / 8 == home && king % 8 != 3 && king % 8 != 4) {
        // A king on files a to c is sheltered by pawns on a, b and c, one on f to h by those on f,
        // g and h, wherever it stands in its wing. Each file pays once: the nearer pawn gives 10,
        // and one on the third rank counts only if the second is empty.
        int first = king % 8 <= 2 ? 0 : 5;
        for (int f = first; f < first + 3; f++) {
            if (has(q, f, second, PAWN, c))
                score += 10;
            else if (has(q, f, third, PAWN, c))
                score += 5;
        }
    }
    bool castled = c == WHITE ? b.white_castled_kingside || b.white_castled_queenside
                              : b.black_castled_kingside || b.black_castled_queenside;
    // The castled bonus is added outside the king test, so it stays after the king has walked
    // away, and it is paid once even if both flags are set.
    return score + (castled ? 35 : 0);
}

// Sums the raw table entries; the weight of 3 is applied in reference_score. The table is laid out
// from Black's side, so White's square is rank-mirrored: e5 is 36 and reads entry 36 ^ 56 = 28.
int knight_outposts(const Square_Board& q, int c) {
    int score = 0;
    for (int s = 0; s < 64; s++)
        if (q.kind[s] == KNIGHT && q.color[s] == c && pawn_attacks_square(q, s, c) && !pawn_attacks_square(q, s, !c))
            score += Eval::knight_outpost_table[c == WHITE ? s ^ 56 : s];
    return score;
}

int bishops(const Square_Board& q, int c) {
    // bishop file, rank (from the colour's own side), enemy pawn file, rank, cost
    static const int traps[4][5] = {{0, 6, 1, 5, -150}, {7, 6, 6, 5, -150}, {0, 5, 1, 4, -75}, {7, 5, 6, 4, -75}};
    int score = 0;
    for (auto& t : traps) {
        // Black's ranks are counted from the other edge: the a7 bishop with a b6 pawn becomes an
        // a2 bishop with a b3 pawn.
        int br = c == WHITE ? t[1] : 7 - t[1], pr = c == WHITE ? t[3] : 7 - t[3];
        if (has(q, t[0], br, BISHOP, c) && has(q, t[2], pr, PAWN, !c)) score += t[4];
    }
    return score + (count(q, BISHOP, c) > 1 ? 15 : 0);
}

int rooks(const Square_Board& q, int c) {
    int score = 0;
    for (int s = 0; s < 64; s++) {
        if (q.kind[s] != ROOK || q.color[s] != c) continue;
        bool white_pawn = false, black_pawn = false;
        for (int r = 0; r < 8; r++) {
            white_pawn |= has(q, s % 8, r, PAWN, WHITE);
            black_pawn |= has(q, s % 8, r, PAWN, BLACK);
        }
        // The condition does not depend on c: a file with only a Black pawn pays neither side's
        // rooks, a file with only a White pawn pays both. Swapping the colours for Black would
        // break agreement with the evaluation.
        if (white_pawn || !black_pawn) score += 5;
    }
    return score;
}

int pawn_structure(const Square_Board& q, int c) {
    int sum = 0, up = c == WHITE ? 1 : -1;
    for (int s = 0; s < 64; s++) {
        if (q.kind[s] != PAWN || q.color[s] != c) continue;
        int f = s % 8, r = s / 8;
        // Directions are relative to the pawn's advance: leading means an own pawn diagonally
        // ahead, defended one diagonally behind.
        bool phalanx = has(q, f - 1, r, PAWN, c) || has(q, f + 1, r, PAWN, c);
        bool leading = has(q, f - 1, r + up, PAWN, c) || has(q, f + 1, r + up, PAWN, c);
        bool defended = has(q, f - 1, r - up, PAWN, c) || has(q, f + 1, r - up, PAWN, c);
        // a pawn a FEN put on its last rank has no square in front: empty and unattacked
        bool front_on_board = on_board(f, r + up);
        bool front_empty = !front_on_board || q.kind[(r + up) * 8 + f] == NULL_KIND;
        bool front_attacked = front_on_board && pawn_attacks_square(q, (r + up) * 8 + f, !c);
        // Passed looks only at ranks ahead, on the pawn's own and both neighbouring files, so an
        // enemy pawn level with it or behind does not count. Isolated looks at the whole of both
        // neighbouring files.
        bool passed = true, isolated = true;
        for (int ff = f - 1; ff <= f + 1; ff++)
            for (int rr = r + up; rr >= 0 && rr < 8; rr += up) passed &= !has(q, ff, rr, PAWN, !c);
        for (int rr = 0; rr < 8; rr++) isolated &= !has(q, f - 1, rr, PAWN, c) && !has(q, f + 1, rr, PAWN, c);
        int on_file = 0;
        for (int rr = 0; rr < 8; rr++) on_file += has(q, f, rr, PAWN, c);

        // The first matching case wins, and backward is tested before defended. With White pawns
        // on c2, d3 and e4 and a Black one on c5, d3 is backward although c2 defends it: d4 is
        // empty, e4 leads and c5 attacks d4.
        bool connected = false, backward = false;
        if (phalanx)
            connected = true;
        else if (front_empty && leading && front_attacked)
            backward = true;
        else if (defended)
            connected = true;
        else if (front_empty && leading)
            connected = true;

        // These tables take the colour and the true rank, with no mirroring. A backward pawn gets
        // no bonus here: the enemy pawn attacking its front square also stops it from being
        // passed.
        int bonus = passed ? (connected ? Eval::passed_connected_bonus[c][r] : Eval::passed_bonus[c][r])
                           : (connected ? Eval::connected_bonus[c][r] : 0);
        // The three weaknesses share one charge of 20. On_file counts the pawn itself, so doubled
        // means more than one, and each pawn on the file pays.
        sum += bonus - (backward || isolated || on_file > 1 ? 20 : 0);
    }
    return sum;
}

// Adds up all terms as White minus Black and turns the sign only at the end for the side to move.
// When neither side can win the answer is 0 before any term is looked at.
Score reference_score(const Board& b) {
    static const int values[6] = {100, 500, 325, 325, 975, 0};
    const Square_Board q = squares_of(b);
    bool white_lost = cannot_win(q, WHITE), black_lost = cannot_win(q, BLACK);
    if (white_lost && black_lost) return 0;
    int material[2] = {0, 0}, opening[2] = {0, 0}, endgame[2] = {0, 0};
    for (int s = 0; s < 64; s++) {
        if (q.kind[s] == NULL_KIND) continue;
        int c = q.color[s], i = c == WHITE ? s ^ 56 : s;
        material[c] += values[q.kind[s]];
        opening[c] += Eval::opening_piece_square_table[q.kind[s]][i];
        endgame[c] += Eval::endgame_piece_square_table[q.kind[s]][i];
    }
    int total = material[WHITE] + material[BLACK];
    int sum = material[WHITE] - material[BLACK];
    // The starting material, 4075 a side, makes 8150 and gives the pure opening score. Extra
    // queens push total above that and turn the endgame weight negative, which is kept. The
    // division is done once on the whole sum: dividing each part separately could truncate
    // differently.
    sum += (total * (opening[WHITE] - opening[BLACK]) + (8150 - total) * (endgame[WHITE] - endgame[BLACK])) / 8150;
    sum += white_lost ? -10000 : black_lost ? 10000 : 0;
    sum += mobility(q, WHITE) - mobility(q, BLACK);
    sum += king_shelter(b, q, WHITE) - king_shelter(b, q, BLACK);
    sum += bishops(q, WHITE) - bishops(q, BLACK);
    sum += 3 * (knight_outposts(q, WHITE) - knight_outposts(q, BLACK));
    sum += rooks(q, WHITE) - rooks(q, BLACK);
    sum += pawn_structure(q, WHITE) - pawn_structure(q, BLACK);
    return b.to_move == WHITE ? sum : -sum;
}

// Compares one position; answers whether it agreed, so that a caller can stop at the first fault.
bool agrees(const Board& b, const std::string& where) {
    Score expected = reference_score(b);
    Score got = fresh_score(b);
    EXPECT_EQ(got, expected) << where << " " << b.to_fen();
    return got == expected;
}

TEST(EvalReference, RandomGamesScoreAsTheReference) {
    // Openings, a middlegame, endgames and a promotion race, so that every phase, the drawn
    // and winning material rules, extra queens and trapped bishops all come up.
    const char* starts[] = {
        START_FEN,
        KIWIPETE,
        CASTLED_MIDDLEGAME,
        ROOK_ENDGAME,
        "4k3/PPPPPPPP/8/8/8/8/pppppppp/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/1NB1KB2 w - - 0 1",
        "2b1kb2/pp4pp/8/8/8/8/PP4PP/2B1KB2 w - - 0 1",
    };
    // A fixed seed, with moves picked by plain remainder rather than a library distribution, keeps
    // the games repeatable. It is seeded once outside the loops, so the twelve games from one
    // start draw different numbers.
    std::mt19937 rng(2027);
    int positions = 0;
    for (const char* fen : starts) {
        for (int game = 0; game < 12; game++) {
            Board b = board_from(fen);
            for (int ply = 0; ply < 150; ply++) {
                if (!agrees(b, std::string(fen) + " game " + std::to_string(game))) return;
                positions++;
                std::vector<Move> moves = legal_moves(b);
                // Mate or stalemate ends the game early; it also keeps the remainder below from
                // dividing by zero.
                if (moves.empty()) break;
                ASSERT_TRUE(b.apply(moves[rng() % moves.size()]));
            }
        }
    }
    // At most 7 * 12 * 150 = 12600 positions can arise; the floor catches games that end too soon
    // to test much.
    EXPECT_GT(positions, 5000);
}

TEST(EvalReference, RealGamesScoreAsTheReference) {
    ensure_tables();  // the reader's boards need the tables
    PGN_Reader reader;
    reader.open(GARNOCK_TEST_DATA "/xboard_match.pgn");
    int positions = 0;
    for (;;) {
        PGN_Game game = reader.read_game();
        if (reader.state == PGN_END) break;
        Board b = board_from(START_FEN);
        for (const Move& m : game.moves) {
            ASSERT_TRUE(b.apply(m)) << b.to_fen();
            if (!agrees(b, "game position")) return;
            positions++;
        }
    }
    reader.close();
    // Without this floor, a match file that yields no games would let the test pass with nothing
    // compared.
    EXPECT_GT(positions, 300);
}

// Pawn shapes no game reaches, pawns on their first and last ranks included, with other pieces
// standing in front of them: each side's pawn score against the reference.
TEST(EvalReference, RandomPawnShapesScoreAsTheReference) {
    ensure_tables();
    std::mt19937 rng(77);
    for (int n = 0; n < 3000; n++) {
        Board b;
        // Only White gets a king, placed first so that no other piece can take its square.
        b.set_piece(KING, WHITE, Coord(rng() % 64));
        for (int i = 0; i < 24; i++) {
            Coord s = Coord(rng() % 64);
            if (b.occupied & masks_0[s]) continue;
            // The first 20 tries place pawns on any rank, the last four a rook, knight, bishop or
            // queen (kinds 1 to 4). Tries that hit an occupied square are skipped, so boards vary
            // in how full they are.
            Kind k = i < 20 ? PAWN : Kind(1 + rng() % 4);
            b.set_piece(k, rng() % 2 ? WHITE : BLACK, s);
        }
        const Square_Board q = squares_of(b);
        Eval e(b, 0, 0);
        for (Color c : {WHITE, BLACK}) {
            ASSERT_EQ(e.pawn_structure(c), pawn_structure(q, c)) << b.to_fen() << " colour " << int(c);
        }
    }
}

// Set-ups a game rarely reaches: trapped bishops on both wings, pawns on their last ranks,
// more than 8150 of material, castled flags with the king gone from home, lone minor pieces.
TEST(EvalReference, OddPositionsScoreAsTheReference) {
    const char* fens[] = {
        "4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1",     "4k3/8/B6B/1p4p1/8/8/8/4K3 b - - 0 1",
        "4k3/8/8/8/1P4P1/b6b/8/4K3 w - - 0 1",     "4k3/8/8/8/8/1P4P1/b6b/4K3 b - - 0 1",
        "P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1",       "4k3/8/8/Q7/8/8/2QQQQ2/K1QQQQ2 w - - 0 1",
        "k1qqqq2/2qqqq2/8/8/q7/8/8/4K3 b - - 0 1", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1",
        "2b1kb2/8/8/8/8/8/8/4K3 b - - 0 1",        "rn2k2r/8/8/3NN3/3nn3/8/8/R3K1NR w - - 0 1",
        "1k6/2N5/8/8/8/8/8/4K3 w - - 0 1",         "6k1/5ppp/8/4N3/3P4/6P1/5P1P/6K1 w - - 0 1",
        "4k3/8/3p4/4N3/3P4/8/8/4K3 b - - 0 1",
    };
    for (const char* fen : fens) {
        Board b = board_from(fen);
        // The answer is ignored on purpose: a mismatch is already recorded, and the remaining
        // set-ups still run.
        agrees(b, "as read");
        // Each side gains 35, so the expected total stays the same; an evaluation that missed one
        // side's flag would be off by 35 wherever the material is not drawn.
        b.white_castled_queenside = 1;
        b.black_castled_kingside = 1;
        agrees(b, "castled flags set");
    }
}

}  // namespace
