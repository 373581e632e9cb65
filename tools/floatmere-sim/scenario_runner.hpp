#pragma once
// floatmere-sim's interpreter: plays scripts against the simulated desktop,
// running the application exactly as its entry point does.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/sim_desktop.hpp"
#include "tools/floatmere-sim/path_causes.hpp"
#include "tools/floatmere-sim/scenario_script.hpp"

namespace floatmere::sim {

enum class OutputFormat { text, json };

// An expectation that did not hold: exit status 1.
class ExpectationFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    bool located = false;  // the message names its file and line already
};

class ScenarioRunner {
public:
    ScenarioRunner(SimDesktop& desktop, OutputFormat format, std::ostream& out, std::string baseFolder);

    // Runs the lines in order; throws ScriptError or ExpectationFailed with
    // the file and line in the message.
    void run(const std::vector<ScriptLine>& lines);

    bool appRunning() const { return appRunning_; }

    // Every form of every command, one a line, in the table's order.
    static std::vector<std::string> commandForms();

private:
    // One command of the script language: the table of them dispatches each
    // line and holds what a refusal of its form says.
    struct Command {
        const char* word;
        // How many words follow, when always that many: the runner counts
        // them before the command runs. The others check their own form.
        std::optional<std::size_t> arguments = {};
        // Every form the command takes, as --help lists them; "usage: "
        // shows them when the command refuses its form.
        std::vector<std::string> forms = {};
        // It may end in "= JSON" (for expect: when its expectation may).
        bool json = false;
        void (ScenarioRunner::*run)(const ScriptLine&);
    };
    // What `expect WHAT` can check, one row for each WHAT.
    struct Expectation {
        const char* word;
        std::vector<std::string> forms;  // as Command's forms
        bool json = false;
        void (ScenarioRunner::*check)(const ScriptLine&);
    };
    // What `print WHAT` shows: the fields its JSON object has after "print"
    // and "at", and the same drawn readably for text format.
    struct PrintTarget {
        const char* word;
        nlohmann::ordered_json (*describe)(ScenarioRunner& runner);
        void (*text)(std::ostream& out, const nlohmann::ordered_json& object);
    };
    static const std::vector<Command>& commands();
    static const std::vector<Expectation>& expectations();
    static const std::vector<PrintTarget>& printTargets();
    // Refuse the line's form with its command's (or expectation's) usage.
    [[noreturn]] static void usage(const std::string& command);
    [[noreturn]] static void expectUsage(const std::string& what);
    [[noreturn]] static void unexpectedJson(const std::string& command);

    void step();
    void execute(const ScriptLine& line);
    void runApplication();
    void settle();  // runs what is due and echoes new log lines
    void requireRunning() const;

    // The commands, as the table lists them.
    void clock(const ScriptLine& line);
    void wait(const ScriptLine& line);
    void say(const ScriptLine& line);
    void launch(const ScriptLine& line);
    void quit(const ScriptLine& line);
    void screen(const ScriptLine& line);
    void screens(const ScriptLine& line);
    void pref(const ScriptLine& line);  // and group-pref
    void trust(const ScriptLine& line);
    void agent(const ScriptLine& line);
    void loginItem(const ScriptLine& line);
    void safariExtension(const ScriptLine& line);
    void pip(const ScriptLine& line);
    void mouse(const ScriptLine& line);
    void dragOver(const ScriptLine& line);
    void events(const ScriptLine& line);
    void tapDisabled(const ScriptLine& line);
    void reopen(const ScriptLine& line);
    void activate(const ScriptLine& line);  // and deactivate
    void menu(const ScriptLine& line);
    void settings(const ScriptLine& line);
    void print(const ScriptLine& line);
    void picture(const ScriptLine& line);
    void expect(const ScriptLine& line);

    // The expectations, as their table lists them.
    void expectLog(const ScriptLine& line);
    void expectWindow(const ScriptLine& line);
    void expectPref(const ScriptLine& line);  // and group-pref
    void expectMenu(const ScriptLine& line);
    void expectSettings(const ScriptLine& line);
    void expectStatusItem(const ScriptLine& line);
    void expectAgent(const ScriptLine& line);

    // What `print` shows, as JSON (expectations read it too).
    nlohmann::ordered_json describeWindows();
    nlohmann::ordered_json describeMenu();
    nlohmann::ordered_json describeStatusItem();
    nlohmann::ordered_json describeSettings();
    nlohmann::ordered_json describeAgent();
    nlohmann::ordered_json describeApp();
    nlohmann::ordered_json describeCalls();
    std::vector<std::string> logLines() const;

    std::string path(const std::string& file) const;
    SimUIWindow* settingsWindow() const;
    // The domain a `pref` or `group-pref` command works on.
    SimPreferencesDomain& preferencesFor(const std::string& command) const;

    SimDesktop& desktop_;
    OutputFormat format_;
    std::ostream& out_;
    std::string baseFolder_;

    const std::vector<ScriptLine>* lines_ = nullptr;
    std::size_t next_ = 0;
    std::size_t executed_ = 0;
    bool appRunning_ = false;
    bool screenCommandSeen_ = false;
    PathCauses paths_;              // what moved each window, for the desktop picture
    std::uintmax_t logEchoed_ = 0;  // bytes of the log already shown
};

}  // namespace floatmere::sim
