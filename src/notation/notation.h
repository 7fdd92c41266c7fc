// Positions and moves as text, and the reader of game files. The FEN and SAN members of
// Board are declared in board/board.h and defined in this folder.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "board/board.h"

// The words of a command line (or a FEN text): white space and ';' outside double quotes
// separate words, the quotes themselves are dropped, empty words never appear.
string_vector tokenize(const std::string& line);

// Why the fields are not a whole FEN (eight ranks of eight squares, w or b, castling from
// KQkq, "-" or an en-passant square on the third or sixth rank, whole-number counters), or ""
// when they are one; the move counters may be left out and are then filled in as 0 and 1.
// Board::from_fen reads more leniently. With chess960 the castling field may also hold the
// rooks' file letters (Shredder-FEN and X-FEN).
std::string fen_form_fault(string_vector& fields, bool chess960 = false);

// One game record. result is WHITE for "1-0", BLACK for "0-1", NULL_COLOR for "1/2-1/2", and
// NO_RESULT when no result token was read (end of file first, or an error before it).
inline constexpr Color NO_RESULT = Color(-2);
struct PGN_Game {
    Color result = NO_RESULT;
    std::vector<Move> moves;
    std::map<std::string, std::string> tags;
    bool has_result() const { return result == WHITE || result == BLACK || result == NULL_COLOR; }
};

enum PGN_State { PGN_READY = 0, PGN_END = 1, PGN_RESYNC = 2, PGN_FAILED = 3 };

class PGN_Reader {
  public:
    Board board;
    int state = PGN_READY;

    PGN_Reader();
    ~PGN_Reader();
    PGN_Reader(const PGN_Reader&) = delete;
    PGN_Reader& operator=(const PGN_Reader&) = delete;

    // A file that cannot be opened is reported on standard error in one line; the state is
    // then PGN_FAILED and the first read_game reports PGN_END.
    void open(const char* name);
    // The next game. Errors inside a game are reported on standard error and absorbed: the
    // game comes back as far as it was read and the next call resumes at the next "[".
    // Callers loop until the state is PGN_END; the game returned with it is empty.
    PGN_Game read_game();
    void close();
    bool is_open() const { return file != nullptr; }

  private:
    FILE* file = nullptr;
    int pushed = EOF - 1;  // one character of push-back; EOF - 1 means none

    int get();
    void unget(int c);
    void skip_space();
    void skip_variation();
    void read_tags(PGN_Game& game);
    void read_moves(PGN_Game& game);
    static std::string trim(const std::string& s);
};
