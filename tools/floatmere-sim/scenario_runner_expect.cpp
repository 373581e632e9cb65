// The runner's `expect` commands.
#include <cmath>

#include "app/core/log_format.hpp"
#include "lib/plist_json.hpp"
#include "tools/floatmere-sim/command_table.hpp"
#include "tools/floatmere-sim/scenario_runner.hpp"

namespace floatmere::sim {

namespace {

using json = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& reason) { throw ScriptError(reason); }
// What the line expects, as written: `window 1 at 60 80`, `pref k = [1, 2]`.
std::string written(const ScriptLine& line) {
    std::string text;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        if (i > 1) text += " ";
        if (!line.quoted[i]) {
            text += line.words[i];
            continue;
        }
        text += "\"";
        for (char c : line.words[i]) text += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        text += "\"";
    }
    if (line.json) text += " = " + *line.json;
    return text;
}

// The expectation did not hold: what the line expected, and what was found.
[[noreturn]] void unmet(const ScriptLine& line, const std::string& found) {
    throw ExpectationFailed("expected " + written(line) + ", found " + found);
}

double number(const std::string& word) { return scriptNumber(word); }

// The message of a log line: what follows the timestamp and its blank.
std::string message(const std::string& line) {
    const bool stamped = line.size() >= 21 && line[4] == '-' && line[10] == 'T' && line[19] == 'Z' && line[20] == ' ';
    return stamped ? line.substr(21) : line;
}

// Stored values compare as property lists, except that an integer and a real
// of the same value are taken as equal: scripts write 260 for 260.0.
bool sameValue(const PlistValue& a, const PlistValue& b) {
    if (a.isNumber() && b.isNumber()) return *a.numberValue() == *b.numberValue();
    if (a.isArray() && b.isArray()) {
        const auto& x = *a.arrayValue();
        const auto& y = *b.arrayValue();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i])) return false;
        return true;
    }
    if (a.isDictionary() && b.isDictionary()) {
        const auto& x = *a.dictionaryValue();
        const auto& y = *b.dictionaryValue();
        if (x.size() != y.size()) return false;
        for (const auto& [k, v] : x) {
            auto it = y.find(k);
            if (it == y.end() || !sameValue(v, it->second)) return false;
        }
        return true;
    }
    return a == b;
}

// Stored strings need not be UTF-8: such bytes show as U+FFFD.
std::string shown(const PlistValue& v) {
    return PlistJson::toJson(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The states `expect menu item` checks: a field of the item and its value.
struct MenuItemState {
    const char* word;
    const char* field;
    bool value;
};

constexpr MenuItemState kMenuItemStates[] = {
    {"enabled", "enabled", true},
    {"disabled", "enabled", false},
    {"checked", "checked", true},
    {"unchecked", "checked", false},
};

// The states `expect status-item` checks, on what `print status-item` shows.
constexpr CommandTable::Word<bool (*)(const json& item)> kStatusItemStates[] = {
    {"visible", [](const json& item) { return item["exists"] == true && item["visible"] == true; }},
    {"hidden", [](const json& item) { return !(item["exists"] == true && item["visible"] == true); }},
    {"dimmed", [](const json& item) { return item["dimmed"] == true; }},
    {"undimmed", [](const json& item) { return item["dimmed"] == false; }},
};

}  // namespace

// What `expect` checks, in the order the scenario language lists it.
const std::vector<ScenarioRunner::Expectation>& ScenarioRunner::expectations() {
    static const std::vector<Expectation> table = {
        {.word = "log",
         .forms = {"expect log has|lacks \"TEXT\"", "expect log count \"TEXT\" N"},
         .check = &ScenarioRunner::expectLog},
        {.word = "window",
         .forms = {"expect window N at X Y", "expect window N frame X Y W H", "expect window N closed"},
         .check = &ScenarioRunner::expectWindow},
        {.word = "pref",
         .forms = {"expect pref KEY = JSON", "expect pref KEY absent"},
         .json = true,
         .check = &ScenarioRunner::expectPref},
        {.word = "group-pref",
         .forms = {"expect group-pref KEY = JSON", "expect group-pref KEY absent"},
         .json = true,
         .check = &ScenarioRunner::expectPref},
        {.word = "menu",
         .forms = {"expect menu item \"TITLE\" " + CommandTable::words(kMenuItemStates, "|"),
                   "expect menu lacks \"TITLE\""},
         .check = &ScenarioRunner::expectMenu},
        {.word = "settings",
         .forms = {"expect settings visible|hidden|absent", "expect settings has|lacks \"TEXT\""},
         .check = &ScenarioRunner::expectSettings},
        {.word = "status-item",
         .forms = {"expect status-item " + CommandTable::words(kStatusItemStates, "|")},
         .check = &ScenarioRunner::expectStatusItem},
        {.word = "agent", .forms = {"expect agent clicks N"}, .check = &ScenarioRunner::expectAgent},
    };
    return table;
}

void ScenarioRunner::expectUsage(const std::string& what) {
    fail("usage: " + CommandTable::usageLine(CommandTable::find(expectations(), what)->forms));
}

void ScenarioRunner::expect(const ScriptLine& line) {
    const auto& w = line.words;
    const Expectation* expectation = w.size() > 1 ? CommandTable::find(expectations(), w[1]) : nullptr;
    // Only the expectations of stored values take a JSON value.
    if (line.json && !(expectation && expectation->json)) unexpectedJson(w[0]);
    if (w.size() < 2) usage(w[0]);
    if (!expectation) fail("cannot expect \"" + w[1] + "\" (" + CommandTable::choices(expectations()) + ")");
    (this->*expectation->check)(line);
}

void ScenarioRunner::expectLog(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() < 4) expectUsage(w[1]);
    int count = 0;
    for (const auto& l : logLines())
        if (message(l).find(w[3]) != std::string::npos) ++count;
    if (w[2] == "has" && w.size() == 4) {
        if (count == 0) unmet(line, "no such line");
    } else if (w[2] == "lacks" && w.size() == 4) {
        if (count != 0) unmet(line, std::to_string(count) + " such line(s)");
    } else if (w[2] == "count" && w.size() == 5) {
        const double n = number(w[4]);
        if (count != n) unmet(line, std::to_string(count) + " such line(s)");
    } else {
        expectUsage(w[1]);
    }
}

void ScenarioRunner::expectWindow(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() < 4) expectUsage(w[1]);
    const auto* window = desktop_.agent.window(scriptWindowNumber(w[2]));
    if (!window) fail("there is no PiP window " + w[2]);
    const Rect f = window->frame;
    auto near = [](double a, double b) { return std::abs(a - b) <= 0.01; };
    if (w[3] == "at" && w.size() == 6) {
        if (!window->open) unmet(line, "window " + w[2] + " closed");
        if (!near(f.minX(), number(w[4])) || !near(f.minY(), number(w[5])))
            unmet(line, "window " + w[2] + " at " + LogFormat::point(f.origin));
    } else if (w[3] == "frame" && w.size() == 8) {
        if (!window->open) unmet(line, "window " + w[2] + " closed");
        if (!near(f.minX(), number(w[4])) || !near(f.minY(), number(w[5])) || !near(f.width(), number(w[6])) ||
            !near(f.height(), number(w[7])))
            unmet(line, "window " + w[2] + " with the frame " + LogFormat::rect(f));
    } else if (w[3] == "closed" && w.size() == 4) {
        if (window->open) unmet(line, "window " + w[2] + " open at " + LogFormat::rect(f));
    } else {
        expectUsage(w[1]);
    }
}

void ScenarioRunner::expectPref(const ScriptLine& line) {
    const auto& w = line.words;
    const std::string& what = w[1];
    PreferencesDomain& domain = preferencesFor(what);
    if (w.size() == 4 && w[3] == "absent" && !line.json) {
        if (auto v = domain.object(w[2])) unmet(line, what + " " + w[2] + " = " + shown(*v));
    } else if (w.size() == 3 && line.json) {
        const PlistValue expected = scriptValue(line);
        const auto v = domain.object(w[2]);
        if (!v) unmet(line, what + " " + w[2] + " absent");
        if (!sameValue(*v, expected)) unmet(line, what + " " + w[2] + " = " + shown(*v));
    } else {
        expectUsage(what);
    }
}

void ScenarioRunner::expectMenu(const ScriptLine& line) {
    const auto& w = line.words;
    const json items = describeMenu();
    auto find = [&](const std::string& title) -> const json* {
        if (!items.is_array()) return nullptr;
        for (const auto& item : items)
            if (item.contains("title") && item["title"] == title) return &item;
        return nullptr;
    };
    if (w.size() == 5 && w[2] == "item") {
        const json* item = find(w[3]);
        if (!item) unmet(line, "no menu item \"" + w[3] + "\"");
        const MenuItemState& state = CommandTable::choose(kMenuItemStates, w[4]);
        if ((*item)[state.field] != state.value) unmet(line, "menu item " + item->dump());
    } else if (w.size() == 4 && w[2] == "lacks") {
        if (find(w[3])) unmet(line, "a menu item \"" + w[3] + "\"");
    } else {
        expectUsage(w[1]);
    }
}

void ScenarioRunner::expectSettings(const ScriptLine& line) {
    const auto& w = line.words;
    const json s = describeSettings();
    if (w.size() == 3) {
        const std::string state = !s["exists"] ? "absent" : s["visible"] ? "visible" : "hidden";
        if (w[2] != "visible" && w[2] != "hidden" && w[2] != "absent")
            fail("expected visible, hidden or absent, found \"" + w[2] + "\"");
        if (state != w[2]) unmet(line, "settings " + state);
    } else if (w.size() == 4 && (w[2] == "has" || w[2] == "lacks")) {
        bool found = false;
        for (const auto& t : s["texts"])
            if (t.get<std::string>().find(w[3]) != std::string::npos) found = true;
        if (w[2] == "has" && !found) unmet(line, "no text containing \"" + w[3] + "\" in the settings window");
        if (w[2] == "lacks" && found) unmet(line, "\"" + w[3] + "\" in the settings window");
    } else {
        expectUsage(w[1]);
    }
}

void ScenarioRunner::expectStatusItem(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 3) expectUsage(w[1]);
    const json s = describeStatusItem();
    if (!CommandTable::choose(kStatusItemStates, w[2]).value(s)) unmet(line, "status-item " + s.dump());
}

void ScenarioRunner::expectAgent(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 4 || w[2] != "clicks") expectUsage(w[1]);
    const int clicks = describeAgent()["clicks"].get<int>();
    if (clicks != number(w[3])) unmet(line, "agent clicks " + std::to_string(clicks));
}

}  // namespace floatmere::sim
