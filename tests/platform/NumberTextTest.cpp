/*
 * Pins numberText as a printf-style formatter that returns a QString: it rounds as the C library
 * does, but drops the minus sign from a number whose printed digits are all zero and writes a
 * decimal point under every locale tried here.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <QString>

#include <clocale>
#include <cmath>

TEST(NumberText, MatchesTheCLibrarysRounding) {
    // 86.15 is stored just above 86.15; 92.5 and 0.25 are exact and round to even, as printf does.
    EXPECT_EQ(numberText("%.1f", 86.15), QStringLiteral("86.2"));
    EXPECT_EQ(numberText("%.1f", 0.25), QStringLiteral("0.2"));
    EXPECT_EQ(numberText("%.0f", 92.5), QStringLiteral("92"));
    EXPECT_EQ(numberText("%.0f", 93.5), QStringLiteral("94"));
    EXPECT_EQ(numberText("%+.0f st", -2.0), QStringLiteral("-2 st"));
    EXPECT_EQ(numberText("%+.0f st", 3.0), QStringLiteral("+3 st"));
    EXPECT_EQ(numberText("%.0f%%", 75.0), QStringLiteral("75%"));
}

TEST(NumberText, ANumberThatPrintsAsZeroHasNoMinusSign) {
    // The sign depends on the printed digits, not on the value: -0.04 prints as 0.0 with one
    // decimal, while -0.06 rounds to -0.1 and keeps its minus. Where the format asks for a sign or
    // a blank, that takes the place of the minus, and padding still fills the width. The later
    // cases mix in other conversions and a width passed as an argument, which must not shift the
    // arguments behind them.
    const struct {
        QString text, expected;
    } cases[] = {
        {numberText("%+.1f cents", -0.016), QStringLiteral("+0.0 cents")},
        {numberText("%+.1f cents", -0.0), QStringLiteral("+0.0 cents")},
        {numberText("%+.0f st", -0.4), QStringLiteral("+0 st")},
        {numberText("%.1f%%", -0.04), QStringLiteral("0.0%")},
        {numberText("% .2f", -0.001), QStringLiteral(" 0.00")},
        {numberText("%+.1e", -1e-300), QStringLiteral("-1.0e-300")},
        {numberText("%+.1e", -0.0), QStringLiteral("+0.0e+00")},
        {numberText("%+.1f", -0.06), QStringLiteral("-0.1")},
        {numberText("%+.0f", -0.5), QStringLiteral("+0")},
        {numberText("%6.1f|", -0.01), QStringLiteral("   0.0|")},
        {numberText("%.1f", -std::nan("")), QStringLiteral("-nan")},
        {numberText("%+d %ld %s %5.2f%%", -3, 12L, "x", -0.001), QStringLiteral("-3 12 x  0.00%")},
        {numberText("%*.*f|%c", 7, 2, -0.004, 'z'), QStringLiteral("   0.00|z")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(NumberText, UsesAPointWhateverTheLocale) {
    // Not every machine has a comma locale; the test only bites where one is installed.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            EXPECT_EQ(numberText("%.1f", 86.25), QStringLiteral("86.2")) << name;
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(NumberText, LongTextsAreNotCut) {
    // "1.0" is padded with 297 blanks.
    const QString text = numberText("%300.1f", 1.0);
    EXPECT_EQ(text.size(), 300);
    EXPECT_TRUE(text.endsWith(QStringLiteral("1.0")));
}
