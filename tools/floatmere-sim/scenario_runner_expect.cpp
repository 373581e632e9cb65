// The runner's `expect` commands.
#include <cmath>

#include "app/core/log_format.hpp"
#include "lib/plist_json.hpp"
#include "tools/floatmere-sim/scenario_runner.hpp"

namespace floatmere::sim {

namespace {

using json = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& reason) { throw ScriptError(reason); }
[[noreturn]] void unmet(const std::string& what) { throw ExpectationFailed(what); }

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

}  // namespace

void ScenarioRunner::expect(const ScriptLine& line) {
    const auto& w = line.words;
    // Only the expectations of stored values take a JSON value.
    const bool storedValue = w.size() > 1 && (w[1] == "pref" || w[1] == "group-pref");
    if (line.json && !storedValue) unexpectedJson(w[0]);
    if (w.size() < 2) usage(w[0]);
    const std::string& what = w[1];

    if (what == "log") {
        if (w.size() < 4) fail("usage: expect log has|lacks \"TEXT\", or expect log count \"TEXT\" N");
        int count = 0;
        for (const auto& l : logLines())
            if (message(l).find(w[3]) != std::string::npos) ++count;
        if (w[2] == "has" && w.size() == 4) {
            if (count == 0) unmet("the log has no line containing \"" + w[3] + "\"");
        } else if (w[2] == "lacks" && w.size() == 4) {
            if (count != 0) unmet("the log has " + std::to_string(count) + " line(s) containing \"" + w[3] + "\"");
        } else if (w[2] == "count" && w.size() == 5) {
            const double n = number(w[4]);
            if (count != n)
                unmet("expected " + w[4] + " log line(s) containing \"" + w[3] + "\", found " + std::to_string(count));
        } else {
            fail("usage: expect log has|lacks \"TEXT\", or expect log count \"TEXT\" N");
        }
    } else if (what == "window") {
        if (w.size() < 4) fail("usage: expect window N at X Y | frame X Y W H | closed");
        const auto* window = desktop_.agent.window(scriptWindowNumber(w[2]));
        if (!window) fail("there is no PiP window " + w[2]);
        const Rect f = window->frame;
        auto near = [](double a, double b) { return std::abs(a - b) <= 0.01; };
        if (w[3] == "at" && w.size() == 6) {
            if (!window->open) unmet("window " + w[2] + " is closed");
            if (!near(f.minX(), number(w[4])) || !near(f.minY(), number(w[5])))
                unmet("window " + w[2] + " is at " + LogFormat::point(f.origin));
        } else if (w[3] == "frame" && w.size() == 8) {
            if (!window->open) unmet("window " + w[2] + " is closed");
            if (!near(f.minX(), number(w[4])) || !near(f.minY(), number(w[5])) || !near(f.width(), number(w[6])) ||
                !near(f.height(), number(w[7])))
                unmet("window " + w[2] + " has the frame " + LogFormat::rect(f));
        } else if (w[3] == "closed" && w.size() == 4) {
            if (window->open) unmet("window " + w[2] + " is open at " + LogFormat::rect(f));
        } else {
            fail("usage: expect window N at X Y | frame X Y W H | closed");
        }
    } else if (what == "pref" || what == "group-pref") {
        PreferencesDomain& domain = preferencesFor(what);
        if (w.size() == 4 && w[3] == "absent" && !line.json) {
            if (auto v = domain.object(w[2])) unmet(what + " " + w[2] + " is " + shown(*v));
        } else if (w.size() == 3 && line.json) {
            const PlistValue expected = scriptValue(line);
            const auto v = domain.object(w[2]);
            if (!v) unmet(what + " " + w[2] + " is absent");
            if (!sameValue(*v, expected)) unmet(what + " " + w[2] + " is " + shown(*v));
        } else {
            fail("usage: expect " + what + " KEY = JSON | expect " + what + " KEY absent");
        }
    } else if (what == "menu") {
        const json items = describeMenu();
        auto find = [&](const std::string& title) -> const json* {
            if (!items.is_array()) return nullptr;
            for (const auto& item : items)
                if (item.contains("title") && item["title"] == title) return &item;
            return nullptr;
        };
        if (w.size() == 5 && w[2] == "item") {
            const json* item = find(w[3]);
            if (!item) unmet("the menu has no item \"" + w[3] + "\"");
            const std::string& state = w[4];
            bool holds;
            if (state == "enabled")
                holds = (*item)["enabled"] == true;
            else if (state == "disabled")
                holds = (*item)["enabled"] == false;
            else if (state == "checked")
                holds = (*item)["checked"] == true;
            else if (state == "unchecked")
                holds = (*item)["checked"] == false;
            else
                fail("expected enabled, disabled, checked or unchecked, found \"" + state + "\"");
            if (!holds) unmet("menu item \"" + w[3] + "\" is " + item->dump());
        } else if (w.size() == 4 && w[2] == "lacks") {
            if (find(w[3])) unmet("the menu has an item \"" + w[3] + "\"");
        } else {
            fail("usage: expect menu item \"TITLE\" enabled|disabled|checked|unchecked | expect menu lacks \"TITLE\"");
        }
    } else if (what == "settings") {
        const json s = describeSettings();
        if (w.size() == 3) {
            const std::string state = !s["exists"] ? "absent" : s["visible"] ? "visible" : "hidden";
            if (w[2] != "visible" && w[2] != "hidden" && w[2] != "absent")
                fail("expected visible, hidden or absent, found \"" + w[2] + "\"");
            if (state != w[2]) unmet("the settings window is " + state);
        } else if (w.size() == 4 && (w[2] == "has" || w[2] == "lacks")) {
            bool found = false;
            for (const auto& t : s["texts"])
                if (t.get<std::string>().find(w[3]) != std::string::npos) found = true;
            if (w[2] == "has" && !found) unmet("the settings window shows no text containing \"" + w[3] + "\"");
            if (w[2] == "lacks" && found) unmet("the settings window shows \"" + w[3] + "\"");
        } else {
            fail("usage: expect settings visible|hidden|absent | expect settings has|lacks \"TEXT\"");
        }
    } else if (what == "status-item") {
        if (w.size() != 3) fail("usage: expect status-item visible|hidden|dimmed|undimmed");
        const json s = describeStatusItem();
        bool holds;
        if (w[2] == "visible")
            holds = s["exists"] == true && s["visible"] == true;
        else if (w[2] == "hidden")
            holds = !(s["exists"] == true && s["visible"] == true);
        else if (w[2] == "dimmed")
            holds = s["dimmed"] == true;
        else if (w[2] == "undimmed")
            holds = s["dimmed"] == false;
        else
            fail("expected visible, hidden, dimmed or undimmed, found \"" + w[2] + "\"");
        if (!holds) unmet("the status item is " + s.dump());
    } else if (what == "agent") {
        if (w.size() != 4 || w[2] != "clicks") fail("usage: expect agent clicks N");
        const int clicks = describeAgent()["clicks"].get<int>();
        if (clicks != number(w[3])) unmet("the agent received " + std::to_string(clicks) + " click(s)");
    } else {
        fail("cannot expect \"" + what + "\"");
    }
}

}  // namespace floatmere::sim
