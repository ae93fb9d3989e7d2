// The figures the preloaded frame probe keeps, in the order they lie in its
// file: unsigned 64-bit little-endian fields, readable with `od -An -t u8`.
#pragma once

#include <cstdint>

struct ProbeFigures {
    uint64_t loadedNs;    // CLOCK_MONOTONIC when the program was loaded
    uint64_t firstSwapNs; // CLOCK_MONOTONIC after the first buffer swap, 0 before it
    uint64_t swaps;       // buffer swaps so far
    uint64_t glErrors;    // non-zero results of glGetError so far
    uint64_t lastGlError; // the latest of them
    uint64_t samples;     // GL_SAMPLES of the window, read at the first swap
    // Textures of more than 128 x 128 texels (the user's pictures; the
    // built-in ones have 128) uploaded so far, and when the first and the
    // latest of them were.
    uint64_t pictureUploads;
    uint64_t firstPictureNs;
    uint64_t lastPictureNs;
    // The user's pictures the program drew, in turn, each change once: its
    // top-left texel as 0xRRGGBB in the low 24 bits, a hash of its top row
    // above them (so photos alike in a corner are told apart); the first
    // ShownCapacity of them, and how many there were.
    uint64_t shownCount;
    static constexpr int ShownCapacity = 2048;
    uint64_t shown[ShownCapacity];
    // Intervals between swaps by half milliseconds, the last bucket for a second and longer.
    static constexpr int IntervalBuckets = 2000;
    uint64_t intervals[IntervalBuckets];
};
