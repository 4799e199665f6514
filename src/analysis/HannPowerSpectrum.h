#pragma once

#include <array>
#include <span>

// The power spectrum of one window of `Size` samples (a power of two, at least 8) weighted by a
// symmetric Hann window, computed by an in-place iterative radix-2 transform on window, twiddle and
// bit-reversal tables that are built once per process and size. Key analysis uses 8,192 points
// (about 200 KB: meant to live on the stack of one call); beat and chord analysis shorter ones.
template <int Size> class HannPowerSpectrumOf {
public:
    static constexpr int size = Size;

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

using HannPowerSpectrum = HannPowerSpectrumOf<8192>;

extern template class HannPowerSpectrumOf<512>;
extern template class HannPowerSpectrumOf<4096>;
extern template class HannPowerSpectrumOf<8192>;
