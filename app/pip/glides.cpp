#include "app/pip/glides.hpp"

#include <string>
#include <utility>

#include "app/core/log_format.hpp"

namespace floatmere {

namespace {

std::string startLine(GlideIntents::Kind intent, const Rect& frame, const GlideIntents::Plan& plan) {
    const std::string target = LogFormat::point(plan.end());
    switch (intent) {
        case GlideIntents::Kind::opening:
            return "opening: final " + LogFormat::rect(frame) + ", target " + target + ", soft " +
                   LogFormat::boolean(plan.soft) + Glides::sizeText(plan);
        case GlideIntents::Kind::newSetup:
            return "displays changed, PiP at " + LogFormat::rect(frame) +
                   " glides to its place for this display setup, target " + target + Glides::sizeText(plan);
        case GlideIntents::Kind::rescueAfterChange:
            return "displays changed, PiP at " + LogFormat::rect(frame) +
                   " was off screen, glides into the nearest display, target " + target;
        case GlideIntents::Kind::rescue:
            return "PiP at " + LogFormat::rect(frame) + " was off screen, glides into the nearest display, target " +
                   target;
        case GlideIntents::Kind::bringHere: break;
    }
    return {};
}

// How an opening went; the other glides' ends are their callers' to tell.
void logOpeningEnd(Log& log, PiPGlide::Outcome outcome, int ticks, const std::optional<Rect>& placed) {
    const std::string after = std::to_string(ticks) + " ticks";
    switch (outcome) {
        case PiPGlide::Outcome::arrived:
            log.write("opening done after " + after + " at " + (placed ? LogFormat::rect(*placed) : std::string("?")));
            break;
        case PiPGlide::Outcome::nothingToDo: log.write("opening: nothing to do"); break;
        case PiPGlide::Outcome::lost: log.write("opening aborted after " + after + ": window closed or resized"); break;
        case PiPGlide::Outcome::notShown:
            log.write("opening given up after " + after + ": the window server does not show the window");
            break;
        case PiPGlide::Outcome::interrupted:
            log.write("opening interrupted after " + after + ": Accessibility permission missing");
            break;
        case PiPGlide::Outcome::stopped: break;
    }
}

}  // namespace

std::string Glides::sizeText(const GlideIntents::Plan& plan) {
    return plan.sized ? ", size " + LogFormat::size(plan.sized->size) : std::string();
}

void Glides::start(GlideIntents::Kind intent, const PiPWindow& window, const GlideIntents::Plan& plan, Ended ended) {
    // The newer glide wins over an opening still to be taken up.
    resumeWait_.reset();
    if (const std::string line = startLine(intent, window.frame, plan); !line.empty()) log_.write(line);
    glide_.start(request(intent, window, window.frame, plan, std::move(ended)));
}

PiPGlide::Request Glides::request(GlideIntents::Kind intent, const PiPWindow& window, const Rect& final,
                                  const GlideIntents::Plan& plan, Ended ended) {
    const bool opening = intent == GlideIntents::Kind::opening;
    PiPGlide::Request request;
    request.element = window.element;
    request.frame = window.frame;
    request.target = plan.target;
    request.sized = plan.sized;
    request.soft = plan.soft;
    request.opening = opening;
    if (opening) request.agent = windows_.pipAgentPID();

    Log& log = log_;
    request.sizeRefused = [&log, opening](Size asked, Size kept) {
        log.write(std::string(opening ? "opening: size " : "PiP size ") + LogFormat::size(asked) +
                  " could not be set, the window keeps " + LogFormat::size(kept));
    };
    if (opening)
        request.tookOver = [&log](const Rect& shown, Point offset, int ticks) {
            log.write("opening: took over at " + LogFormat::rect(shown) + ", offset " + LogFormat::point(offset) +
                      ", after " + std::to_string(ticks) + " ticks");
        };
    request.ended = [this, opening, element = window.element, final, soft = plan.soft, ended = std::move(ended)](
                        PiPGlide::Outcome outcome, int ticks, const std::optional<Rect>& placed) {
        if (opening) logOpeningEnd(log_, outcome, ticks, placed);
        if (opening && outcome == PiPGlide::Outcome::interrupted) {
            resumeWait_ = permission_.whenGranted([this, element, final, soft, ended] {
                resume(element, final, soft, ended);
                return true;
            });
            return;
        }
        if (ended) ended(outcome, placed);
    };
    return request;
}

void Glides::resume(const AXElementRef& element, const Rect& final, bool soft, const Ended& ended) {
    // Runs inside the permission's poll, which ends the wait once told.
    const auto frame = windows_.axFrame(element);
    if (!frame) return;
    // Where it goes now: the displays, or what is remembered, may have
    // changed meanwhile. Left to the system, it stays where it is.
    GlideIntents::Plan rest =
        GlideIntents::opening(final, placement_.recall(final.size, Placement::Scope::anySetup), soft)
            .value_or(GlideIntents::Plan{frame->origin, std::nullopt, soft});
    if (!rest.sized && frame->size != final.size) rest.sized = Rect(rest.target, final.size);
    // Only exactly there is it placed: the glide lands a window that stopped
    // short, however near, on the point.
    if (frame->origin == rest.end() && (!rest.sized || frame->size == rest.sized->size)) return;
    log_.write("opening resumed at " + LogFormat::rect(*frame) + ", target " + LogFormat::point(rest.end()) +
               sizeText(rest));
    PiPGlide::Request request =
        this->request(GlideIntents::Kind::opening, PiPWindow{element, *frame}, final, rest, ended);
    request.resumed = true;
    glide_.start(std::move(request));
}

}  // namespace floatmere
