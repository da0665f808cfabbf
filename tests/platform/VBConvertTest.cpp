/*
 * Table checks for two text-to-number conversions. CLngText gives an optional 32-bit integer, with
 * nullopt for text it rejects or whose value does not fit. ValText reads the leading number of the
 * text and gives 0 when there is none; it gives nullopt only when the number itself is out of
 * range.
 */
#include "platform/VBConvert.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    std::optional<std::int32_t> value;
};

TEST(CLngText, Table)
{
    // 1D2 gives 100, so D works as an exponent marker like e; &H1FFFFFFFF needs more than 32 bits
    // and is rejected instead of wrapping.
    const Case cases[] = {
        {"42", 42},          {"  -7 ", -7},      {"+5", 5},
        {"2.5", 2},          {"3.5", 4},         {"-2.5", -2},  // halves go to the even neighbour
        {"2.51", 3},         {".5", 0},          {"1e3", 1000},
        {"&HFF", 255},       {"&hFFFFFFFF", -1}, {"&O17", 15},
        {"2147483647", 2147483647},              {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},        {"", std::nullopt},
        {"1.2.3", std::nullopt},                 {"x", std::nullopt},
        {"12abc", std::nullopt},                 {"&H", std::nullopt},
        {"1e", std::nullopt},                    {".", std::nullopt},
        {"&HFFFF", -1},      {"&HFFFF&", 65535}, {"&H8000000F&", -2147483633},  // 16 bits unless &
        {"1D2", 100},        {"&H1FFFFFFFF", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vl::CLngText(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

struct ValCase {
    const char* text;
    std::optional<double> value;
};

TEST(ValText, TakesTheLeadingNumberAndIgnoresBlanksAnywhere)
{
    // Blanks are skipped inside the number, so " 1 2 . 5 x" reads 12.5; a dangling exponent as in
    // "1e" is ignored instead of spoiling the number, while "1e999" overflows and gives nullopt.
    const ValCase cases[] = {
        {"12abc", 12.0},  {" 1 2 . 5 x", 12.5}, {"abc", 0.0},  {"", 0.0},       {"-3e2z", -300.0},
        {"&H10&x", 16.0}, {"&HFFFF", -1.0},     {"1e", 1.0},   {"1e999", std::nullopt},
    };
    for (const ValCase& c : cases)
        EXPECT_EQ(vl::ValText(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

}  // namespace
