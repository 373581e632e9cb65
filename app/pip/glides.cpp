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
        case PiPGlide::Outcome::stopped: break;
    }
}

}  // namespace

std::string Glides::sizeText(const GlideIntents::Plan& plan) {
    return plan.sized ? ", size " + LogFormat::size(plan.sized->size) : std::string();
}

void Glides::start(GlideIntents::Kind intent, const PiPWindow& window, const GlideIntents::Plan& plan, Ended ended) {
    const bool opening = intent == GlideIntents::Kind::opening;
    PiPGlide::Request request;
    request.element = window.element;
    request.frame = window.frame;
    request.target = plan.target;
    request.sized = plan.sized;
    request.soft = plan.soft;
    request.opening = opening;
    if (opening) request.agent = windows_.pipAgentPID();
    if (const std::string line = startLine(intent, window.frame, plan); !line.empty()) log_.write(line);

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
    request.ended = [&log, opening, ended = std::move(ended)](PiPGlide::Outcome outcome, int ticks,
                                                              const std::optional<Rect>& placed) {
        if (opening) logOpeningEnd(log, outcome, ticks, placed);
        if (ended) ended(outcome, placed);
    };
    glide_.start(std::move(request));
}

}  // namespace floatmere
