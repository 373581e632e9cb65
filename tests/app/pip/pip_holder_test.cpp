#include "app/pip/pip_holder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace floatmere;
using Holder = PiPHolder::Holder;

namespace {

struct Step {
    const char* what;
    std::function<void(PiPHolder&)> act;
    Holder after;
    int rescuesTold;  // in all, so far
};

void play(const char* name, const std::vector<Step>& steps) {
    SCOPED_TRACE(name);
    PiPHolder holder;
    int rescues = 0;
    const auto subscription = holder.onRescue([&] { ++rescues; });
    for (const auto& step : steps) {
        step.act(holder);
        EXPECT_EQ(holder.holder(), step.after) << step.what;
        EXPECT_EQ(rescues, step.rescuesTold) << step.what;
    }
}

const auto withhold = [](PiPHolder& h) { h.pressWithheld(true); };
const auto release = [](PiPHolder& h) { h.pressWithheld(false); };
const auto passOn = [](PiPHolder& h) { h.pressPassedOn(); };
const auto buttonUp = [](PiPHolder& h) { h.buttonReleased(); };
const auto rescue = [](PiPHolder& h) { h.askForRescue(); };
const auto opening = [](PiPHolder& h) { h.glideStarted(true); };
const auto glide = [](PiPHolder& h) { h.glideStarted(false); };
const auto glideEnds = [](PiPHolder& h) { h.glideEnded(); };

TEST(PiPHolderTest, ARescueIsToldOnceTheWindowsAreFree) {
    play("a drop mostly off screen", {{"press", withhold, Holder::user, 0},
                                      {"rescue asked", rescue, Holder::user, 0},
                                      {"release", release, Holder::nobody, 1},
                                      {"another press and release", withhold, Holder::user, 1},
                                      {"nothing more asked", release, Holder::nobody, 1}});
    play("the user's press stops an opening", {{"opening", opening, Holder::opening, 0},
                                               {"press on the window", withhold, Holder::user, 0},
                                               {"the glide stops and asks", rescue, Holder::user, 0},
                                               {"it ends under the hand", glideEnds, Holder::user, 0},
                                               {"release", release, Holder::nobody, 1}});
    play("a press that went on to the agent", {{"edge press", passOn, Holder::user, 0},
                                               {"the agent resizes", rescue, Holder::user, 0},
                                               {"button up", buttonUp, Holder::nobody, 1}});
    play("a glide holds nothing back but itself", {{"glide", glide, Holder::glide, 0},
                                                   {"rescue asked", rescue, Holder::glide, 0},
                                                   {"it ends", glideEnds, Holder::nobody, 0},
                                                   {"the button goes up", buttonUp, Holder::nobody, 1}});
    play("an opening holds the rescue",
         {{"opening", opening, Holder::opening, 0},
          {"asked at once", [](PiPHolder& h) { h.askForRescueNow(); }, Holder::opening, 0},
          {"it ends", glideEnds, Holder::nobody, 1}});
}

TEST(PiPHolderTest, NoGlideTakesAWindowFromTheUser) {
    PiPHolder holder;
    holder.pressPassedOn();
    EXPECT_TRUE(holder.buttonOnWindow());
    holder.glideStarted(true);
    EXPECT_EQ(holder.holder(), Holder::user);
    EXPECT_FALSE(holder.gliding());
    holder.userLetGo();
    EXPECT_EQ(holder.holder(), Holder::nobody);
    EXPECT_FALSE(holder.buttonOnWindow());
}

}  // namespace

namespace {

TEST(PiPHolderTest, TheWindowsAreFreeOnceNeitherTheUserNorAnOpeningHoldsThem) {
    PiPHolder holder;
    int freed = 0;
    const auto subscription = holder.onFree([&] { ++freed; });
    for (const auto& [what, act, told] : std::vector<std::tuple<const char*, std::function<void(PiPHolder&)>, int>>{
             {"an opening takes them", opening, 0},
             {"the user takes them from it", withhold, 0},
             {"the user lets go", release, 1},
             {"another glide takes them", glide, 1},
             {"it ends", glideEnds, 1},
             {"a press goes on to the agent", passOn, 1},
             {"the button goes up", buttonUp, 2},
         }) {
        act(holder);
        EXPECT_EQ(freed, told) << what;
    }
}

}  // namespace
