// The backends' waiting moves: one per window, the latest place in the
// place of the first, whatever reference names the window.
#include "platform/shared/attribute_writes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace floatmere;

namespace {

// The same element as any other of its number, as CFEqual finds two
// references to one window the same.
class NumberedElement final : public AXElement {
public:
    explicit NumberedElement(int number) : number(number) {}
    bool isSameElement(const AXElement& other) const override {
        const auto* e = dynamic_cast<const NumberedElement*>(&other);
        return e && e->number == number;
    }
    int number;
};

AXElementRef element(int number) { return std::make_shared<NumberedElement>(number); }

// Each move taken, as "window x", until none waits.
std::vector<std::string> takeAll(AttributeWrites& writes) {
    std::vector<std::string> taken;
    while (const auto w = writes.take())
        taken.push_back(std::to_string(static_cast<const NumberedElement&>(*w->element).number) + " " +
                        std::to_string(static_cast<int>(w->write.origin.x)));
    return taken;
}

TEST(AttributeWritesTest, OneMoveWaitsPerWindowTheLatestPlaceInTheFirstPlace) {
    AttributeWrites writes;
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(writes.take().has_value());

    writes.put(element(1), BackgroundWrite({10, 0}));
    writes.put(element(2), BackgroundWrite({20, 0}));
    // Through another reference to the first window.
    writes.put(element(1), BackgroundWrite({40, 0}));
    EXPECT_FALSE(writes.empty());
    EXPECT_EQ(takeAll(writes), (std::vector<std::string>{"1 40", "2 20"}));
    EXPECT_TRUE(writes.empty());

    // A move already taken is under way: the next one waits on its own.
    writes.put(element(1), BackgroundWrite({50, 0}));
    EXPECT_EQ(takeAll(writes), (std::vector<std::string>{"1 50"}));

    writes.put(element(1), BackgroundWrite({60, 0}));
    writes.put(element(2), BackgroundWrite({70, 0}));
    writes.clear();
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(writes.take().has_value());
}

}  // namespace
