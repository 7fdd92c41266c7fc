// The options a GUI may set, declared once: name, type, default, range and what a change does.
// The handshake, setoption and the command line's flags all read the same declarations.
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#include "session/session.h"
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
    int default_value;  // a check's (0 or 1) or a spin's
    int min, max;       // a spin's range
    const char* unit;   // what a spin counts, for its refusal; or ""
    // Carries the change out: an empty answer when it was taken, else why not.
    std::string (*change)(const Value& v);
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

std::string set_threads(const Value& v) {
    Session::engine->set_threads(int(v.number));
    if (settings.debug) info_string("Threads " + std::to_string(v.number));
    return "";
}

// More lines than a position has legal moves are simply not there.
constexpr int MAX_MULTIPV = 256;
constexpr int MAX_MOVE_OVERHEAD = 5000;

// One row per option, in the order of the handshake. UCI_LimitStrength and UCI_Elo take
// precedence over Skill Level, which lays 0 to 20 on the same Elo scale.
const Option options[] = {
    {"Hash", Type::SPIN, DEFAULT_HASH_MB, MIN_HASH_MB, MAX_HASH_MB, "megabytes", set_hash},
    {"Clear Hash", Type::BUTTON, 0, 0, 0, "", clear_hash},
    {"Ponder", Type::CHECK, 0, 0, 0, "",
     [](const Value& v) {
         settings.ponder = v.check;
         return std::string();
     }},
    // OwnBook: whether the engine plays from its book at all (the GUI may prefer its own).
    {"OwnBook", Type::CHECK, 1, 0, 0, "",
     [](const Value& v) {
         Session::book.enabled = v.check;
         return std::string();
     }},
    // The default is the book named on the command line.
    {"BookFile", Type::STRING, 0, 0, 0, "", set_book_file},
    // Milliseconds of each move that the GUI and the pipes take, held back from the clock.
    {"Move Overhead", Type::SPIN, Uci_Settings().move_overhead, 0, MAX_MOVE_OVERHEAD, "milliseconds",
     [](const Value& v) {
         settings.move_overhead = int(v.number);
         return std::string();
     }},
    // The GUI analyses rather than plays, so no move comes from the book.
    {"UCI_AnalyseMode", Type::CHECK, 0, 0, 0, "",
     [](const Value& v) {
         settings.analyse_mode = v.check;
         return std::string();
     }},
    // How many root moves an analysis shows, each with its own line.
    {"MultiPV", Type::SPIN, 1, 1, MAX_MULTIPV, "",
     [](const Value& v) {
         settings.multipv = int(v.number);
         return std::string();
     }},
    // How many threads search, all on one shared table.
    {"Threads", Type::SPIN, 1, 1, MAX_THREADS, "", set_threads},
    {"UCI_LimitStrength", Type::CHECK, 0, 0, 0, "",
     [](const Value& v) {
         settings.limit_strength = v.check;
         return std::string();
     }},
    {"UCI_Elo", Type::SPIN, MAX_STRENGTH_ELO, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO, "",
     [](const Value& v) {
         settings.elo = int(v.number);
         return std::string();
     }},
    {"Skill Level", Type::SPIN, MAX_SKILL_LEVEL, 0, MAX_SKILL_LEVEL, "",
     [](const Value& v) {
         settings.skill_level = int(v.number);
         return std::string();
     }},
    // Positions from the next "position" on follow Chess960 rules, and castles are written as
    // the king taking its own rook.
    {"UCI_Chess960", Type::CHECK, 0, 0, 0, "",
     [](const Value& v) {
         settings.chess960 = v.check;
         return std::string();
     }},
};

// The rest of the option's "option" line, after its name.
std::string declaration(const Option& o) {
    switch (o.type) {
    case Type::CHECK: return std::string("type check default ") + (o.default_value ? "true" : "false");
    case Type::SPIN:
        return "type spin default " + std::to_string(o.default_value) + " min " + std::to_string(o.min) + " max " +
               std::to_string(o.max);
    case Type::BUTTON: return "type button";
    case Type::STRING: return "type string default " + (Session::book.loaded() ? Session::book.path() : "<empty>");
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

}  // namespace

void declare_options() {
    for (const Option& o : options) std::fprintf(Session::out, "option name %s %s\n", o.name, declaration(o).c_str());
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
    for (const Option& o : options) {
        if (lower(name) != lower(o.name)) continue;
        bool check = false;
        long long number = 0;
        std::string why = read_value(o, value, check, number);
        if (why.empty()) why = o.change(Value{check, number, value});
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
