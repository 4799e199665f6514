#include "analysis/HannPowerSpectrum.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

template <int size> struct TransformTables {
    static_assert(std::has_single_bit(static_cast<unsigned>(size)) && size >= 8);
    static constexpr int indexBits = std::countr_zero(static_cast<unsigned>(size));

    std::array<double, size> hann;
    // The twiddle factors cos(−2πj/size) + i·sin(−2πj/size), j < size / 2, as each stage uses
    // them: the stage of width w takes factor (size / w)·k for its butterflies k < w / 2, found
    // side by side from index w / 2 − 1 on, so that its inner loop reads them in order.
    std::array<double, size - 1> stageReal;
    std::array<double, size - 1> stageImaginary;
    std::array<int, size> reverse;

    TransformTables() {
        constexpr double pi = std::numbers::pi;
        // The symmetric form: both ends are 0.
        for (int j = 0; j < size; ++j)
            hann[j] = 0.5 - 0.5 * std::cos(2 * pi * j / (size - 1));
        for (int width = 2; width <= size; width *= 2) {
            const int half = width / 2;
            for (int k = 0; k < half; ++k) {
                const int j = size / width * k;
                stageReal[half - 1 + k] = std::cos(-2 * pi * j / size);
                stageImaginary[half - 1 + k] = std::sin(-2 * pi * j / size);
            }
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
template <int size> const TransformTables<size>& tables() {
    static const TransformTables<size> instance;
    return instance;
}

// `lanes` doubles handled as one value; wider than the machine's vectors, the compiler splits it
// into several, which still overlap. (The vector attribute does not take a template argument.)
template <int lanes> struct DoublesOf;
template <> struct DoublesOf<1> { using Type = double; };
template <> struct DoublesOf<2> { using Type = double __attribute__((vector_size(2 * sizeof(double)))); };
template <> struct DoublesOf<4> { using Type = double __attribute__((vector_size(4 * sizeof(double)))); };
template <int lanes> using Doubles = typename DoublesOf<lanes>::Type;

// By reference rather than by value: passing vectors wider than the machine's changes no result
// but draws a warning about the calling convention.
template <typename Lanes> void load(Lanes& loaded, const double* values) {
    std::memcpy(&loaded, values, sizeof loaded);
}

template <typename Lanes> void store(double* values, const Lanes& stored) {
    std::memcpy(values, &stored, sizeof stored);
}

// One stage of butterflies of the given width, `lanes` neighbouring butterflies at a time (the
// width is at least twice `lanes`). Each lane computes exactly what one butterfly alone would.
template <int size, int lanes> void butterflies(int width, double* real, double* imaginary) {
    const TransformTables<size>& table = tables<size>();
    const int half = width / 2;
    const double* factorsReal = table.stageReal.data() + half - 1;
    const double* factorsImaginary = table.stageImaginary.data() + half - 1;
    for (int start = 0; start < size; start += width) {
        for (int k = 0; k < half; k += lanes) {
            const int top = start + k;
            const int bottom = top + half;
            Doubles<lanes> factorReal, factorImaginary, bottomReal, bottomImaginary, topReal, topImaginary;
            load(factorReal, factorsReal + k);
            load(factorImaginary, factorsImaginary + k);
            load(bottomReal, real + bottom);
            load(bottomImaginary, imaginary + bottom);
            load(topReal, real + top);
            load(topImaginary, imaginary + top);
            const Doubles<lanes> turnedReal = factorReal * bottomReal - factorImaginary * bottomImaginary;
            const Doubles<lanes> turnedImaginary =
                factorReal * bottomImaginary + factorImaginary * bottomReal;
            store(real + bottom, Doubles<lanes>(topReal - turnedReal));
            store(imaginary + bottom, Doubles<lanes>(topImaginary - turnedImaginary));
            store(real + top, Doubles<lanes>(topReal + turnedReal));
            store(imaginary + top, Doubles<lanes>(topImaginary + turnedImaginary));
        }
    }
}

} // namespace

template <int Size> void HannPowerSpectrumOf<Size>::compute(std::span<const double, size> samples) {
    const TransformTables<size>& table = tables<size>();
    // Sample n goes to place reverse[n]. Bit reversal undoes itself, so each place fetches its
    // sample instead: reads from scattered places are cheaper than writes to them.
    for (int j = 0; j < size; ++j) {
        const int n = table.reverse[j];
        m_real[j] = samples[n] * table.hann[n];
    }
    m_imaginary.fill(0);
    butterflies<size, 1>(2, m_real.data(), m_imaginary.data());
    butterflies<size, 2>(4, m_real.data(), m_imaginary.data());
    for (int width = 8; width <= size; width *= 2)
        butterflies<size, 4>(width, m_real.data(), m_imaginary.data());
    for (int k = 0; k < size; ++k)
        m_power[k] = m_real[k] * m_real[k] + m_imaginary[k] * m_imaginary[k];
}

template class HannPowerSpectrumOf<512>;
template class HannPowerSpectrumOf<4096>;
template class HannPowerSpectrumOf<8192>;
