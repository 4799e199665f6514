#include "platform/StretcherTiming.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Measured at 44.1 kHz in real-time mode with decaying noise-burst clicks every half second,
// 12 s per cell, each cell the mean over all clicks; single clicks scatter around it by up to
// ±2 ms where the stretcher's hop grid falls differently. Rows: pitch shifts in cents; columns:
// rates.
constexpr std::array<double, 11> tableRates{0.25, 0.35, 0.5, 0.7, 0.85, 1.0, 1.2, 1.5, 2.0, 3.0, 4.0};
constexpr std::array<double, 13> tableCents{-1200, -700, -500, -300, -200, -100, 0,
                                            100,   200,  300,  500,  700,  1200};
using Table = std::array<std::array<double, 11>, 13>;

// R3 (with pitch high-consistency, as the unit runs it). At rate 0.25 with shifts of +300 cents and more, and
// at 0.35 with +1200, the stretched clicks smear beyond recognition; those cells continue the neighbouring
// rows.
constexpr Table finerOffsets{{
    {-522, -199, 4, 53, 38, 18, 2, -33, 7, 39, 64},             // −1200
    {-710, -352, -113, 12, 32, 38, 18, 7, -34, -24, -29},       // −700
    {-728, -416, -168, -12, 19, 25, 22, 10, 5, -6, -9},         // −500
    {-855, -467, -216, -43, 1, 17, 1, 17, 0, -35, -22},         // −300
    {-911, -489, -224, -64, -6, 13, 25, 12, 2, -30, -22},       // −200
    {-931, -512, -256, -93, -21, 5, 18, 18, 2, -25, -28},       // −100
    {-956, -556, -261, -98, -32, 0, 15, 27, 6, -25, -14},       // 0
    {-1053, -563, -289, -125, -44, -9, 15, 17, 35, -49, -33},   // +100
    {-1066, -596, -300, -138, -59, -15, 8, 21, 12, -1, -30},    // +200
    {-1080, -611, -327, -161, -80, -30, 2, 19, 12, -18, -20},   // +300
    {-1110, -656, -354, -176, -113, -56, -12, 7, 17, -5, -24},  // +500
    {-1140, -741, -364, -207, -129, -85, -33, 1, 13, 1, 4},     // +700
    {-1210, -850, -479, -279, -191, -132, -91, -38, -1, 14, 1}, // +1200
}};

// R2 (measured with pitch high-consistency; without it, as the unit runs R2, the rows at −1200 and
// −500 cents agree within 20 frames). Below rate 0.7 R2 plays each click as a few copies about
// 2,048 output frames apart; there the table holds where the first copy starts, as that is where
// the click is heard, measured with 32-frame clicks (the noise bursts smear beyond recognition).
// At rate 0.25 and +300 cents the copies blur into each other; that cell lies between its column's
// neighbours.
constexpr Table fasterOffsets{{
    {-900, -359, -1, 165, 238, 289, 336, 384, 431, 478, 511},       // −1200
    {-1152, -601, -209, 21, 90, 144, 189, 234, 287, 331, 362},      // −700
    {-1229, -691, -282, -34, 45, 97, 141, 189, 236, 288, 312},      // −500
    {-1309, -776, -354, -96, 0, 54, 102, 147, 195, 246, 273},       // −300
    {-1348, -777, -383, -123, -20, 33, 84, 128, 179, 225, 251},     // −200
    {-1375, -833, -406, -161, -49, 15, 66, 109, 160, 206, 232},     // −100
    {-1414, -858, -451, -178, -73, 0, 59, 123, 182, 121, 117},      // 0
    {-1698, -1031, -537, -209, -96, -22, 41, 104, 165, 86, 107},    // +100
    {-1992, -1267, -667, -231, -120, -39, 22, 83, 145, 134, 97},    // +200
    {-1726, -1501, -835, -229, -145, -61, 4, 62, 128, 149, 89},     // +300
    {-1195, -2044, -1178, -277, -183, -104, -31, 30, 94, 152, 77},  // +500
    {-2140, -2641, -1594, -245, -188, -140, -68, 2, 61, 120, 53},   // +700
    {-2622, -1408, -1392, -381, -296, -226, -147, -71, -1, 60, 81}, // +1200
}};

// Interpolates the table bilinearly in cents and in octaves of rate, holding its edges.
double interpolate(const Table& table, double rate, double cents) {
    const auto locate = [](const auto& axis, double value, auto transform) {
        const double v = transform(std::clamp(value, axis.front(), axis.back()));
        std::size_t i = 0;
        while (i + 2 < axis.size() && transform(axis[i + 1]) <= v)
            ++i;
        const double a = transform(axis[i]);
        const double b = transform(axis[i + 1]);
        return std::pair{i, b > a ? (v - a) / (b - a) : 0.0};
    };
    const auto [column, x] = locate(tableRates, rate, [](double r) { return std::log2(r); });
    const auto [row, y] = locate(tableCents, cents, [](double c) { return c; });
    const double top = table[row][column] * (1 - x) + table[row][column + 1] * x;
    const double bottom = table[row + 1][column] * (1 - x) + table[row + 1][column + 1] * x;
    return top * (1 - y) + bottom * y;
}

} // namespace

namespace StretcherTiming {

double startOffset(bool finer, double timeRatio, double pitchScale, double sampleRate) {
    const double offset =
        interpolate(finer ? finerOffsets : fasterOffsets, 1.0 / timeRatio, 1200.0 * std::log2(pitchScale));
    return offset * sampleRate / 44100.0;
}

double changeDelay(bool finer, double timeRatio, double sampleRate) {
    // Fitted to changes between rates 0.25 and 4 at shifts of −500, 0 and +200 cents. R3: the delay
    // grows by 90 frames per octave of the new rate, within 50 frames of every measurement at 0 and
    // +200 cents (up to 130 frames more at −500). R2: 190 to 500 frames for changes within 0.5…2.
    const double frames = finer ? 1640.0 + 90.0 * std::log2(1.0 / timeRatio) : 350.0;
    return frames * sampleRate / 44100.0;
}

} // namespace StretcherTiming
