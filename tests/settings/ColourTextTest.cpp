/*
 * Checks which texts count as a colour and how six hex digits, red first, turn into a number
 * holding red in its low byte and back again.
 */
#include "ColourText.h"

#include <gtest/gtest.h>

namespace okulon::test {
namespace {

TEST(ColourText, AcceptsExactlySixHexDigits)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"FFFFFF", true}, {"00ff7f", true}, {" 123abc\t", true}, {"12345", false},
        {"1234567", false}, {"12345G", false}, {"#FFFFF", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsColourText(c.text), c.valid) << c.text;
}

TEST(ColourText, ConvertsRedFirstTextToRedLowByte)
{
    // FF is red and lands in the low byte, 7F keeps the middle, and blue 00 goes on top.
    EXPECT_EQ(ColourFromText("FF7F00"), 0x007FFFu);
    EXPECT_EQ(ColourFromText("0000FF"), 0xFF0000u);
    EXPECT_EQ(ColourFromText("zz1020"), 0x201000u); // an unreadable pair is 0
    EXPECT_EQ(ColourToText(0x007FFF), "FF7F00");
    EXPECT_EQ(ColourToText(0xB334FF), "FF34B3");
}

} // namespace
} // namespace okulon::test
