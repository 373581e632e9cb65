// The backends' waiting attribute writes: one per element and attribute, the
// latest value in the place of the first, whatever reference names the
// element.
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

// Each write taken, as "element attribute x-or-width", until none waits.
std::vector<std::string> takeAll(AttributeWrites& writes) {
    std::vector<std::string> taken;
    while (const auto w = writes.take()) {
        const double first = w->value.pointValue() ? w->value.pointValue()->x : w->value.sizeValue()->width;
        taken.push_back(std::to_string(static_cast<const NumberedElement&>(*w->element).number) + " " + w->attribute +
                        " " + std::to_string(static_cast<int>(first)));
    }
    return taken;
}

TEST(AttributeWritesTest, OneWriteWaitsPerElementAndAttributeTheLatestValueInTheFirstPlace) {
    AttributeWrites writes;
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(writes.take().has_value());

    writes.put(element(1), "AXPosition", AXAttributeValue::point({10, 0}));
    writes.put(element(2), "AXPosition", AXAttributeValue::point({20, 0}));
    writes.put(element(1), "AXSize", AXAttributeValue::size({30, 30}));
    // Through another reference to the first window.
    writes.put(element(1), "AXPosition", AXAttributeValue::point({40, 0}));
    EXPECT_FALSE(writes.empty());
    EXPECT_EQ(takeAll(writes), (std::vector<std::string>{"1 AXPosition 40", "2 AXPosition 20", "1 AXSize 30"}));
    EXPECT_TRUE(writes.empty());

    // A write already taken is under way: the next one waits on its own.
    writes.put(element(1), "AXPosition", AXAttributeValue::point({50, 0}));
    EXPECT_EQ(takeAll(writes), (std::vector<std::string>{"1 AXPosition 50"}));

    writes.put(element(1), "AXPosition", AXAttributeValue::point({60, 0}));
    writes.put(element(2), "AXSize", AXAttributeValue::size({70, 70}));
    writes.clear();
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(writes.take().has_value());
}

}  // namespace
