#pragma once

// Some library code (Qt's reading of settings, on AVX-512 Xeons with glibc 2.36) returns with the
// upper halves of the vector registers still in use. Until something clears them, every SSE
// instruction pays a transition penalty: the math library's atan2, which Rubber Band's R3 engine
// calls for every bin, runs up to ten times slower, and a stretch takes twice as long. New threads
// inherit the state. Call this on the thread about to do such work, right before it.
inline void clearUpperVectorState() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx"))
        asm volatile("vzeroupper");
#endif
}
