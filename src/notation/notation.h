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

// One game record.
struct PGN_Game {
    Color result = Color(-2);  // none of WHITE, BLACK, NULL_COLOR until a result token is read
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

    void open(const char* name);
    PGN_Game read_game();
    void close();
    bool is_open() const { return file != nullptr; }

  private:
    FILE* file = nullptr;
    bool open_failed = false;
    int pushed = EOF - 1;  // one character of push-back; EOF - 1 means none

    int get();
    void unget(int c);
    void skip_space();
    void skip_variation();
    void read_tags(PGN_Game& game);
    void read_moves(PGN_Game& game);
    static std::string trim(const std::string& s);
};
