/*
 * Checks the text form of song times in both directions. Formatting must give a usable text for
 * any number, while reading is strict and returns nothing for text outside the accepted forms. The
 * last test joins the two by reading back what was written.
 */
#include "engine/TempoTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TempoTime, FormatsWithAndWithoutHundredths) {
    struct Case {
        double seconds;
        const char* plain;
        const char* precise;
    };
    // Rounding to hundredths comes first, and the plain form then cuts them off: 59.996 becomes
    // 60.00 and shows 1:00, while 59.994 stays 0:59. Minutes run past 60 without hours, so 3725.5
    // is 62:05.
    for (const Case& c : {
             Case{0, "0:00", "0:00.00"},
             Case{59.994, "0:59", "0:59.99"},
             Case{59.996, "1:00", "1:00.00"},
             Case{3725.5, "62:05", "62:05.50"},
             Case{65.25, "1:05", "1:05.25"},
             Case{-4, "0:00", "0:00.00"},
             Case{0.005, "0:00", "0:00.01"},
             Case{std::numeric_limits<double>::infinity(), "0:00", "0:00.00"},
             Case{-std::numeric_limits<double>::infinity(), "0:00", "0:00.00"},
             Case{std::nan(""), "0:00", "0:00.00"},
         }) {
        EXPECT_EQ(tempoTime(c.seconds, false), QString::fromUtf8(c.plain)) << c.seconds;
        EXPECT_EQ(tempoTime(c.seconds, true), QString::fromUtf8(c.precise)) << c.seconds;
    }
}

TEST(TempoTime, HugeTimesDoNotOverflow) {
    EXPECT_FALSE(tempoTime(1e300, true).startsWith('-'));
    EXPECT_FALSE(tempoTime(1e300, false).isEmpty());
}

TEST(TempoTime, ReadsTheWindowsFormAndPlainSeconds) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // After a colon the seconds need two digits below 60, so 1:5 and 1:60 are refused.
    for (const Case& c : {
             Case{"1:05.25", 65.25},
             Case{"62:05", 3725},
             Case{"0:00", 0},
             Case{"75.5", 75.5},
             Case{"12", 12},
             Case{".5", 0.5},
             Case{"1:60", std::nullopt},
             Case{"1:5", std::nullopt},
             Case{"-3", std::nullopt},
             Case{"1e3", std::nullopt},
             Case{" 12", std::nullopt},
             Case{"", std::nullopt},
             Case{"../12", std::nullopt},
         }) {
        const auto seconds = tempoTimeFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(seconds.has_value(), c.seconds.has_value()) << c.text;
        if (seconds && c.seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds) << c.text;
            // The text keeps hundredths only, so the value is rounded the same way before
            // comparing.
            EXPECT_EQ(tempoTimeFromText(tempoTime(*seconds, true)), std::round(*seconds * 100) / 100)
                << "reads what the window writes";
        }
    }
}
