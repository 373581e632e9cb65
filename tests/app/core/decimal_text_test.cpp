#include "app/core/decimal_text.hpp"

#include <gtest/gtest.h>

#include <locale>

using namespace floatmere;

TEST(DecimalText, ReadsExactlyTheDecimalForm) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1400", 1400.0},
        {"-40.25", -40.25},
        {"1.4e3", 1400.0},
        {"25E-1", 2.5},
        {"1e+2", 100.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"0.1", 0.1},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12px", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"0x10", std::nullopt},
        {"0x1p4", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
        {"-12e308", std::nullopt},
        {"0.0001e309", 1e305},
        {"0e-999", 0.0},
        {"1e-308", 0.0},
        {"-1e-400", -0.0},
        {"0.00001e-305", 0.0},
        {"100000e-313", 0.0},
        {"2.3e-308", 2.3e-308},
        {"1e-99999999999999999999", 0.0},
        {"1e99999999999999999999", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalText::parse(c.text), c.expected) << '"' << c.text << '"';
}

namespace {

// A locale whose decimal point is a comma, as in many of the users' own.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST(DecimalText, ThePointIsAPointWhateverTheGlobalLocale) {
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const auto point = DecimalText::parse("96.5");
    const auto comma = DecimalText::parse("96,5");
    std::locale::global(previous);
    EXPECT_EQ(point, 96.5);
    EXPECT_EQ(comma, std::nullopt);
}
