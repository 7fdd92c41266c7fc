// The program's one game session: the command table and dispatcher, the command loop and
// what the engine does by itself between lines (move, ponder, announce the result).
#pragma once

#include <cstdio>
#include <string>

#include "board/board.h"
#include "search/search.h"

class Session {
  public:
    static FILE* in;
    static FILE* out;
    static bool is_tty;
    static Board board;
    static Move_Vector pv;
    static Color engine_color;
    static int batch_mode;
    static Output_Mode output_mode;
    static bool xboard;
    static bool running;
    static bool ponder;
    static std::string prompt;
    static Search_Engine* engine;

    static void init();
    static void run();
    static bool execute(char* line);
    static void print_prompt();
    static void work();
    static Move engine_move();
    static Status game_status(const Board& b);
    static void handle_end_of_game(Status s);
    static bool enter_xboard();
    static bool play_self();
    static bool level(const string_vector& args);
    static void check_interrupt();
};

extern bool poll_input;
