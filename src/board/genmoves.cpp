// Pseudo-legal move generation and the attack questions. The order in which moves come out
// is part of the contract: ordering, perft listings and legal-move lists all start from it.
#include <bit>
#include <cassert>
#include <cstdio>

#include "board/board.h"

namespace {

constexpr bitboard FILE_A = 0x0101010101010101ull;
constexpr bitboard FILE_H = FILE_A << 7;
constexpr bitboard RANK_1 = 0xFFull;
constexpr bitboard RANK_3 = RANK_1 << 16;
constexpr bitboard RANK_6 = RANK_1 << 40;
constexpr bitboard RANK_8 = RANK_1 << 56;

inline Coord pop_lowest(bitboard& b) {
    Coord s = lowest_square(b);
    b &= b - 1;
    return s;
}

// The kind on a square known to be occupied, tested in the order PAWN .. KING.
inline Kind occupant(const Board& b, bitboard m) {
    if (b.pawns & m) return PAWN;
    if (b.rooks & m) return ROOK;
    if (b.knights & m) return KNIGHT;
    if (b.bishops & m) return BISHOP;
    if (b.queens & m) return QUEEN;
    return KING;
}

inline Kind kind_on(const Board& b, Coord s) {
    bitboard m = masks_0[s];
    return b.occupied & m ? occupant(b, m) : NULL_KIND;
}

// A move as its 32-bit word: the generator builds each move with a few shifts and ors from a
// word fixed per piece, instead of setting the bitfields one by one. The layout is the
// compiler's; the checks below hold it to make_move's, fields with no value included.
constexpr uint32_t move_word(Coord from, Coord to, Color c, Kind k, Kind capture = NULL_KIND, Kind promote = NULL_KIND,
                             bool en_passant = false) {
    return uint32_t(from) | uint32_t(to) << 6 | (uint32_t(c) & 3) << 12 | (uint32_t(k) & 15) << 14 |
           (uint32_t(capture) & 15) << 18 | (uint32_t(promote) & 15) << 22 | uint32_t(en_passant) << 26;
}
constexpr uint32_t TO_FIELD = 63u << 6, CAPTURE_FIELD = 15u << 18;
// clang cannot yet take a bitfield struct through bit_cast at compile time; its builds (the
// fuzzers) lay bitfields out by the same x86-64 rules that the GCC build checks here.
#if !defined(__clang__)
static_assert(std::bit_cast<uint32_t>(make_move(12, 28, WHITE, PAWN)) == move_word(12, 28, WHITE, PAWN));
static_assert(std::bit_cast<uint32_t>(make_move(63, 0, BLACK, KING, QUEEN, NULL_KIND, true)) ==
              move_word(63, 0, BLACK, KING, QUEEN, NULL_KIND, true));
static_assert(std::bit_cast<uint32_t>(make_move(52, 61, BLACK, PAWN, ROOK, KNIGHT)) ==
              move_word(52, 61, BLACK, PAWN, ROOK, KNIGHT));
static_assert(std::bit_cast<uint32_t>(NULL_MOVE) == move_word(0, 0, NULL_COLOR, NULL_KIND));
#endif

// Builds moves straight into the caller's list; a full list drops what does not fit.
struct Emitter {
    Move_Vector& out;
    const Board& b;
    Color us;
    // The kind on an occupied square, read off three boards as its three bits (ROOK, BISHOP
    // and KING are odd; KNIGHT and BISHOP have bit 1; QUEEN and KING bit 2) with no chain of
    // tests: which piece a move takes is what the processor cannot guess, so the tests of
    // kind_on cost a misprediction on most captures. An empty square gives NULL_KIND's field.
    const bitboard kind_bit0 = b.rooks | b.bishops | b.kings;
    const bitboard kind_bit1 = b.knights | b.bishops;
    const bitboard kind_bit2 = b.queens | b.kings;
    const bitboard empty = ~b.occupied;

    uint32_t capture_field(Coord to) const {
        if ((empty >> to) & 1) return 15;
        return uint32_t((kind_bit0 >> to) & 1) | uint32_t((kind_bit1 >> to) & 1) << 1 |
               uint32_t((kind_bit2 >> to) & 1) << 2;
    }

    void add(Move m) {
        if (out.count < Move_Vector::capacity) out.moves[out.count++] = m;
    }
    void piece_moves(Kind k, Coord from, bitboard targets) {
        const uint32_t base = move_word(from, 0, us, k) & ~(TO_FIELD | CAPTURE_FIELD);
        while (targets) {
            Coord to = pop_lowest(targets);
            add(std::bit_cast<Move>(base | uint32_t(to) << 6 | capture_field(to) << 18));
        }
    }
    // one pawn's targets; promote_all chooses the four promotions over the queen alone
    void pawn_moves(Coord from, bitboard targets, bool promote_all) {
        while (targets) {
            Coord to = pop_lowest(targets);
            Kind cap = kind_on(b, to);
            if (masks_0[to] & (RANK_1 | RANK_8)) {
                if (promote_all) {
                    add(make_move(from, to, us, PAWN, cap, ROOK));
                    add(make_move(from, to, us, PAWN, cap, KNIGHT));
                    add(make_move(from, to, us, PAWN, cap, BISHOP));
                }
                add(make_move(from, to, us, PAWN, cap, QUEEN));
            } else if (((from ^ to) & 7) && cap == NULL_KIND) {
                add(make_move(from, to, us, PAWN, PAWN, NULL_KIND, true));
            } else {
                add(make_move(from, to, us, PAWN, cap));
            }
        }
    }
};

// The en-passant square as a target, for pawns of the fifth rank (fourth for Black) only, and
// only while the square is empty, whatever a position read from text claims.
inline bitboard ep_target(const Board& b) {
    if (!b.en_passant || (b.occupied & masks_0[b.en_passant])) return 0;
    return masks_0[b.en_passant];
}
inline bitboard ep_rank(Color us) { return RANK_1 << (us == WHITE ? 32 : 24); }

// A pawn's moves: most pawns neither promote nor take en passant, and their moves are built
// like a piece's; the others go through the per-target tests.
inline void emit_pawn(Emitter& e, Coord s, bitboard targets, bitboard ep, bool promote_all) {
    if ((masks_0[s] & (RANK_1 << (e.us == WHITE ? 48 : 8))) || (targets & ep))
        e.pawn_moves(s, targets, promote_all);
    else
        e.piece_moves(PAWN, s, targets);
}

// The Chess960 castles of the king on k, the h-side first: each right whose rook still
// stands on the king's rank, on its side of the king, with every square that the king and
// the rook cross or land on empty but for those two. It takes no emitter, whose address
// would then escape and keep the standard generator's fields out of registers.
[[gnu::noinline, gnu::cold]] void gen_castles_960(const Board& b, Move_Vector& out, Color us, Coord k) {
    const bitboard own_rooks = b.rooks & (us == WHITE ? b.white : b.black);
    const int first = us == WHITE ? 0 : 2;
    for (int i : {first + 1, first}) {
        if (!b.castle_right(i)) continue;
        const Coord rook = b.castle_rooks[i];
        const bool kingside = i == first + 1;
        if (!(own_rooks & masks_0[rook]) || (rook & 56) != (k & 56) || (rook > k) != kingside) continue;
        const Coord rank = Coord(k & 56);
        const Coord king_to = Coord(rank + (kingside ? 6 : 2)), rook_to = Coord(rank + (kingside ? 5 : 3));
        const bitboard path = board_detail::rank_span(k, king_to) | board_detail::rank_span(rook, rook_to);
        if (b.occupied & path & ~(masks_0[k] | masks_0[rook])) continue;
        out.push(make_castle(k, rook, us));
    }
}

}  // namespace

Move_Vector::Move_Vector(const Board& b) { b.gen_all(*this); }

void Board::gen_all(Move_Vector& out) const {
    Color us = to_move;
    bitboard own = us == WHITE ? white : black;
    bitboard enemy = us == WHITE ? black : white;
    bitboard empty = ~occupied;
    Emitter e{out, *this, us};

    const bitboard ep = ep_target(*this);
    for (bitboard p = pawns & own; p;) {
        Coord s = pop_lowest(p);
        bitboard m = masks_0[s], push, twice;
        if (us == WHITE) {
            push = (m << 8) & empty;
            twice = ((push & RANK_3) << 8) & empty;
        } else {
            push = (m >> 8) & empty;
            twice = ((push & RANK_6) >> 8) & empty;
        }
        bitboard takes = pawn_attacks[us][s] & (enemy | (m & ep_rank(us) ? ep : 0));
        emit_pawn(e, s, push | twice | takes, ep, true);
    }
    for (bitboard p = rooks & own; p;) {
        Coord s = pop_lowest(p);
        e.piece_moves(ROOK, s, rook_attacks_from(s) & ~own);
    }
    for (bitboard p = knights & own; p;) {
        Coord s = pop_lowest(p);
        e.piece_moves(KNIGHT, s, knight_attacks[s] & ~own);
    }
    for (bitboard p = bishops & own; p;) {
        Coord s = pop_lowest(p);
        e.piece_moves(BISHOP, s, bishop_attacks_from(s) & ~own);
    }
    for (bitboard p = queens & own; p;) {
        Coord s = pop_lowest(p);
        e.piece_moves(QUEEN, s, queen_attacks_from(s) & ~own);
    }
    bitboard king = kings & own;
    if (!king) return;
    Coord k = lowest_square(king);
    e.piece_moves(KING, k, king_attacks[k] & ~own);

    // Castling asks for the right and empty squares between; the king and rook must also
    // stand at home, since a position read from text may keep rights without them.
    bitboard own_rooks = rooks & own;
    if (chess960) {
        gen_castles_960(*this, out, us, k);
    } else if (us == WHITE) {
        if (k == 4) {
            if (white_can_castle_kingside && !(occupied & 0x60ull) && (own_rooks & masks_0[7]))
                e.add(make_move(4, 6, WHITE, KING));
            if (white_can_castle_queenside && !(occupied & 0x0Eull) && (own_rooks & masks_0[0]))
                e.add(make_move(4, 2, WHITE, KING));
        }
    } else if (k == 60) {
        if (black_can_castle_kingside && !(occupied & (0x60ull << 56)) && (own_rooks & masks_0[63]))
            e.add(make_move(60, 62, BLACK, KING));
        if (black_can_castle_queenside && !(occupied & (0x0Eull << 56)) && (own_rooks & masks_0[56]))
            e.add(make_move(60, 58, BLACK, KING));
    }
}

void Board::gen_captures(Move_Vector& out) const {
    Color us = to_move;
    bitboard own = us == WHITE ? white : black;
    bitboard enemy = us == WHITE ? black : white;
    Emitter e{out, *this, us};

    // Most pieces have nothing to take: only the pawns that attack an enemy piece (or the
    // en-passant square) are visited, and a slider's lines are looked up only when an enemy
    // piece stands on one of them. The moves come out in the same order.
    const bitboard ep = ep_target(*this);
    const Color them = invert(us);
    const bitboard capturers = pawn_attack_set(enemy, them) | (pawn_attack_set(ep, them) & ep_rank(us));
    for (bitboard p = pawns & own & capturers; p;) {
        Coord s = pop_lowest(p);
        emit_pawn(e, s, pawn_attacks[us][s] & (enemy | (masks_0[s] & ep_rank(us) ? ep : 0)), ep, false);
    }
    for (bitboard p = rooks & own; p;) {
        Coord s = pop_lowest(p);
        if (rook_rays[s] & enemy) e.piece_moves(ROOK, s, rook_attacks_from(s) & enemy);
    }
    for (bitboard p = knights & own; p;) {
        Coord s = pop_lowest(p);
        e.piece_moves(KNIGHT, s, knight_attacks[s] & enemy);
    }
    for (bitboard p = bishops & own; p;) {
        Coord s = pop_lowest(p);
        if (bishop_rays[s] & enemy) e.piece_moves(BISHOP, s, bishop_attacks_from(s) & enemy);
    }
    for (bitboard p = queens & own; p;) {
        Coord s = pop_lowest(p);
        bitboard targets = 0;
        if (rook_rays[s] & enemy) targets |= rook_attacks_from(s);
        if (bishop_rays[s] & enemy) targets |= bishop_attacks_from(s);
        e.piece_moves(QUEEN, s, targets & enemy);
    }
    bitboard king = kings & own;
    if (king) {
        Coord k = lowest_square(king);
        e.piece_moves(KING, k, king_attacks[k] & enemy);
    }
}

void Board::gen_promotions(Move_Vector& out) const {
    Color us = to_move;
    Emitter e{out, *this, us};
    if (us == WHITE) {
        for (bitboard p = pawns & white & (RANK_1 << 48) & ~(occupied >> 8); p;) {
            Coord s = pop_lowest(p);
            e.add(make_move(s, Coord(s + 8), WHITE, PAWN, NULL_KIND, QUEEN));
        }
    } else {
        for (bitboard p = pawns & black & (RANK_1 << 8) & ~(occupied << 8); p;) {
            Coord s = pop_lowest(p);
            e.add(make_move(s, Coord(s - 8), BLACK, PAWN, NULL_KIND, QUEEN));
        }
    }
}

bool Board::has_both_kings() const { return (kings & white) && (kings & black); }

bitboard Board::get_attacks(Color c) const {
    bitboard own = color_to_board(c);
    bitboard a = get_pawn_attacks(c);
    for (bitboard p = rooks & own; p;) a |= rook_attacks_from(pop_lowest(p));
    for (bitboard p = knights & own; p;) a |= knight_attacks[pop_lowest(p)];
    for (bitboard p = bishops & own; p;) a |= bishop_attacks_from(pop_lowest(p));
    for (bitboard p = queens & own; p;) a |= queen_attacks_from(pop_lowest(p));
    for (bitboard p = kings & own; p;) a |= king_attacks[pop_lowest(p)];
    return a & ~own;
}

Move Board::least_valuable_capture(Coord s) const {
    Color us = to_move;
    bitboard own = us == WHITE ? white : black;
    // the pawns that could take on s stand where an enemy pawn on s would attack
    bitboard p = pawn_attacks[invert(us)][s] & pawns & own;
    if (p) {
        // White tries s - 7 before s - 9, Black s + 7 before s + 9
        Coord from = us == WHITE ? Coord(63 - __builtin_clzll(p)) : lowest_square(p);
        return make_move(from, s, us, PAWN, kind_on(*this, s));
    }
    bitboard a = knight_attacks[s] & knights & own;
    if (a) return make_move(lowest_square(a), s, us, KNIGHT, kind_on(*this, s));
    // Most exchanges end for want of an attacker: the sliders' lookups run only when one
    // stands on a line through s, and each line is looked up once for bishops, rooks and queens.
    const bitboard diagonal = (bishops | queens) & own & bishop_rays[s];
    const bitboard straight = (rooks | queens) & own & rook_rays[s];
    const bitboard diagonal_attacks = diagonal ? bishop_attacks_from(s) : 0;
    a = diagonal_attacks & bishops & own;
    if (a) return make_move(lowest_square(a), s, us, BISHOP, kind_on(*this, s));
    const bitboard straight_attacks = straight ? rook_attacks_from(s) : 0;
    a = straight_attacks & rooks & own;
    if (a) return make_move(lowest_square(a), s, us, ROOK, kind_on(*this, s));
    a = (diagonal_attacks | straight_attacks) & queens & own;
    if (a) return make_move(lowest_square(a), s, us, QUEEN, kind_on(*this, s));
    a = king_attacks[s] & kings & own;
    if (a) return make_move(lowest_square(a), s, us, KING, kind_on(*this, s));
    return NULL_MOVE;
}

int Board::count_legal_moves() const {
    Move_Vector moves(*this);
    int n = 0;
    for (int i = 0; i < moves.count; i++) {
        Board copy = *this;
        if (copy.apply<Apply_Scope::VERDICT>(moves.moves[i])) n++;
    }
    return n;
}

Move find_legal_move(const Board& b, const Move& m) {
    if (m == NULL_MOVE) return NULL_MOVE;
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        if (moves[i] != m) continue;
        Board copy = b;
        if (copy.apply<Apply_Scope::VERDICT>(moves[i])) return moves[i];
    }
    return NULL_MOVE;
}

void print_bitboard(bitboard b) {
    for (int rank = 7; rank >= 0; rank--) {
        for (int file = 0; file < 8; file++) fputs(b & masks_0[rank * 8 + file] ? "X " : ". ", stderr);
        fputs("\n", stderr);
    }
    fputs("\n", stderr);
}
