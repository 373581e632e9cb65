#pragma once
// A window of the simulated desktop whose content view controller hosts a
// view description. The view is drawn when the window is made and again on
// the main queue after each invalidation notice, so that the redraw reads the
// values as they stand after the change; the window's size follows the laid
// out view, its top edge staying where it is. What was drawn last is kept
// for inspection, and the simulated user can flip its switches, press its
// buttons and close it with the close button.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/platform.hpp"
#include "platform/sim/sim_view_layout.hpp"

namespace floatmere::sim {

class SimApplication;
class SimClock;
class SimScreens;

class SimUIWindow final : public Window {
public:
    SimUIWindow(SimApplication& application, SimClock& clock, const SimScreens& screens,
                std::shared_ptr<HostedView> content);
    ~SimUIWindow() override;
    SimUIWindow(const SimUIWindow&) = delete;
    SimUIWindow& operator=(const SimUIWindow&) = delete;

    void setTitle(const std::string& title) override { title_ = title; }
    void setStyleMask(unsigned mask) override { styleMask_ = mask; }
    void setReleasedWhenClosed(bool released) override { releasedWhenClosed_ = released; }
    // Horizontally centred on the main screen's visible area, and somewhat
    // above its middle, as AppKit places a centred window.
    void center() override;
    void makeKeyAndOrderFront() override;
    bool isVisible() const override { return visible_; }
    // A sheet over the window until the user answers it. While it is there
    // the window's own controls and its close button take no input, as on a
    // Mac; a question asked meanwhile waits for the one shown to be answered.
    void ask(const Question& question, std::function<void(std::size_t)> answer) override;

    const std::string& title() const { return title_; }
    unsigned styleMask() const { return styleMask_; }
    bool releasedWhenClosed() const { return releasedWhenClosed_; }
    bool isKey() const { return key_; }
    // In screen space (origin bottom-left of the primary display), title bar included.
    const Rect& frame() const { return frame_; }
    int centerings() const { return centerings_; }
    int ordersFront() const { return ordersFront_; }
    int draws() const { return draws_; }

    // What was drawn last.
    const ViewNode& view() const { return view_; }
    const LaidOutNode& layout() const { return layout_; }
    // Labels and button titles in reading order, as shown (without a string
    // table, a localisation key is shown as it is), then those of the sheet:
    // its message, its detail and its buttons.
    std::vector<std::string> texts() const;
    // The question on the window's sheet, if one is shown.
    const Question* sheet() const { return sheets_.empty() ? nullptr : &sheets_.front().question; }
    // Each switch's option and position.
    std::map<std::string, bool> switches() const;
    nlohmann::json description() const;

    // The simulated user. Each answers none when done, or why it could not
    // be done. A switch already in the wanted position is left alone. While
    // a sheet is shown, a press chooses one of its buttons.
    std::optional<std::string> flipSwitch(const std::string& option, bool on);
    std::optional<std::string> pressButton(const std::string& title);
    std::optional<std::string> close();
    // The user drags the window by its title bar to a new origin (screen space).
    std::optional<std::string> moveTo(Point origin);

    // Draws the hosted view now.
    void redraw();

    // The application object's bookkeeping: another window became key.
    void resignKey() { key_ = false; }

private:
    SimApplication& application_;
    SimClock& clock_;
    const SimScreens& screens_;
    std::shared_ptr<HostedView> content_;
    Subscription invalidation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool redrawPending_ = false;

    std::string title_;
    // windowWithContentViewController: gives a titled, closable, miniaturizable, resizable window.
    unsigned styleMask_ = StyleMask::titled | StyleMask::closable | StyleMask::miniaturizable | StyleMask::resizable;
    bool releasedWhenClosed_ = true;  // NSWindow's default
    bool visible_ = false;
    bool key_ = false;
    Rect frame_;
    int centerings_ = 0;
    int ordersFront_ = 0;
    int draws_ = 0;

    ViewNode view_;
    LaidOutNode layout_;

    struct Sheet {
        Question question;
        std::function<void(std::size_t)> answer;
    };
    std::deque<Sheet> sheets_;  // the one shown first
};

}  // namespace floatmere::sim
