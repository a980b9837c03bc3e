// SPDX-License-Identifier: MIT
// Twelve float lanes: the one vector type of the indexed look-ahead. Three SSE2
// registers where the compiler targets SSE2 (and the scalar build, DMFONT_SCALAR,
// does not ask otherwise), a plain loop over an array everywhere else; both give
// the same bits, since every value the look-ahead puts in a lane is an integer
// below 2^24 and so exact in a float.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && !defined(DMFONT_SCALAR)
#  define DMFONT_LANES_SSE2 1
#  include <emmintrin.h>
#else
#  define DMFONT_LANES_SSE2 0
#endif

namespace dmfont {

constexpr int32_t kLaneCount = 12;

// Four float lanes: the four counts of the race.
struct Quad {
#if DMFONT_LANES_SSE2
  __m128 v;
#else
  float v[4];
#endif

  static Quad Load(const float* from) {
    Quad r;
#if DMFONT_LANES_SSE2
    r.v = _mm_loadu_ps(from);
#else
    for (int32_t j = 0; j < 4; ++j) r.v[j] = from[j];
#endif
    return r;
  }

  static Quad Zero() {
    Quad r;
#if DMFONT_LANES_SSE2
    r.v = _mm_setzero_ps();
#else
    for (int32_t j = 0; j < 4; ++j) r.v[j] = 0.0f;
#endif
    return r;
  }

  void Store(float* to) const {
#if DMFONT_LANES_SSE2
    _mm_storeu_ps(to, v);
#else
    for (int32_t j = 0; j < 4; ++j) to[j] = v[j];
#endif
  }

  friend Quad operator+(const Quad& a, const Quad& b) {
    Quad r;
#if DMFONT_LANES_SSE2
    r.v = _mm_add_ps(a.v, b.v);
#else
    for (int32_t j = 0; j < 4; ++j) r.v[j] = a.v[j] + b.v[j];
#endif
    return r;
  }

  friend Quad operator-(const Quad& a, const Quad& b) {
    Quad r;
#if DMFONT_LANES_SSE2
    r.v = _mm_sub_ps(a.v, b.v);
#else
    for (int32_t j = 0; j < 4; ++j) r.v[j] = a.v[j] - b.v[j];
#endif
    return r;
  }
};

struct Lanes {
#if DMFONT_LANES_SSE2
  __m128 v[3];
#else
  float v[kLaneCount];
#endif

  static Lanes Load(const float* from) {
    Lanes r;
#if DMFONT_LANES_SSE2
    for (int32_t i = 0; i < 3; ++i) r.v[i] = _mm_loadu_ps(from + 4 * i);
#else
    for (int32_t j = 0; j < kLaneCount; ++j) r.v[j] = from[j];
#endif
    return r;
  }

  void Store(float* to) const {
#if DMFONT_LANES_SSE2
    for (int32_t i = 0; i < 3; ++i) _mm_storeu_ps(to + 4 * i, v[i]);
#else
    for (int32_t j = 0; j < kLaneCount; ++j) to[j] = v[j];
#endif
  }

  static Lanes Fill(float value) {
    Lanes r;
#if DMFONT_LANES_SSE2
    for (int32_t i = 0; i < 3; ++i) r.v[i] = _mm_set1_ps(value);
#else
    for (int32_t j = 0; j < kLaneCount; ++j) r.v[j] = value;
#endif
    return r;
  }

  // The six differences p - q of a pair of the four values k (in lanes 0-5,
  // in the order (1,0) (2,0) (3,0) (2,3) (1,3) (1,2)), then the same negated
  // (lanes 6-11).
  static Lanes PairDifferences(const Quad& k) {
    Lanes r;
#if DMFONT_LANES_SSE2
    const __m128 x = k.v;
    // [k1-k0, k2-k0, k3-k0, k2-k3] and [k1-k3, k1-k2, -, -].
    const __m128 first = _mm_sub_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 2, 1)),
                                    _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 0, 0, 0)));
    const __m128 rest = _mm_sub_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 1, 1)),
                                   _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 2, 2, 3)));
    const __m128 negFirst = _mm_sub_ps(_mm_setzero_ps(), first);
    const __m128 negRest = _mm_sub_ps(_mm_setzero_ps(), rest);
    r.v[0] = first;
    r.v[1] = _mm_shuffle_ps(rest, negFirst, _MM_SHUFFLE(1, 0, 1, 0));
    r.v[2] = _mm_shuffle_ps(negFirst, negRest, _MM_SHUFFLE(1, 0, 3, 2));
#else
    const float* x = k.v;
    const float d[6] = {x[1] - x[0], x[2] - x[0], x[3] - x[0],
                        x[2] - x[3], x[1] - x[3], x[1] - x[2]};
    for (int32_t j = 0; j < 6; ++j) {
      r.v[j] = d[j];
      r.v[6 + j] = 0.0f - d[j];
    }
#endif
    return r;
  }

  static Lanes PairDifferences(const float* k) { return PairDifferences(Quad::Load(k)); }

  friend Lanes operator+(const Lanes& a, const Lanes& b) {
    Lanes r;
#if DMFONT_LANES_SSE2
    for (int32_t i = 0; i < 3; ++i) r.v[i] = _mm_add_ps(a.v[i], b.v[i]);
#else
    for (int32_t j = 0; j < kLaneCount; ++j) r.v[j] = a.v[j] + b.v[j];
#endif
    return r;
  }

  friend Lanes operator-(const Lanes& a, const Lanes& b) {
    Lanes r;
#if DMFONT_LANES_SSE2
    for (int32_t i = 0; i < 3; ++i) r.v[i] = _mm_sub_ps(a.v[i], b.v[i]);
#else
    for (int32_t j = 0; j < kLaneCount; ++j) r.v[j] = a.v[j] - b.v[j];
#endif
    return r;
  }

  friend Lanes Max(const Lanes& a, const Lanes& b) {
    Lanes r;
#if DMFONT_LANES_SSE2
    for (int32_t i = 0; i < 3; ++i) r.v[i] = _mm_max_ps(a.v[i], b.v[i]);
#else
    for (int32_t j = 0; j < kLaneCount; ++j) r.v[j] = a.v[j] > b.v[j] ? a.v[j] : b.v[j];
#endif
    return r;
  }

  friend Lanes Min(const Lanes& a, const Lanes& b) {
    Lanes r;
#if DMFONT_LANES_SSE2
    for (int32_t i = 0; i < 3; ++i) r.v[i] = _mm_min_ps(a.v[i], b.v[i]);
#else
    for (int32_t j = 0; j < kLaneCount; ++j) r.v[j] = a.v[j] < b.v[j] ? a.v[j] : b.v[j];
#endif
    return r;
  }

  // Bit j set when lane j of a is at least (AtLeast) or above (Above) lane j of b.
  friend uint32_t AtLeast(const Lanes& a, const Lanes& b) {
#if DMFONT_LANES_SSE2
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpge_ps(a.v[0], b.v[0])) |
                                 (_mm_movemask_ps(_mm_cmpge_ps(a.v[1], b.v[1])) << 4) |
                                 (_mm_movemask_ps(_mm_cmpge_ps(a.v[2], b.v[2])) << 8));
#else
    uint32_t bits = 0;
    for (int32_t j = 0; j < kLaneCount; ++j) bits |= (a.v[j] >= b.v[j] ? 1u : 0u) << j;
    return bits;
#endif
  }

  friend uint32_t Above(const Lanes& a, const Lanes& b) {
#if DMFONT_LANES_SSE2
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpgt_ps(a.v[0], b.v[0])) |
                                 (_mm_movemask_ps(_mm_cmpgt_ps(a.v[1], b.v[1])) << 4) |
                                 (_mm_movemask_ps(_mm_cmpgt_ps(a.v[2], b.v[2])) << 8));
#else
    uint32_t bits = 0;
    for (int32_t j = 0; j < kLaneCount; ++j) bits |= (a.v[j] > b.v[j] ? 1u : 0u) << j;
    return bits;
#endif
  }
};

constexpr uint32_t kAllLanes = (1u << kLaneCount) - 1;

}  // namespace dmfont
