// Boards for every test program, the fuzz targets among them (so no test framework here): the
// tables built once, boards from FEN text, the legal moves worked out by trying each generated
// move on a copy, and the standard positions that several suites test on.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

// The published move-path positions, each reaching rules that move generators get wrong.
// Every kind of move from the first ply on.
inline constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Rooks and pawns: en-passant captures that would leave the king in check along its rank.
inline constexpr const char* ROOK_ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
// White in check, promotions in reach for both sides, castling for Black only.
inline constexpr const char* PROMOTIONS_IN_CHECK = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
// A pawn that can promote only by capturing, and a knight forking queen and rook.
inline constexpr const char* PROMOTION_BY_CAPTURE = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
// Both sides castled, all thirty-two pieces on the board, the position symmetric.
inline constexpr const char* CASTLED_MIDDLEGAME =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// An opening position, every piece on the board and every castling right kept.
inline constexpr const char* TWO_KNIGHTS = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
// Rd8 mates at once.
inline constexpr const char* BACK_RANK_MATE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";

inline void ensure_tables() {
    static bool done = (init_tables(), true);
    (void)done;
}

// Throws as Board::from_fen does when the text is no FEN.
inline Board board_from(const std::string& fen, bool position_only = false) {
    ensure_tables();
    return Board::from_fen(fen, position_only);
}

// A board read under Chess960 rules (X-FEN or Shredder-FEN castling fields).
inline Board board_960(const std::string& fen) {
    ensure_tables();
    return Board::from_fen(fen, false, true);
}

// Chess960 start position n (0 to 959) as Scharnagl numbers them, 518 being the standard
// start, in X-FEN.
inline std::string chess960_start_fen(int n) {
    static const char* const knights[10] = {"NN---", "N-N--", "N--N-", "N---N", "-NN--",
                                            "-N-N-", "-N--N", "--NN-", "--N-N", "---NN"};
    std::string rank(8, ' ');
    auto nth_free = [&](int k) {
        for (int f = 0; f < 8; f++)
            if (rank[f] == ' ' && k-- == 0) return f;
        return -1;
    };
    rank[2 * (n % 4) + 1] = 'B';
    n /= 4;
    rank[2 * (n % 4)] = 'B';
    n /= 4;
    rank[nth_free(n % 6)] = 'Q';
    n /= 6;
    for (int f = 0, k = 0; f < 8; f++)
        if (rank[f] == ' ' && knights[n][k++] == 'N') rank[f] = 'N';
    for (char piece : {'R', 'K', 'R'}) rank[nth_free(0)] = piece;
    std::string black = rank;
    for (char& c : black) c = char(c - 'A' + 'a');
    return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + rank + " w KQkq - 0 1";
}

inline Board start_board() {
    ensure_tables();
    return Board::start_position();
}

inline std::string coord_text(const Move& m) {
    std::string s;
    s += char('a' + m.from % 8);
    s += char('1' + m.from / 8);
    s += char('a' + m.to % 8);
    s += char('1' + m.to / 8);
    if (m.get_promote() != NULL_KIND) s += char(to_char(m.get_promote()) - 'A' + 'a');
    return s;
}

inline std::vector<Move> legal_moves(const Board& b) {
    Move_Vector all;
    b.gen_all(all);
    std::vector<Move> out;
    for (int i = 0; i < all.count; i++) {
        Board c = b;
        if (c.apply(all.moves[i])) out.push_back(all.moves[i]);
    }
    return out;
}

// The legal move of b that b.to_calg writes as text, else NULL_MOVE.
inline Move legal_move(const Board& b, const std::string& text) {
    for (const Move& m : legal_moves(b))
        if (b.to_calg(m) == text) return m;
    return NULL_MOVE;
}

inline bool is_legal(const Board& b, const Move& m) {
    for (const Move& legal : legal_moves(b))
        if (legal == m) return true;
    return false;
}
