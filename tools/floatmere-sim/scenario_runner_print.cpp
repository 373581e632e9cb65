// What the runner's `print` shows: one JSON object each, drawn readably in
// text format.
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/core/identity.hpp"
#include "app/core/log_format.hpp"
#include "lib/plist_json.hpp"
#include "tools/floatmere-sim/command_table.hpp"
#include "tools/floatmere-sim/scenario_runner.hpp"

namespace floatmere::sim {

namespace {

// Print objects keep their keys in the order they are listed.
using json = nlohmann::ordered_json;

json rectJson(const Rect& r) { return json::array({r.minX(), r.minY(), r.width(), r.height()}); }

const char* typeName(EventType type) {
    switch (type) {
        case EventType::leftMouseDown: return "down";
        case EventType::leftMouseDragged: return "dragged";
        case EventType::leftMouseUp: return "up";
        default: return "other";
    }
}

std::string rectText(const json& r) {
    if (!r.is_array() || r.size() != 4) return "-";
    return LogFormat::rect(Rect(r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()));
}

std::string yesNo(const json& v, const char* yes, const char* no) { return v == true ? yes : no; }

[[noreturn]] void fail(const std::string& reason) { throw ScriptError(reason); }

std::string jsonText(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// An object of one field: what most print targets add.
json field(const char* key, json value) { return json{{key, std::move(value)}}; }

json domainJson(const SimPreferencesDomain& domain) { return PlistJson::toJson(PlistValue(domain.all())); }

// Each print target drawn for text format, from its JSON object.

void logText(std::ostream& out, const json& o) {
    out << "log at " << o["at"].get<std::string>() << " (" << o["lines"].size() << " lines)\n";
    for (const auto& l : o["lines"]) out << "  " << l.get<std::string>() << "\n";
}

void windowsText(std::ostream& out, const json& o) {
    out << "PiP windows at " << o["at"].get<std::string>() << ":\n";
    if (o["windows"].empty()) out << "  (none)\n";
    for (const auto& w : o["windows"]) {
        std::ostringstream row;
        row << "  " << std::setw(3) << w["n"].get<int>() << "  " << std::left << std::setw(7)
            << (w["open"] == true ? "open" : "closed") << " at " << std::setw(34) << rectText(w["frame"]) << " shown "
            << (w["shown"].is_null() ? "-" : rectText(w["shown"]));
        out << row.str() << "\n";
    }
}

void domainText(std::ostream& out, const char* title, const json& o) {
    out << title << " at " << o["at"].get<std::string>() << ":\n";
    if (o["value"].empty()) out << "  (empty)\n";
    for (const auto& [key, value] : o["value"].items())
        out << "  " << key << " = " << value.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
}

void menuText(std::ostream& out, const json& o) {
    out << "status menu at " << o["at"].get<std::string>() << ":\n";
    if (o["items"].is_null()) {
        out << "  (no menu)\n";
        return;
    }
    for (const auto& item : o["items"]) {
        if (item.contains("separator")) {
            out << "  ----------------------------\n";
            continue;
        }
        std::string line =
            std::string("  ") + (item["checked"] == true ? "✓ " : "  ") + item["title"].get<std::string>();
        if (!item["key"].get<std::string>().empty()) line += "   ⌘" + item["key"].get<std::string>();
        if (item["enabled"] == false) line += "   (disabled)";
        out << line << "\n";
    }
}

void statusItemText(std::ostream& out, const json& o) {
    const std::string at = o["at"].get<std::string>();
    if (o["exists"] != true) {
        out << "status item at " << at << ": none\n";
        return;
    }
    out << "status item at " << at << ": " << yesNo(o["visible"], "visible", "hidden") << ", "
        << yesNo(o["dimmed"], "dimmed", "not dimmed") << ", symbol \""
        << (o["symbol"].is_null() ? "" : o["symbol"].get<std::string>()) << "\" ("
        << (o["description"].is_null() ? "" : o["description"].get<std::string>()) << ")\n";
}

void settingsText(std::ostream& out, const json& o) {
    const std::string at = o["at"].get<std::string>();
    if (o["exists"] != true) {
        out << "settings window at " << at << ": none\n";
        return;
    }
    out << "settings window \"" << o["title"].get<std::string>() << "\" at " << at << ": "
        << yesNo(o["visible"], "visible", "hidden") << ", frame " << rectText(o["frame"]) << "\n";
    // Indented without the bar that marks Floatmere's own log lines.
    for (const auto& t : o["texts"]) out << "    " << t.get<std::string>() << "\n";
    out << "  switches:";
    for (const auto& [option, on] : o["switches"].items()) out << " " << option << (on == true ? " on," : " off,");
    out << "\n";
}

void agentText(std::ostream& out, const json& o) {
    out << "PiP agent at " << o["at"].get<std::string>() << ": pid "
        << (o["pid"].is_null() ? std::string("(not running)") : std::to_string(o["pid"].get<int>())) << ", "
        << o["clicks"].get<int>() << " click(s), " << o["events"].size() << " event(s) received\n";
    for (const auto& e : o["events"]) {
        out << "  " << std::left << std::setw(8) << e["type"].get<std::string>() << " at "
            << LogFormat::point({e["x"].get<double>(), e["y"].get<double>()})
            << (e["window"].is_null() ? std::string(" outside PiP windows")
                                      : " in window " + std::to_string(e["window"].get<int>()))
            << (e["marked"] == true ? ", replayed by Floatmere" : "") << "\n";
    }
}

void appText(std::ostream& out, const json& o) {
    out << "application at " << o["at"].get<std::string>() << ": " << yesNo(o["running"], "running", "not running")
        << ", " << yesNo(o["active"], "active", "inactive") << ", event tap "
        << (o["tap"] == true ? (o["tapEnabled"] == true ? "on" : "off") : "none") << ", " << o["prompts"].get<int>()
        << " permission prompt(s), " << o["extensionPreferences"].get<int>()
        << " request(s) for Safari's extension settings\n";
    for (const auto& u : o["opened"]) out << "  opened " << u.get<std::string>() << "\n";
}

void callsText(std::ostream& out, const json& o) {
    out << "calls to other processes at " << o["at"].get<std::string>() << ": " << o["accessibilityReads"].get<int>()
        << " accessibility read(s), " << o["accessibilityWrites"].get<int>() << " accessibility write(s), "
        << o["observerRegistrations"].get<int>() << " observer registration(s), " << o["windowLists"].get<int>()
        << " window list(s), " << o["runningApplications"].get<int>()
        << " running-application query(ies); the pointer waited at most "
        << LogFormat::real(std::round(o["tapLatencyMax"].get<double>() * 1e6) / 1e3) << " ms\n";
}

}  // namespace

// What `print` shows, in the order the scenario language lists it.
const std::vector<ScenarioRunner::PrintTarget>& ScenarioRunner::printTargets() {
    static const std::vector<PrintTarget> table = {
        {"log", [](ScenarioRunner& r) { return field("lines", r.logLines()); }, logText},
        {"windows", [](ScenarioRunner& r) { return field("windows", r.describeWindows()); }, windowsText},
        {"prefs", [](ScenarioRunner& r) { return field("value", domainJson(r.desktop_.preferences.standardDomain())); },
         [](std::ostream& out, const json& o) { domainText(out, "preferences", o); }},
        {"group-prefs",
         [](ScenarioRunner& r) { return field("value", domainJson(r.desktop_.preferences.groupDomain())); },
         [](std::ostream& out, const json& o) { domainText(out, "group preferences", o); }},
        {"menu", [](ScenarioRunner& r) { return field("items", r.describeMenu()); }, menuText},
        {"status-item", [](ScenarioRunner& r) { return r.describeStatusItem(); }, statusItemText},
        {"settings", [](ScenarioRunner& r) { return r.describeSettings(); }, settingsText},
        {"agent", [](ScenarioRunner& r) { return r.describeAgent(); }, agentText},
        {"app", [](ScenarioRunner& r) { return r.describeApp(); }, appText},
        {"calls", [](ScenarioRunner& r) { return r.describeCalls(); }, callsText},
    };
    return table;
}

void ScenarioRunner::print(const ScriptLine& line) {
    const std::string& what = line.words[1];
    json object = {{"print", what}, {"at", LogFormat::isoDate(desktop_.clock.now())}};
    const PrintTarget* target = CommandTable::find(printTargets(), what);
    if (!target) fail("cannot print \"" + what + "\" (" + CommandTable::words(printTargets(), ", ") + ")");
    object.update(target->describe(*this));
    if (format_ == OutputFormat::json)
        out_ << jsonText(object) << "\n";
    else
        target->text(out_, object);
}

std::vector<std::string> ScenarioRunner::logLines() const {
    std::vector<std::string> lines;
    std::ifstream in(desktop_.home + Identity::kLogFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

json ScenarioRunner::describeWindows() {
    json list = json::array();
    for (const auto& w : desktop_.agent.windows()) {
        const auto shown = desktop_.agent.shownFrame(w);
        list.push_back({{"n", w.number},
                        {"open", w.open},
                        {"frame", rectJson(w.frame)},
                        {"shown", shown ? rectJson(*shown) : json(nullptr)}});
    }
    return list;
}

json ScenarioRunner::describeMenu() {
    const auto* item = appRunning_ ? desktop_.application.statusBarItem() : nullptr;
    if (!item || !item->menu()) return nullptr;
    json items = json::array();
    for (const auto& m : item->menu()->items) {
        if (m.separator) {
            items.push_back({{"separator", true}});
            continue;
        }
        items.push_back({{"title", m.title},
                         {"enabled", SimApplication::isEnabled(m)},
                         {"checked", m.on},
                         {"key", m.keyEquivalent}});
    }
    return items;
}

json ScenarioRunner::describeStatusItem() {
    const auto* item = appRunning_ ? desktop_.application.statusBarItem() : nullptr;
    if (!item)
        return {
            {"exists", false}, {"visible", false}, {"dimmed", false}, {"symbol", nullptr}, {"description", nullptr}};
    return {
        {"exists", true},
        {"visible", item->isVisible()},
        {"dimmed", item->appearsDisabled()},
        {"symbol", item->symbolName() ? json(*item->symbolName()) : json(nullptr)},
        {"description", item->accessibilityDescription() ? json(*item->accessibilityDescription()) : json(nullptr)}};
}

json ScenarioRunner::describeSettings() {
    const auto* window = settingsWindow();
    if (!window)
        return {{"exists", false},  {"visible", false},       {"title", nullptr},           {"styleMask", nullptr},
                {"frame", nullptr}, {"texts", json::array()}, {"switches", json::object()}, {"view", nullptr}};
    json switches = json::object();
    for (const auto& [option, on] : window->switches()) switches[option] = on;
    return {{"exists", true},
            {"visible", window->isVisible()},
            {"title", window->title()},
            {"styleMask", window->styleMask()},
            {"frame", rectJson(window->frame())},
            {"texts", window->texts()},
            {"switches", switches},
            {"view", window->description()}};
}

json ScenarioRunner::describeAgent() {
    json events = json::array();
    for (const auto& e : desktop_.events.received())
        events.push_back({{"type", typeName(e.type)},
                          {"x", e.location.x},
                          {"y", e.location.y},
                          {"window", e.window ? json(*e.window) : json(nullptr)},
                          {"marked", e.marked}});
    const auto pid = desktop_.agent.pid();
    return {{"pid", pid ? json(*pid) : json(nullptr)}, {"events", events}, {"clicks", desktop_.agentInput.clicks()}};
}

json ScenarioRunner::describeApp() {
    return {{"running", appRunning_},
            {"active", appRunning_ && desktop_.application.isActive()},
            {"tap", desktop_.events.hasTap()},
            {"tapEnabled", desktop_.events.tapEnabled()},
            {"prompts", desktop_.accessibility.prompts},
            {"opened", desktop_.workspace.opened()},
            {"extensionPreferences", desktop_.safariExtensions.preferenceRequests}};
}

json ScenarioRunner::describeCalls() {
    const auto calls = desktop_.calls();
    return {{"accessibilityReads", calls.accessibilityReads},
            {"accessibilityWrites", calls.accessibilityWrites},
            {"observerRegistrations", calls.observerRegistrations},
            {"windowLists", calls.windowLists},
            {"runningApplications", calls.runningApplications},
            // To the microsecond: the clock, counting seconds since 1970,
            // holds little more.
            {"tapLatencyMax", std::round(desktop_.events.tapLatencyMax() * 1e6) / 1e6}};
}

}  // namespace floatmere::sim
