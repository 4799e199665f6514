#include "analysis/HannPowerSpectrum.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int size = HannPowerSpectrum::size;
constexpr int indexBits = 13;
static_assert(1 << indexBits == size);

struct TransformTables {
    std::array<double, size> hann;
    std::array<double, size / 2> twiddleReal;
    std::array<double, size / 2> twiddleImaginary;
    std::array<int, size> reverse;

    TransformTables() {
        constexpr double pi = std::numbers::pi;
        // The symmetric form: both ends are 0.
        for (int j = 0; j < size; ++j)
            hann[j] = 0.5 - 0.5 * std::cos(2 * pi * j / (size - 1));
        for (int j = 0; j < size / 2; ++j) {
            twiddleReal[j] = std::cos(-2 * pi * j / size);
            twiddleImaginary[j] = std::sin(-2 * pi * j / size);
        }
        for (int j = 0; j < size; ++j) {
            int reversed = 0;
            for (int bit = 0; bit < indexBits; ++bit)
                reversed |= ((j >> bit) & 1) << (indexBits - 1 - bit);
            reverse[j] = reversed;
        }
    }
};

// Built on first use; function-local statics are initialised safely against concurrent callers.
const TransformTables& tables() {
    static const TransformTables instance;
    return instance;
}

} // namespace

void HannPowerSpectrum::compute(std::span<const double, size> samples) {
    const TransformTables& table = tables();
    for (int n = 0; n < size; ++n) {
        m_real[table.reverse[n]] = samples[n] * table.hann[n];
        m_imaginary[table.reverse[n]] = 0;
    }
    for (int width = 2; width <= size; width *= 2) {
        const int half = width / 2;
        const int stride = size / width;
        for (int start = 0; start < size; start += width) {
            for (int k = 0; k < half; ++k) {
                const double factorReal = table.twiddleReal[stride * k];
                const double factorImaginary = table.twiddleImaginary[stride * k];
                const int top = start + k;
                const int bottom = top + half;
                const double turnedReal = factorReal * m_real[bottom] - factorImaginary * m_imaginary[bottom];
                const double turnedImaginary =
                    factorReal * m_imaginary[bottom] + factorImaginary * m_real[bottom];
                m_real[bottom] = m_real[top] - turnedReal;
                m_imaginary[bottom] = m_imaginary[top] - turnedImaginary;
                m_real[top] += turnedReal;
                m_imaginary[top] += turnedImaginary;
            }
        }
    }
    for (int k = 0; k < size; ++k)
        m_power[k] = m_real[k] * m_real[k] + m_imaginary[k] * m_imaginary[k];
}
