#pragma once

#include <array>
#include <span>

// The power spectrum of one window of 8,192 samples weighted by a symmetric Hann window,
// computed by an in-place iterative radix-2 transform on window, twiddle and bit-reversal
// tables that are built once per process. About 200 KB: meant to live on the stack of one call.
class HannPowerSpectrum {
public:
    static constexpr int size = 8192;

    // Weights the samples, transforms them and keeps Re² + Im² of every bin.
    void compute(std::span<const double, size> samples);

    // Power of bin k, 0 ≤ k < size. Bins above size / 2 mirror those below, as for any real
    // signal, so a neighbourhood of a bin near the Nyquist frequency can be read without a bound.
    double operator[](int k) const { return m_power[k]; }

private:
    std::array<double, size> m_real;
    std::array<double, size> m_imaginary;
    std::array<double, size> m_power;
};
