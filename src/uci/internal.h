// What the files of the UCI dialect share among themselves; the rest of the program sees uci.h.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "search/search.h"
#include "uci/uci.h"

typedef std::vector<std::string> Words;

// The settings the options hold (options.cpp), at their defaults until a GUI changes them.
struct Uci_Settings {
    bool debug = false;
    bool ponder = false;
    bool analyse_mode = false;
    int move_overhead = 30;
    int multipv = 1;
    bool limit_strength = false;
    int elo = MAX_STRENGTH_ELO;
    int skill_level = MAX_SKILL_LEVEL;
    bool show_wdl = false;
    bool chess960 = false;

    Strength_Level level() const {
        return limit_strength ? Strength_Level::of_elo(elo) : Strength_Level::of_skill(skill_level);
    }
};
extern Uci_Settings settings;

// uci.cpp: the words of a line, and a line of text for the GUI ("info string ...").
std::string lower(std::string s);
void info_string(const std::string& text);
// A whole decimal number with an optional sign, held to a range no setting can overflow.
bool read_number(const std::string& text, long long& value);

// options.cpp: the "option" lines of the handshake, and setoption name <id> [value <x>].
void declare_options();
void set_option(const Words& w, size_t at);
void reset_options();

// position.cpp
void set_position(const Words& w, size_t at);
void new_game();
// The legal move of b written as text in long algebraic form (e2e4, e1g1, e7e8q; a Chess960
// castle as the king taking its rook, e1h1), else NULL_MOVE.
Move read_move(const Board& b, const std::string& word);

// go.cpp: a search and its bestmove; the lines that arrive while it runs.
void go(const Words& w, size_t at);
// What a line that arrives during a search (or while its bestmove waits) does: answered in
// place and taken, taken and the search stopped, or left for the loop with the search stopped
// first (a new position or search, an option, quit).
enum class Action { TAKE, STOP, HOLD };
Action during_search(const char* line);
void ponder_hit();
// The seam through which a search asks the dialect for input, its option and its output.
Session_Link& uci_link();
void reset_go();

// info.cpp: where the search's reports go under UCI, and the lines they become.
class Uci_Output final : public Search_Listener {
  public:
    // Progress within an iteration is shown once the search has run this long.
    explicit Uci_Output(int64_t after_ms = 1000) : after(after_ms) {}
    void iteration(const Board& root, const Iteration_Report& r) override;
    void root_line(const Board& root, const Line_Report& r) override;
    void root_move(const Board& root, int depth, const Move& m, int number) override;
    void search_finished(const Search_Progress& last, bool mid_iteration, const Search_Statistics& s) override;
    int64_t progress_after_ms() const override { return after; }
    bool whole_lines() const override { return true; }

  private:
    int64_t after;
};
extern Uci_Output uci_output;
// One root line as a UCI "info" line: the score as "cp N" or "mate N" (moves, negative when
// the side to move is mated), a bound word when the score is one, and the variation in
// coordinate form, cut at its first move that is not legal (a variation ends in moves from
// the shared table, which another position may have written); no "pv" when no move is left.
void write_uci_info(std::ostream& os, const Board& b, const Line_Report& r);
// The chances of a score, in thousandths: a win, a draw, a loss for the side it is given for.
struct Wdl_Chances {
    int win, draw, loss;
};
Wdl_Chances wdl_of(Score score);
// The same for a score that is the endgame tables' verdict: certain.
Wdl_Chances verdict_of(Score score);
// The root move a search has just begun, numbered from 1 among the root moves it has tried.
void write_uci_currmove(std::ostream& os, const Board& b, int depth, const Move& m, int number);
// The move played from pv, with the reply expected after it when the variation has one.
void write_bestmove(const Board& b, const Move_Vector& pv);
