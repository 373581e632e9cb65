#include "platform/sim/sim_ui_window.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sim/sim_application.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_screens.hpp"

namespace floatmere::sim {

namespace {

using Kind = ViewNode::Kind;

void collectTexts(const ViewNode& n, std::vector<std::string>& out) {
    if (n.kind == Kind::text || n.kind == Kind::button) out.push_back(n.text);
    for (const auto& c : n.children) collectTexts(c, out);
}

void collectSwitches(const ViewNode& n, std::map<std::string, bool>& out) {
    if (n.kind == Kind::toggle) out.emplace(n.option, n.isOn);
    for (const auto& c : n.children) collectSwitches(c, out);
}

// The nodes' words that match, in reading order, as a sentence lists them:
// "freeDragging, softOpening or openAtLogin".
template <class Match, class Word>
std::string choices(const ViewNode& root, const Match& match, const Word& word) {
    std::vector<std::string> found;
    const auto collect = [&](const auto& self, const ViewNode& n) -> void {
        if (match(n)) found.push_back(word(n));
        for (const auto& c : n.children) self(self, c);
    };
    collect(collect, root);
    std::string text;
    for (std::size_t i = 0; i < found.size(); ++i)
        text += (i == 0 ? "" : i + 1 == found.size() ? " or " : ", ") + found[i];
    return text;
}

// The first node in reading order that matches.
template <class Match>
const ViewNode* find(const ViewNode& n, const Match& match) {
    if (match(n)) return &n;
    for (const auto& c : n.children)
        if (const ViewNode* found = find(c, match)) return found;
    return nullptr;
}

}  // namespace

SimUIWindow::SimUIWindow(SimApplication& application, SimClock& clock, const SimScreens& screens,
                         std::shared_ptr<HostedView> content)
    : application_(application), clock_(clock), screens_(screens), content_(std::move(content)) {
    // The toolkit redraws on the next pass of the run loop, when the change
    // that was announced has been made.
    invalidation_ = content_->observeInvalidation([this, alive = std::weak_ptr<bool>(alive_)] {
        if (redrawPending_) return;
        redrawPending_ = true;
        clock_.post([this, alive] {
            if (alive.lock()) redraw();
        });
    });
    redraw();
}

SimUIWindow::~SimUIWindow() {
    invalidation_.reset();
    application_.removed(this);
}

void SimUIWindow::redraw() {
    redrawPending_ = false;
    view_ = content_->body();
    layout_ = SimViewLayout::layout(view_);
    ++draws_;
    // The window takes the view's size and keeps its top edge.
    const Size size{layout_.frame.width(), layout_.frame.height() + SimViewLayout::kTitleBarHeight};
    if (size == frame_.size) return;
    const double top = draws_ == 1 ? size.height : frame_.maxY();
    frame_ = Rect(frame_.minX(), top - size.height, size.width, size.height);
}

void SimUIWindow::center() {
    ++centerings_;
    const auto screen = screens_.mainScreen();
    if (!screen) return;
    const Rect& visible = screen->visibleFrame;
    const double spare = visible.height() - frame_.height();
    // Windows sit on whole points.
    frame_.origin = {std::round(visible.minX() + (visible.width() - frame_.width()) / 2),
                     std::round(visible.minY() + spare * 2 / 3)};
}

void SimUIWindow::makeKeyAndOrderFront() {
    ++ordersFront_;
    visible_ = true;
    key_ = true;
    application_.broughtToFront(this);
}

std::vector<std::string> SimUIWindow::texts() const {
    std::vector<std::string> out;
    collectTexts(view_, out);
    if (const Question* q = sheet()) {
        out.push_back(q->message);
        out.push_back(q->detail);
        out.insert(out.end(), q->buttons.begin(), q->buttons.end());
    }
    return out;
}

void SimUIWindow::ask(const Question& question, std::function<void(std::size_t)> answer) {
    sheets_.push_back({question, std::move(answer)});
}

std::map<std::string, bool> SimUIWindow::switches() const {
    std::map<std::string, bool> out;
    collectSwitches(view_, out);
    return out;
}

nlohmann::json SimUIWindow::description() const { return SimViewLayout::describe(view_, layout_); }

std::optional<std::string> SimUIWindow::flipSwitch(const std::string& option, bool on) {
    if (!visible_) return "the window \"" + title_ + "\" is not visible";
    if (sheet()) return "the window \"" + title_ + "\" shows a sheet";
    const ViewNode* node = find(view_, [&](const ViewNode& n) { return n.kind == Kind::toggle && n.option == option; });
    if (!node)
        return "no switch for " + option + " (" +
               choices(
                   view_, [](const ViewNode& n) { return n.kind == Kind::toggle; },
                   [](const ViewNode& n) { return n.option; }) +
               ")";
    if (node->isOn == on) return std::nullopt;
    // The callback may redraw; it runs on its own copy.
    const auto flip = node->onToggle;
    if (flip) flip(on);
    return std::nullopt;
}

std::optional<std::string> SimUIWindow::pressButton(const std::string& title) {
    if (!visible_) return "the window \"" + title_ + "\" is not visible";
    if (const Question* q = sheet()) {
        const auto found = std::find(q->buttons.begin(), q->buttons.end(), title);
        if (found == q->buttons.end()) return "the sheet has no button \"" + title + "\"";
        // The sheet goes before its answer runs, which may ask again.
        const auto index = static_cast<std::size_t>(found - q->buttons.begin());
        auto answer = std::move(sheets_.front().answer);
        sheets_.pop_front();
        if (answer) answer(index);
        return std::nullopt;
    }
    const ViewNode* node = find(view_, [&](const ViewNode& n) { return n.kind == Kind::button && n.text == title; });
    if (!node)
        return "no button \"" + title + "\" (" +
               choices(
                   view_, [](const ViewNode& n) { return n.kind == Kind::button; },
                   [](const ViewNode& n) { return "\"" + n.text + "\""; }) +
               ")";
    const auto press = node->onPress;
    if (press) press();
    return std::nullopt;
}

std::optional<std::string> SimUIWindow::close() {
    if (!visible_) return "the window \"" + title_ + "\" is not visible";
    if (sheet()) return "the window \"" + title_ + "\" shows a sheet";
    if (!(styleMask_ & StyleMask::closable)) return "the window \"" + title_ + "\" has no close button";
    visible_ = false;
    key_ = false;
    return std::nullopt;
}

std::optional<std::string> SimUIWindow::moveTo(Point origin) {
    if (!visible_) return "the window \"" + title_ + "\" is not visible";
    frame_.origin = origin;
    return std::nullopt;
}

}  // namespace floatmere::sim
