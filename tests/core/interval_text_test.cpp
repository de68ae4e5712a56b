#include "interval_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct IntervalCase {
    std::string text;
    int32_t expected;
};

class ReadLeadingNumberTest : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(ReadLeadingNumberTest, ReadsTheLeadingDecimalNumber) {
    EXPECT_EQ(wv::ReadLeadingNumber(GetParam().text), GetParam().expected)
        << "text: \"" << GetParam().text << "\"";
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

INSTANTIATE_TEST_SUITE_P(Texts, ReadLeadingNumberTest,
                         ::testing::Values(
                             // Plain numbers and the dialog's edge values.
                             IntervalCase{"10", 10}, IntervalCase{"1", 1},
                             IntervalCase{"1440", 1440}, IntervalCase{"1441", 1441},
                             IntervalCase{"0", 0}, IntervalCase{"007", 7},
                             // No digits at all.
                             IntervalCase{"", 0}, IntervalCase{"abc", 0}, IntervalCase{"   ", 0},
                             IntervalCase{"+", 0}, IntervalCase{"-", 0}, IntervalCase{"+-5", 0},
                             IntervalCase{"- 5", 0}, IntervalCase{"x15", 0},
                             // Digits up to the first other character.
                             IntervalCase{"15abc", 15}, IntervalCase{"12 34", 12},
                             IntervalCase{"3.9", 3}, IntervalCase{"1,440", 1},
                             // Blanks first, then one sign.
                             IntervalCase{" 7", 7}, IntervalCase{"\t\r\n\v\f 42", 42},
                             IntervalCase{"+8", 8}, IntervalCase{"-3", -3},
                             IntervalCase{"  -12x", -12},
                             // Overflow saturates in both directions, however long the digits run.
                             IntervalCase{"2147483647", kMax}, IntervalCase{"2147483648", kMax},
                             IntervalCase{"-2147483648", kMin}, IntervalCase{"-2147483649", kMin},
                             IntervalCase{"99999999999999999999999999999999", kMax},
                             IntervalCase{"-00000000000000000000000000000001", -1},
                             IntervalCase{std::string("5\0"
                                                      "9",
                                                      3),
                                          5}));

} // namespace
