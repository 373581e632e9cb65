#pragma once
// A simulated desktop on a fresh temporary home with an OpenWatcher on it.
// Position writes are recorded with their virtual time, and the window list
// can be replaced by a scripted answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/log.hpp"
#include "app/pip/open_watcher.hpp"
#include "app/placement/placement.hpp"
#include "platform/sim/sim_desktop.hpp"
#include "tests/support/temp_home.hpp"

namespace floatmere::testing {

inline constexpr double kTick = 1.0 / 120;
// An opening animation of the window server so slow that the shown frame
// stays where it started for the whole test.
inline constexpr double kForever = 1e12;

struct PositionWrite {
    double time;
    int window;
    Point position;
};

struct SizeWrite {
    double time;
    int window;
    Size size;
};

// The simulated Accessibility interface, with every position write noted,
// and every size write asked for, taken or not.
class RecordingAccessibility final : public Accessibility {
public:
    RecordingAccessibility(sim::SimAccessibility& inner, const Clock& clock) : inner_(inner), clock_(clock) {}

    bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
    bool isProcessTrustedWithPrompt() override { return inner_.isProcessTrustedWithPrompt(); }
    AXElementRef applicationElement(std::int32_t pid) override { return inner_.applicationElement(pid); }
    AXAnswer<std::vector<AXElementRef>> windows(const AXElementRef& application) override {
        return inner_.windows(application);
    }
    AXAnswer<WindowValue> read(const AXElementRef& window, WindowAttribute attribute) override {
        return inner_.read(window, attribute);
    }
    AXAnswer<bool> isSizeSettable(const AXElementRef& window) override { return inner_.isSizeSettable(window); }
    AXError setPosition(const AXElementRef& window, Point origin) override {
        if (!inner_.pointValuesFail)
            writes.push_back({clock_.now(), sim::SimAccessibility::windowNumber(*window), origin});
        return inner_.setPosition(window, origin);
    }
    AXError setSize(const AXElementRef& window, Size size) override {
        if (!inner_.sizeValuesFail)
            sizeWrites.push_back({clock_.now(), sim::SimAccessibility::windowNumber(*window), size});
        return inner_.setSize(window, size);
    }
    // Background writes are noted when they have been made, as the main
    // queue hears of them; like the others, whether or not they took.
    bool writeInBackground(const AXElementRef& window, const BackgroundWrite& write,
                           std::function<void(BackgroundWriteResult)> done) override {
        const int number = sim::SimAccessibility::windowNumber(*window);
        return inner_.writeInBackground(window, write,
                                        [this, number, write, done = std::move(done)](BackgroundWriteResult result) {
                                            if (write.size && result.size != AXError::illegalArgument)
                                                sizeWrites.push_back({clock_.now(), number, *write.size});
                                            writes.push_back({clock_.now(), number, write.origin});
                                            if (done) done(result);
                                        });
    }
    void withdrawInBackground(const AXElementRef& window) override { inner_.withdrawInBackground(window); }
    void readFrameInBackground(const AXElementRef& window,
                               std::function<void(AXAnswer<Point>, AXAnswer<Size>)> done) override {
        inner_.readFrameInBackground(window, std::move(done));
    }
    std::unique_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback,
                                               AXError& status) override {
        return inner_.createObserver(pid, callback, status);
    }

    std::vector<PositionWrite> writes;
    std::vector<SizeWrite> sizeWrites;

private:
    sim::SimAccessibility& inner_;
    const Clock& clock_;
};

// The simulated window list, or a scripted answer instead.
class ScriptedWindowServer final : public WindowServer {
public:
    explicit ScriptedWindowServer(sim::SimWindowServer& inner) : inner_(inner) {}
    std::optional<std::vector<WindowInfo>> onScreenWindows() override {
        return scripted ? *scripted : inner_.onScreenWindows();
    }
    std::optional<std::optional<std::vector<WindowInfo>>> scripted;

private:
    sim::SimWindowServer& inner_;
};

class PiPDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { desktop.accessibility.trusted = true; }

    // Lets every animation and placing time run out, then checks that nothing
    // keeps the watcher alive once its owner lets go.
    void TearDown() override {
        for (const auto& w : desktop.agent.windows()) desktop.agent.close(w.number);
        desktop.clock.advance(2.0);
        const std::weak_ptr<OpenWatcher> weak = watcher;
        watcher.reset();
        EXPECT_TRUE(weak.expired()) << "something still holds the watcher";
    }

    // A window of the agent whose accessibility frame is already `final`
    // while the window server shows it moved by `shownOffset`.
    int open(const Rect& final, Point shownOffset = {}, double duration = kForever) {
        const Rect from(final.minX() + shownOffset.x, final.minY() + shownOffset.y, final.width(), final.height());
        return desktop.agent.open(final, from, duration);
    }
    AXElementRef element(int window) { return desktop.accessibility.windowElement(window); }
    Rect frameOf(int window) const { return desktop.agent.window(window)->frame; }

    // The log's messages, without their dates.
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        std::ifstream in(log.url());
        for (std::string line; std::getline(in, line);) lines.push_back(line.size() > 21 ? line.substr(21) : line);
        return lines;
    }
    std::vector<PositionWrite> writesTo(int window) const {
        std::vector<PositionWrite> list;
        for (const auto& w : accessibility.writes)
            if (w.window == window) list.push_back(w);
        return list;
    }

    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    RecordingAccessibility accessibility{desktop.accessibility, desktop.clock};
    ScriptedWindowServer windowServer{desktop.windowServer};
    Platform platform{desktop.clock,     desktop.workspace,        accessibility,       windowServer,
                      desktop.screens,   desktop.events,           desktop.preferences, desktop.environment,
                      desktop.loginItem, desktop.safariExtensions, desktop.application};
    Log log{desktop.clock, desktop.environment};
    PiPHolder holder;
    PermissionGate permission{desktop.clock, accessibility};
    AgentWindows windows{platform, holder, permission, log};
    Placement placement{desktop.preferences.standard(), desktop.screens};
    PiPGlide glide{desktop.clock, windowServer, windows, holder};
    Glides glides{windows, glide, permission, placement, log};
    std::shared_ptr<OpenWatcher> watcher =
        std::make_shared<OpenWatcher>(platform, windows, holder, glides, permission, placement, log);

    // Glides a newly opened window, at `final`, from where it is shown to
    // `target`, or to the `sized` frame.
    void animateOpening(int window, const Rect& final, Point target, bool soft,
                        const std::optional<Rect>& sized = std::nullopt) {
        glides.start(GlideIntents::Kind::opening, PiPWindow{element(window), final},
                     GlideIntents::Plan{target, sized, soft});
    }

    // Whether a glide is under way.
    bool gliding() const { return glide.phase() != PiPGlide::Phase::idle; }
};

}  // namespace floatmere::testing
