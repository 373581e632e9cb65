// The cost the drag controller adds to every left-button event of the user.
// Events that pass straight through are set beside a bare indirect call of a
// callback that returns its event: the ratio of the two is the overhead the
// tap puts on the pointer. A click and drags on the simulated desktop show
// the cost of the withheld paths, simulation included, and the calls to other
// processes (the PiP agent, the window server, the running-application
// registry) that each action makes on a Mac; one-second drags at a mouse's
// rates show how many position writes a second of dragging makes, and soft
// openings beside an agent of each latency how many frames a glide writes
// and how long a press beside the gliding window waits.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/core/log.hpp"
#include "app/drag/drag_controller.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/pip_glide.hpp"
#include "app/placement/placement.hpp"
#include "platform/sim/sim_desktop.hpp"

using namespace floatmere;

namespace {

// The application wired on a simulated desktop with one PiP window at
// (100, 100, 320, 180) and the tap installed.
struct Bench {
    explicit Bench(const std::string& name)
        : home((std::filesystem::temp_directory_path() / ("floatmere-bench-" + name)).string()) {
        std::filesystem::remove_all(home);
        desktop = std::make_unique<sim::SimDesktop>(home);
        desktop->accessibility.trusted = true;
        platform = std::make_unique<Platform>(desktop->platform());
        log = std::make_unique<Log>(platform->clock, platform->environment);
        permission = std::make_unique<PermissionGate>(platform->clock, platform->accessibility);
        windows = std::make_unique<AgentWindows>(*platform, holder, *permission, *log);
        placement = std::make_unique<Placement>(platform->preferences.standard(), platform->screens);
        controller = std::make_unique<DragController>(*platform, *windows, holder, *permission, *placement, *log);
        window = desktop->agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
        if (controller->start()) windows->start();
        desktop->clock.runDue();
    }
    ~Bench() {
        controller.reset();
        windows.reset();
        permission.reset();
        desktop.reset();
        std::filesystem::remove_all(home);
    }

    std::string home;
    std::unique_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Log> log;
    PiPHolder holder;
    std::unique_ptr<PermissionGate> permission;
    std::unique_ptr<AgentWindows> windows;
    std::unique_ptr<Placement> placement;
    std::unique_ptr<DragController> controller;
    int window = 0;
};

Event* passEvent(EventType, Event& event, void*) { return &event; }

Event* controllerCallback(EventType type, Event& event, void* userInfo) {
    return static_cast<DragController*>(userInfo)->handle(type, event);
}

// The platform calls the tap through a function pointer it cannot see through.
void runCallback(benchmark::State& state, EventTapCallback callback, void* userInfo, sim::SimEvent event) {
    EventTapCallback volatile indirect = callback;
    const EventType type = event.type();
    for (auto _ : state) {
        Event* result = indirect(type, event, userInfo);
        benchmark::DoNotOptimize(result);
    }
}

void BM_BareCallback(benchmark::State& state) {
    runCallback(state, &passEvent, nullptr, sim::SimEvent(EventType::leftMouseDragged, {260, 190}, 0));
}
BENCHMARK(BM_BareCallback);

// Cross-process calls per action, averaged over the run.
benchmark::Counter callsPer(const sim::SimDesktop& desktop, const sim::SimDesktop::Calls& before,
                            double actionsPerIteration) {
    return benchmark::Counter((desktop.calls() - before).total() / actionsPerIteration,
                              benchmark::Counter::kAvgIterations);
}

void BM_PassThrough_DragWhileIdle(benchmark::State& state) {
    Bench b("drag-idle");
    runCallback(state, &controllerCallback, b.controller.get(),
                sim::SimEvent(EventType::leftMouseDragged, {260, 190}, 0));
}
BENCHMARK(BM_PassThrough_DragWhileIdle);

void BM_PassThrough_ReleaseWhileIdle(benchmark::State& state) {
    Bench b("release-idle");
    runCallback(state, &controllerCallback, b.controller.get(), sim::SimEvent(EventType::leftMouseUp, {260, 190}, 0));
}
BENCHMARK(BM_PassThrough_ReleaseWhileIdle);

void BM_PassThrough_MarkedEvent(benchmark::State& state) {
    Bench b("marked");
    sim::SimEvent event(EventType::leftMouseDown, {260, 190}, 0);
    event.setUserData(DragController::kOwnEventMarker);
    runCallback(state, &controllerCallback, b.controller.get(), event);
}
BENCHMARK(BM_PassThrough_MarkedEvent);

void BM_PassThrough_PressWithFreeDraggingOff(benchmark::State& state) {
    Bench b("press-off");
    b.controller->setEnabled(false);
    runCallback(state, &controllerCallback, b.controller.get(), sim::SimEvent(EventType::leftMouseDown, {260, 190}, 0));
}
BENCHMARK(BM_PassThrough_PressWithFreeDraggingOff);

// Press and release in the interior through the session: the press is
// withheld after a window lookup, then replayed with the release.
void BM_SimulatedClick(benchmark::State& state) {
    Bench b("click");
    const auto before = b.desktop->calls();
    for (auto _ : state) {
        b.desktop->events.inject(EventType::leftMouseDown, {260, 190});
        b.desktop->events.inject(EventType::leftMouseUp, {260, 190});
    }
    state.counters["clicks"] = b.desktop->agentInput.clicks();
    state.counters["calls/click"] = callsPer(*b.desktop, before, 1);
}
BENCHMARK(BM_SimulatedClick);

// A click beside the PiP window, on the desktop: it passes, asking nobody.
void BM_SimulatedClickOutside(benchmark::State& state) {
    Bench b("click-outside");
    const auto before = b.desktop->calls();
    for (auto _ : state) {
        b.desktop->events.inject(EventType::leftMouseDown, {700, 500});
        b.desktop->events.inject(EventType::leftMouseUp, {700, 500});
    }
    state.counters["calls/click"] = callsPer(*b.desktop, before, 1);
}
BENCHMARK(BM_SimulatedClickOutside);

// A drag event while dragging, handed to the controller directly: it notes
// where the window goes, the display's next refresh writes it.
void BM_DragEventWhileDragging(benchmark::State& state) {
    Bench b("drag-event");
    sim::SimEvent press(EventType::leftMouseDown, {260, 190}, 0);
    sim::SimEvent start(EventType::leftMouseDragged, {300, 220}, 0);
    b.controller->handle(EventType::leftMouseDown, press);
    b.controller->handle(EventType::leftMouseDragged, start);
    runCallback(state, &controllerCallback, b.controller.get(),
                sim::SimEvent(EventType::leftMouseDragged, {320, 240}, 0));
}
BENCHMARK(BM_DragEventWhileDragging);

// One second of drag with the mouse reporting `range(0)` times a second, in
// virtual time: the press, the events at their times (with the display's
// refreshes between them), the release. The position writes per second of
// drag, the last one at the release included.
void BM_SimulatedSecondOfDrag(benchmark::State& state) {
    Bench b("drag-second");
    const auto rate = static_cast<int>(state.range(0));
    const int writesBefore = b.desktop->accessibility.positionWrites;
    double direction = 1;
    for (auto _ : state) {
        const Point start = b.desktop->agent.window(b.window)->frame.origin + Point{160, 90};
        b.desktop->events.inject(EventType::leftMouseDown, start);
        const double t0 = b.desktop->clock.now();
        Point at = start;
        for (int i = 1; i <= rate; ++i) {
            b.desktop->clock.advanceTo(t0 + static_cast<double>(i) / rate);
            at = Point{start.x + direction * 300.0 * i / rate, start.y + direction * 200.0 * i / rate};
            b.desktop->events.inject(EventType::leftMouseDragged, at);
        }
        b.desktop->events.inject(EventType::leftMouseUp, at);
        b.desktop->clock.runDue();
        direction = -direction;
    }
    state.SetItemsProcessed(state.iterations() * (rate + 2));
    state.counters["writes/s"] =
        benchmark::Counter(b.desktop->accessibility.positionWrites - writesBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SimulatedSecondOfDrag)->Arg(120)->Arg(1000);

// A press, 100 drag events moving the window and the release that stores the
// centre (a preferences write and a log line), there and back again, all at
// one moment: the first place is written at once, the release writes the
// last.
void BM_Simulated100EventDrag(benchmark::State& state) {
    Bench b("drag");
    const auto before = b.desktop->calls();
    double direction = 1;
    for (auto _ : state) {
        const Point start = b.desktop->agent.window(b.window)->frame.origin + Point{160, 90};
        b.desktop->events.inject(EventType::leftMouseDown, start);
        Point at = start;
        for (int i = 0; i < 100; ++i) {
            at.x += direction * 3;
            at.y += direction * 2;
            b.desktop->events.inject(EventType::leftMouseDragged, at);
        }
        b.desktop->events.inject(EventType::leftMouseUp, at);
        b.desktop->clock.runDue();  // the window notifications of the moves
        direction = -direction;
    }
    state.SetItemsProcessed(state.iterations() * 102);
    state.counters["calls/drag"] = callsPer(*b.desktop, before, 1);
}
BENCHMARK(BM_Simulated100EventDrag);

// A soft opening of a window growing out of (400, 250, 640, 360) to its
// final frame, glided to (40, 60) with the agent taking `range(0)` ms for each
// call, and a press beside the window a third of a second in. The frames
// written (the opening at once writes 109) and the longest wait of an event.
void BM_SimulatedOpeningGlide(benchmark::State& state) {
    Bench b("opening-" + std::to_string(state.range(0)));
    PiPGlide glide(b.platform->clock, b.platform->windowServer, *b.windows, b.holder);
    b.desktop->agent.latency = static_cast<double>(state.range(0)) / 1000;
    const Rect final(1100, 630, 320, 180);
    const int writesBefore = b.desktop->accessibility.positionWrites;
    for (auto _ : state) {
        const int n = b.desktop->agent.open(final, Rect(400, 250, 640, 360), 0.5);
        PiPGlide::Request request;
        request.element = b.desktop->accessibility.windowElement(n);
        request.frame = final;
        request.target = {40, 60};
        request.opening = true;
        request.agent = b.desktop->agent.pid();
        glide.start(std::move(request));
        b.desktop->clock.advance(0.3);
        b.desktop->events.inject(EventType::leftMouseDown, {900, 500});
        b.desktop->events.inject(EventType::leftMouseUp, {900, 500});
        b.desktop->clock.advance(2);
        b.desktop->agent.close(n);
    }
    state.counters["frames"] =
        benchmark::Counter(b.desktop->accessibility.positionWrites - writesBefore, benchmark::Counter::kAvgIterations);
    state.counters["waitMs"] = b.desktop->events.tapLatencyMax() * 1000;
}
BENCHMARK(BM_SimulatedOpeningGlide)->Arg(0)->Arg(5)->Arg(20);

}  // namespace
