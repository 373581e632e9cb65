/*
 * Checks how a property-list array of window dictionaries is read into WindowInfo records. Faults
 * are handled at two levels: an answer of the wrong shape gives nullopt as a whole, while a
 * dictionary with missing or unsuitable fields is skipped and the others are kept. The helpers
 * build entries, and the tests spoil one field at a time.
 */
#include "platform/macos/cg_window_list.hpp"

#include <gtest/gtest.h>

using namespace floatmere;
using floatmere::macos::CGWindowList::windows;

namespace {

PlistValue bounds(double x, double y, double w, double h) {
    return PlistDictionary{{"X", x}, {"Y", y}, {"Width", w}, {"Height", h}};
}

// Takes property-list values, not numbers, so that a test can pass the wrong kind for a field. It
// sets no layer, which reads as 0.
PlistValue description(PlistValue number, PlistValue pid, PlistValue bounds) {
    return PlistDictionary{{"kCGWindowNumber", std::move(number)},
                           {"kCGWindowOwnerPID", std::move(pid)},
                           {"kCGWindowBounds", std::move(bounds)}};
}

TEST(CGWindowList, ReadsNumberOwnerBoundsAndLayerInOrder) {
    const PlistValue first = PlistDictionary{{"kCGWindowNumber", 31},
                                             {"kCGWindowOwnerPID", 412},
                                             {"kCGWindowBounds", bounds(10, 20, 480, 270)},
                                             {"kCGWindowLayer", 3}};
    // The second entry spells out its bounds because bounds() would turn them into reals.
    const auto list = windows(
        PlistArray{first, description(5, 97, PlistDictionary{{"X", 1}, {"Y", 2}, {"Width", 300}, {"Height", 200}})});
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].number, 31);
    EXPECT_EQ((*list)[0].ownerPID, 412);
    EXPECT_EQ((*list)[0].bounds, Rect(10, 20, 480, 270));
    EXPECT_EQ((*list)[0].layer, 3);
    EXPECT_EQ((*list)[1].bounds, Rect(1, 2, 300, 200)) << "integer bounds";
    EXPECT_EQ((*list)[1].layer, 0) << "no layer";
}

// One element that is not a dictionary spoils the whole answer, even beside a good one. An empty
// array is a valid answer that lists no windows.
TEST(CGWindowList, AnswersThatAreNotAListOfDictionariesAreNoAnswer) {
    EXPECT_EQ(windows(PlistDictionary{}), std::nullopt);
    EXPECT_EQ(windows(PlistArray{description(1, 412, bounds(0, 0, 480, 270)), PlistValue("window")}), std::nullopt);
    EXPECT_EQ(windows(PlistArray{}), std::vector<WindowInfo>{});
}

TEST(CGWindowList, MalformedEntriesAreLeftOut) {
    const PlistValue agent = 412;
    // In the first entry, 412 plus 2 to the 32nd cut to 32 bits would be 412 again, so the range
    // has to be checked before narrowing.
    const auto list = windows(PlistArray{
        description(1, 412 + (std::int64_t{1} << 32), bounds(0, 0, 900, 900)),  // does not fit in 32 bits
        description(2, 412.0, bounds(0, 0, 900, 900)),                          // not an integer
        description(3.5, agent, bounds(0, 0, 900, 900)),
        description(4, agent, PlistValue("bounds")),
        description(5, agent, PlistDictionary{{"X", 0.0}, {"Y", 0.0}, {"Width", 900.0}}),
        description(6, agent, PlistDictionary{{"X", 0.0}, {"Y", 0.0}, {"Width", "900"}, {"Height", 900.0}}),
        PlistDictionary{{"kCGWindowBounds", bounds(0, 0, 900, 900)}, {"kCGWindowNumber", 7}},
        PlistDictionary{{"kCGWindowOwnerPID", agent}, {"kCGWindowNumber", 8}},
        PlistDictionary{{"kCGWindowOwnerPID", agent}, {"kCGWindowBounds", bounds(0, 0, 900, 900)}},
        description(9, agent, bounds(7, 8, 100, 100)),
    });
    ASSERT_TRUE(list);
    // The good entry comes last, so this also shows that the malformed ones before it do not end
    // the reading.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().number, 9);
    EXPECT_EQ(list->front().bounds, Rect(7, 8, 100, 100));
}

}  // namespace
