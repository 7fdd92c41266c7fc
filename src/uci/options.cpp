// The options a GUI may set, declared once: name, type, default, range and what a change does.
// The handshake, setoption and the command line's flags all read the same declarations.
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#include "session/session.h"
#include "tb/tb.h"
#include "uci/internal.h"

Uci_Settings settings;

namespace {

enum class Type { CHECK, SPIN, BUTTON, STRING };

// What a change gives the option: true or false, a whole number in the range, or text.
struct Value {
    bool check = false;
    long long number = 0;
    const std::string& text;
};

struct Option {
    const char* name;
    Type type;
    int default_value = 0;  // a check's (0 or 1) or a spin's
    int min = 0, max = 0;   // a spin's range
    const char* unit = "";  // what a spin counts, for its refusal
    // What a change does: the value goes into a setting of the dialect, or a change of its own
    // is carried out (an empty answer when it was taken, else why not).
    bool Uci_Settings::*flag = nullptr;
    int Uci_Settings::*number = nullptr;
    bool Tablebase_Settings::*table_flag = nullptr;  // or into how the search probes the tables
    int Tablebase_Settings::*table_number = nullptr;
    std::string (*change)(const Value& v) = nullptr;
    // A string option's value as the handshake declares it.
    std::string (*current)() = nullptr;
    // Only a build that reads endgame tables has the option.
    bool needs_tables = false;
};

std::string set_hash(const Value& v) {
    const int mb = int(v.number);
    if (!Session::engine->set_hash(mb)) return "not enough memory for a table of " + std::to_string(mb) + " MB";
    if (settings.debug)
        info_string("Hash " + std::to_string(mb) + " MB: " + std::to_string(Session::engine->tt_slots()) + " slots");
    return "";
}

std::string clear_hash(const Value&) {
    Session::engine->tt_clear();
    return "";
}

// A file that is no book leaves the old book in place: it is tried on its own first.
std::string set_book_file(const Value& v) {
    if (v.text.empty() || v.text == "<empty>") {
        Session::book.clear();
        return "";
    }
    Opening_Book trial;
    std::string error;
    if (!trial.load(v.text, error) || !Session::book.load(v.text, error))
        return "no opening book: \"" + v.text + "\": " + error;
    if (settings.debug) info_string("BookFile " + v.text + ": " + std::to_string(Session::book.size()) + " entries");
    return "";
}

// Whether the engine plays from its book at all (the GUI may prefer its own).
std::string set_own_book(const Value& v) {
    Session::book.enabled = v.check;
    return "";
}

std::string set_threads(const Value& v) {
    Session::engine->set_threads(int(v.number));
    if (settings.debug) info_string("Threads " + std::to_string(v.number));
    return "";
}

// The path's answer says what was found, tables or not; the engine plays on either way.
std::string set_syzygy_path(const Value& v) {
    info_string(load_tablebases(v.text).message);
    return "";
}

std::string book_path() { return Session::book.loaded() ? Session::book.path() : "<empty>"; }
std::string syzygy_path() { return tablebase_path().empty() ? "<empty>" : tablebase_path(); }

constexpr int MAX_PROBE_DEPTH = 100;
constexpr int MAX_PROBE_PIECES = 7;

// More lines than a position has legal moves are simply not there.
constexpr int MAX_MULTIPV = 256;
constexpr int MAX_OVERHEAD = 5000;

// One row per option, in the order of the handshake. UCI_LimitStrength and UCI_Elo take
// precedence over Skill Level, which lays 0 to 20 on the same Elo scale.
// clang-format off: a row an option, its fields named
const Option options[] = {
    {.name = "Hash",
     .type = Type::SPIN,
     .default_value = DEFAULT_HASH_MB,
     .min = MIN_HASH_MB,
     .max = MAX_HASH_MB,
     .unit = "megabytes",
     .change = set_hash},
    {.name = "Clear Hash", .type = Type::BUTTON, .change = clear_hash},
    {.name = "Ponder", .type = Type::CHECK, .flag = &Uci_Settings::ponder},
    {.name = "OwnBook", .type = Type::CHECK, .default_value = 1, .change = set_own_book},
    // The default is the book named on the command line.
    {.name = "BookFile", .type = Type::STRING, .change = set_book_file, .current = book_path},
    // Milliseconds of each move that the GUI and the pipes take, held back from the clock.
    {.name = "Move Overhead",
     .type = Type::SPIN,
     .default_value = Uci_Settings().move_overhead,
     .max = MAX_OVERHEAD,
     .unit = "milliseconds",
     .number = &Uci_Settings::move_overhead},
    // The GUI analyses rather than plays, so no move comes from the book.
    {.name = "UCI_AnalyseMode", .type = Type::CHECK, .flag = &Uci_Settings::analyse_mode},
    // How many root moves an analysis shows, each with its own line.
    {.name = "MultiPV",
     .type = Type::SPIN,
     .default_value = 1,
     .min = 1,
     .max = MAX_MULTIPV,
     .number = &Uci_Settings::multipv},
    // How many threads search, all on one shared table.
    {.name = "Threads", .type = Type::SPIN, .default_value = 1, .min = 1, .max = MAX_THREADS, .change = set_threads},
    {.name = "UCI_LimitStrength", .type = Type::CHECK, .flag = &Uci_Settings::limit_strength},
    {.name = "UCI_Elo",
     .type = Type::SPIN,
     .default_value = MAX_STRENGTH_ELO,
     .min = MIN_STRENGTH_ELO,
     .max = MAX_STRENGTH_ELO,
     .number = &Uci_Settings::elo},
    {.name = "Skill Level",
     .type = Type::SPIN,
     .default_value = MAX_SKILL_LEVEL,
     .max = MAX_SKILL_LEVEL,
     .number = &Uci_Settings::skill_level},
    // The chances of win, draw and loss beside every score of the info lines.
    {.name = "UCI_ShowWDL", .type = Type::CHECK, .flag = &Uci_Settings::show_wdl},
    // Positions from the next "position" on follow Chess960 rules, and castles are written as
    // the king taking its own rook.
    {.name = "UCI_Chess960", .type = Type::CHECK, .flag = &Uci_Settings::chess960},
    // The endgame tables, named as Stockfish names them. The default path is the one on the
    // command line.
    {.name = "SyzygyPath",
     .type = Type::STRING,
     .change = set_syzygy_path,
     .current = syzygy_path,
     .needs_tables = true},
    // The least remaining depth at which the search looks a position up.
    {.name = "SyzygyProbeDepth",
     .type = Type::SPIN,
     .default_value = Tablebase_Settings().probe_depth,
     .min = 1,
     .max = MAX_PROBE_DEPTH,
     .table_number = &Tablebase_Settings::probe_depth,
     .needs_tables = true},
    // Whether a win that the fifty-move rule turns into a draw counts as a draw.
    {.name = "Syzygy50MoveRule",
     .type = Type::CHECK,
     .default_value = Tablebase_Settings().rule50,
     .table_flag = &Tablebase_Settings::rule50,
     .needs_tables = true},
    // The most pieces of a position looked up, kings included.
    {.name = "SyzygyProbeLimit",
     .type = Type::SPIN,
     .default_value = Tablebase_Settings().probe_limit,
     .max = MAX_PROBE_PIECES,
     .unit = "pieces",
     .table_number = &Tablebase_Settings::probe_limit,
     .needs_tables = true},
};
// clang-format on

bool present(const Option& o) { return !o.needs_tables || tablebases_supported(); }

// The rest of the option's "option" line, after its name.
std::string declaration(const Option& o) {
    switch (o.type) {
    case Type::CHECK: return std::string("type check default ") + (o.default_value ? "true" : "false");
    case Type::SPIN:
        return "type spin default " + std::to_string(o.default_value) + " min " + std::to_string(o.min) + " max " +
               std::to_string(o.max);
    case Type::BUTTON: return "type button";
    case Type::STRING: return "type string default " + o.current();
    }
    return "";
}

// The value as the option's type reads it, into v; why not, when it does not read.
std::string read_value(const Option& o, const std::string& text, bool& check, long long& number) {
    if (o.type == Type::CHECK) {
        const std::string t = lower(text);
        if (t != "true" && t != "false") return std::string(o.name) + " takes true or false";
        check = t == "true";
    } else if (o.type == Type::SPIN) {
        if (!read_number(text, number) || number < o.min || number > o.max)
            return std::string(o.name) + " takes a whole number " + (*o.unit ? std::string("of ") + o.unit + " " : "") +
                   "from " + std::to_string(o.min) + " to " + std::to_string(o.max);
    }
    return "";
}

// A value read: into a setting of the dialect or of how the search probes the tables, or the
// option's own change carried out. An empty answer when it was taken, else why not.
std::string apply(const Option& o, bool check, long long number, const std::string& text) {
    if (o.flag) settings.*o.flag = check;
    if (o.number) settings.*o.number = int(number);
    if (o.table_flag || o.table_number) {
        Tablebase_Settings t = Session::engine->tablebase_settings();
        if (o.table_flag) t.*o.table_flag = check;
        if (o.table_number) t.*o.table_number = int(number);
        Session::engine->set_tablebase_settings(t);
    }
    return o.change ? o.change(Value{check, number, text}) : "";
}

}  // namespace

void declare_options() {
    for (const Option& o : options)
        if (present(o)) std::fprintf(Session::out, "option name %s %s\n", o.name, declaration(o).c_str());
}

// setoption name <id> [value <x>]: names match without regard to case and may hold blanks.
void set_option(const Words& w, size_t at) {
    size_t i = at + 1;
    if (i >= w.size() || w[i] != "name") {
        info_string("setoption needs a name");
        return;
    }
    std::string name, value;
    bool has_value = false;
    for (i++; i < w.size(); i++) {
        if (w[i] == "value" && !has_value) {
            has_value = true;
            continue;
        }
        std::string& part = has_value ? value : name;
        part += (part.empty() ? "" : " ") + w[i];
    }
    if (name.empty()) {
        info_string("setoption needs a name after \"name\"");
        return;
    }
    for (const Option& o : options) {
        if (lower(name) != lower(o.name) || !present(o)) continue;
        bool check = false;
        long long number = 0;
        std::string why = read_value(o, value, check, number);
        if (why.empty()) why = apply(o, check, number, value);
        if (!why.empty()) info_string("option " + std::string(o.name) + " unchanged: " + why);
        return;
    }
    info_string("unknown option: " + name);
}

void reset_options() {
    settings = Uci_Settings();
    Session::book.enabled = true;  // OwnBook is a UCI setting
}

Spin_Declaration uci_spin(const char* name) {
    for (const Option& o : options)
        if (o.type == Type::SPIN && std::strcmp(o.name, name) == 0) return {o.min, o.max, o.default_value};
    assert(!"no such spin option");
    return {0, 0, 0};
}
