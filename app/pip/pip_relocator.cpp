#include "app/pip/pip_relocator.hpp"

#include <algorithm>

#include "app/core/display_space.hpp"
#include "app/core/log_format.hpp"
#include "app/placement/display_setup.hpp"
#include "app/placement/placement_geometry.hpp"

namespace floatmere {

PiPRelocator::PiPRelocator(const Platform& platform, AgentWindows& windows, PiPHolder& holder, Glides& glides,
                           PermissionGate& permission, Placement& placement, Log& log)
    : clock_(platform.clock),
      screens_(platform.screens),
      events_(platform.events),
      windows_(windows),
      holder_(holder),
      glides_(glides),
      permission_(permission),
      placement_(placement),
      log_(log) {}

void PiPRelocator::start() {
    knownSetup_ = DisplaySetup::key(screens_.screens());
    changes_ = screens_.observeChanges([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->screensChanged();
    });
    // A glide the user's press stopped never resumes, but a window it left
    // mostly off screen is brought back once they let go.
    rescuesAsked_ = holder_.onRescue([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->rescues_ = 0;
        // The user has moved or resized a window since.
        self->broughtHere_ = nullptr;
        self->clock_.post([weak] {
            if (const auto self = weak.lock()) self->judge(false, self->change_);
        });
    });
}

void PiPRelocator::canAct() {
    const auto& agentWindows = windows_.shownAtStart();
    const auto visible = PlacementGeometry::visibleFrames(screens_.screens());
    if (std::any_of(agentWindows.begin(), agentWindows.end(),
                    [&](const Rect& frame) { return PlacementGeometry::mostlyOff(frame, visible); }))
        judge(false, change_);
}

void PiPRelocator::screensChanged() { judgeLater(kSettleTime, true, ++change_); }

void PiPRelocator::judgeLater(double delay, bool afterChange, int change) {
    clock_.after(delay, [weak = weak_from_this(), afterChange, change] {
        if (const auto self = weak.lock()) self->judge(afterChange, change);
    });
}

void PiPRelocator::judgeWhenPermitted(bool afterChange, int change) {
    // A judgement for an earlier change is moot; one after this change
    // covers a rescue.
    waitingAfterChange_ = afterChange || (change == waitingChange_ && waitingAfterChange_);
    waitingChange_ = change;
    permitted_ = permission_.whenGranted([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->judge(self->waitingAfterChange_, self->waitingChange_);
        return true;
    });
}

void PiPRelocator::judge(bool afterChange, int change) {
    // A later notice starts the wait again, and judges everything then.
    if (change != change_) return;
    // The user's hand, or the opening, ends first, and a resize settles and
    // is stored; then the windows are looked at where they are.
    if (holder_.placingOrHeld() || holder_.resizeSettling() || events_.leftButtonDown() ||
        (!afterChange && holder_.gliding()))
        return judgeLater(kSettleTime, afterChange, change);
    // Nothing can be read or moved without the permission: the change waits
    // for it, and the setup last judged stays the one to compare with.
    if (!permission_.granted()) return judgeWhenPermitted(afterChange, change);
    const auto screens = screens_.screens();
    const std::string setup = DisplaySetup::key(screens);
    const bool setupChanged = afterChange && setup != knownSetup_;
    knownSetup_ = setup;
    if (afterChange) {
        rescues_ = 0;
        broughtHere_ = nullptr;
    }
    relocate(screens, afterChange, setupChanged);
}

void PiPRelocator::relocate(const std::vector<Screen>& screens, bool afterChange, bool setupChanged) {
    const auto windows = windows_.openPiPWindows();
    const auto visible = PlacementGeometry::visibleFrames(screens);
    if (windows.empty() || visible.empty()) return;
    const bool soft = placement_.softOpening();

    // On a new setup, the window goes to the place the user kept there, at
    // the size kept there if there is one.
    const PiPWindow& first = windows.front();
    if (setupChanged) {
        const auto kept = placement_.recall(first.frame.size, Placement::Scope::thisSetup);
        if (const auto plan = GlideIntents::newSetup(first.frame, kept, windows_.keepsItsSize(first.element), soft))
            return glides_.start(GlideIntents::Kind::newSetup, first, *plan, afterGlide());
    }
    // Otherwise a window mostly off every visible frame is brought into the
    // nearest one; one glide at a time, so the next is looked at once this
    // one has arrived.
    for (const auto& window : windows) {
        // Where the user brought it, on a display too small for it, it stays.
        if (broughtHere_ && broughtHere_->isSameElement(*window.element)) continue;
        if (const auto plan = GlideIntents::rescue(window.frame, visible, soft))
            return glides_.start(afterChange ? GlideIntents::Kind::rescueAfterChange : GlideIntents::Kind::rescue,
                                 window, *plan, afterGlide());
    }
}

void PiPRelocator::bringHere() {
    rescues_ = 0;
    const auto window = windows_.openPiPWindow();
    const auto screens = screens_.screens();
    if (!window || screens.empty()) return;
    broughtHere_ = window->element;
    const auto full = PlacementGeometry::fullFrames(screens);
    const Point pointer = DisplaySpace::fromScreen(events_.mouseLocation(), full.front().height());
    const auto kept = placement_.recall(window->frame.size, Placement::Scope::thisSetup).size;
    const auto plan = GlideIntents::bringHere(window->frame, pointer, screens, kept,
                                              windows_.keepsItsSize(window->element), placement_.softOpening());
    const Rect to = *GlideIntents::bringHereFrame(pointer, screens);

    auto remember = [weak = weak_from_this(), to](const std::optional<Rect>& placed) {
        const auto self = weak.lock();
        if (!self || !placed) return;
        self->placement_.save(*placed);
        self->log_.write("PiP brought here, placed at " + LogFormat::rect(*placed));
        if (placed->width() > to.width() || placed->height() > to.height())
            self->log_.write("PiP could not be made smaller than the display, centred on it");
    };
    if (GlideIntents::alreadyThere(window->frame, *plan)) {
        // An opening still waiting to be shown ends here too.
        glides_.stop();
        remember(window->frame);
        return;
    }
    glides_.start(GlideIntents::Kind::bringHere, *window, *plan, afterGlide(std::move(remember)));
}

Glides::Ended PiPRelocator::afterGlide(std::function<void(const std::optional<Rect>&)> arrived) {
    return [weak = weak_from_this(), arrived = std::move(arrived)](PiPGlide::Outcome outcome,
                                                                   const std::optional<Rect>& placed) {
        if (outcome == PiPGlide::Outcome::arrived && arrived) arrived(placed);
        if (const auto self = weak.lock()) self->lookAgain();
    };
}

void PiPRelocator::lookAgain() {
    // A window that cannot be moved into view would otherwise be tried for ever.
    if (++rescues_ > kMostRescuesInARow) return;
    clock_.post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->judge(false, self->change_);
    });
}

}  // namespace floatmere
