// Whole command streams through the dispatcher, with the engine's idle step after every
// line as the command loop runs it. Commands that never end or run long are left out
// (DUMPPAWNS, PLAYSELF, BENCH and PERFT/DIV beyond depth 3, the hash test, the statistics
// generators; EPD has its own target) and searches are held to a shallow depth.
// Checked after every line: the board stays consistent; a user move either is rejected
// without touching the board or the repetition table, or is a legal move; the engine's
// idle step only ever plays a legal move, and none in a finished game; a takeback restores
// the board and the repetition table as they were before the moves it takes back, or, with
// too few moves behind it, changes nothing; after UNDO the engine is stopped.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "notation/notation.h"
#include "session_fixture.h"

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
    return s;
}

bool digits_only(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool runs_long(const string_vector& words) {
    const std::string cmd = upper(words[0]);
    if (cmd == "DUMPPAWNS" || cmd == "PLAYSELF" || cmd == "TESTHASHING" || cmd == "GENPSQ" ||
        cmd == "GENMSTATS" || cmd == "EPD")
        return true;
    if (cmd == "BENCH") return !(words.size() > 1 && digits_only(words[1]) && words[1].size() < 3 && atoi(words[1].c_str()) <= 3);
    if (cmd == "PERFT" || cmd == "DIV") return words.size() > 1 && strtol(words[1].c_str(), nullptr, 10) > 3;
    return false;
}

bool same_board(const Board& a, const Board& b) { return a.hash == b.hash && a.to_fen() == b.to_fen(); }

// Whether after is before with one legal move played.
bool one_legal_move(const Board& before, const Board& after) {
    if (!before.has_both_kings()) fuzz::fail("a move was played on a board without both kings: " + before.to_fen());
    for (const Move& m : fuzz::legal_moves(before)) {
        Board b = before;
        b.apply(m);
        if (same_board(b, after)) return true;
    }
    return false;
}

// The command loop's read_line hands over pieces of at most 4095 characters.
std::vector<std::string> pieces(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        for (size_t i = 0; i == 0 || i < l.size(); i += 4095) out.push_back(l.substr(i, 4095));
    return out;
}

// Every field of two boards, one by one: a byte comparison would also see the padding, which
// a copy need not carry over.
bool same_fields(const Board& a, const Board& b) {
    const bitboard x[] = {a.white, a.black, a.pawns, a.rooks, a.knights, a.bishops, a.queens,
                          a.kings, a.occupied, a.occupied_45, a.occupied_90, a.occupied_135};
    const bitboard y[] = {b.white, b.black, b.pawns, b.rooks, b.knights, b.bishops, b.queens,
                          b.kings, b.occupied, b.occupied_45, b.occupied_90, b.occupied_135};
    for (size_t i = 0; i < sizeof x / sizeof x[0]; i++)
        if (x[i] != y[i])
            return false;
    for (int c = 0; c < 2; c++) {
        if (a.material[c] != b.material[c] || a.psq_sums[c].opening != b.psq_sums[c].opening ||
            a.psq_sums[c].endgame != b.psq_sums[c].endgame)
            return false;
        for (int k = 0; k < 6; k++)
            if (a.piece_counts[c][k] != b.piece_counts[c][k])
                return false;
        for (int f = 0; f < 8; f++)
            if (a.pawn_file_counts[c][f] != b.pawn_file_counts[c][f])
                return false;
    }
    return a.to_move == b.to_move && a.en_passant == b.en_passant &&
           a.white_castled_kingside == b.white_castled_kingside &&
           a.white_castled_queenside == b.white_castled_queenside &&
           a.white_can_castle_queenside == b.white_can_castle_queenside &&
           a.white_can_castle_kingside == b.white_can_castle_kingside &&
           a.black_castled_kingside == b.black_castled_kingside &&
           a.black_castled_queenside == b.black_castled_queenside &&
           a.black_can_castle_queenside == b.black_can_castle_queenside &&
           a.black_can_castle_kingside == b.black_can_castle_kingside &&
           a.half_move_clock == b.half_move_clock && a.full_move_number == b.full_move_number &&
           a.hash == b.hash && a.pawn_hash == b.pawn_hash;
}

// The game as the target follows it: the board and repetition table before each move played
// since the last command that set the board.
struct Played {
    Board board;
    Repetition_Map rt;
};

bool starts_history(const std::string& cmd) {
    return cmd == "NEW" || cmd == "SETBOARD" || cmd == "APPLY" || cmd == "WHITE" || cmd == "BLACK";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_session();
    Search_Engine& e = *Session::engine;
    std::vector<Played> game;
    for (std::string line : pieces(fuzz::lines(data, size, 48))) {
        // The dispatcher sees a C string: a line ends at its first zero byte.
        line.resize(strlen(line.c_str()));
        string_vector words = tokenize(line);
        if (!words.empty() && runs_long(words)) continue;
        const std::string cmd = words.empty() ? "" : upper(words[0]);
        Board before = Session::board;
        auto rt_before = e.rt;
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        try {
            if (!Session::execute(text.data())) return 0;
        } catch (const std::string&) {
            return 0;  // the program ends here through its top-level report
        }
        fuzz::check_board(Session::board, line.c_str());
        if (cmd == "MOVE" || cmd == "USERMOVE") {
            bool unchanged = same_board(before, Session::board);
            if (unchanged && e.rt != rt_before) fuzz::fail("rejected move changed the repetition table: " + line);
            if (!unchanged && !one_legal_move(before, Session::board))
                fuzz::fail("user move accepted but not legal: " + line + " in " + before.to_fen());
            if (!unchanged) game.push_back({before, rt_before});
        } else if (cmd == "REMOVE" || cmd == "UNDO") {
            size_t plies = cmd == "REMOVE" ? 2 : 1;
            if (game.size() < plies) {
                if (!same_board(before, Session::board) || e.rt != rt_before)
                    fuzz::fail("a takeback with too few moves behind it changed the game: " + line);
            } else {
                const Played& back = game[game.size() - plies];
                if (!same_fields(back.board, Session::board))
                    fuzz::fail("takeback did not restore " + back.board.to_fen() + ": " + Session::board.to_fen());
                if (back.rt != e.rt) fuzz::fail("takeback did not restore the repetition table: " + line);
                game.resize(game.size() - plies);
            }
            if (cmd == "UNDO" && Session::running) fuzz::fail("the engine is running after UNDO");
        } else if (starts_history(cmd)) {
            game.clear();
        }
        // Keep every search shallow, whatever the input set.
        if (e.tc.fixed_depth <= 0 || e.tc.fixed_depth > 3) e.set_fixed_depth(3);
        before = Session::board;
        Repetition_Map rt_idle = e.rt;
        bool over = before.has_both_kings() && before.count_legal_moves() == 0;
        Session::work();
        fuzz::check_board(Session::board, "idle step");
        if (!same_board(before, Session::board)) {
            if (over) fuzz::fail("engine moved in a finished game: " + before.to_fen());
            if (!one_legal_move(before, Session::board))
                fuzz::fail("engine played an illegal move in " + before.to_fen());
            game.push_back({before, rt_idle});
        }
    }
    return 0;
}
