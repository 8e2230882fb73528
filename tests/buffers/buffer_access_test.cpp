// The buffer access library on its own: decoding of every format, the four kernels, and the
// vector gather-and-kernel path against the one-sample-at-a-time path.
#include "buffer_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "harness.h"

namespace {

using loom::test::Harness;

// A block of samples with zero guards on both sides, built byte by byte in a format.
struct Block {
  // The byte count depends on width, which comes from the format, so width is set in the body
  // before bytes is sized. Three channels of 200 Int24 frames take (600 + 128) * 3 = 2184 bytes.
  // Widening frames to 64 bits first keeps the product from overflowing.
  Block(int32_t format, int32_t channels, int32_t frames)
      : format(format), channels(channels), frames(frames) {
    width = sample_width(format);
    bytes.assign(size_t((int64_t(frames) * channels + 2 * kGuard) * width), 0);
  }
  char *samples() { return bytes.data() + kGuard * width; }
  void put_word(int64_t index, uint32_t word) {  // the top `width` bytes of a 32-bit word, little-endian
    // With a width of 2 the shifts are 16 and 24, so 0x12345678 is stored as the bytes 34 12. The
    // low bits that a narrow format cannot hold are dropped.
    for (int32_t b = 0; b < width; ++b) samples()[index * width + b] = char(word >> (8 * (4 - width + b)));
  }
  // Counted in samples, not frames: with three channels it covers 21 whole frames on either side,
  // enough for the one frame before and two after that a four-point kernel reads.
  static constexpr int64_t kGuard = 64;
  int32_t format, channels, frames, width;
  std::vector<char> bytes;
};

constexpr int32_t kFormats[] = {Float32, Int16, Int24, Int32};
constexpr int32_t kKinds[] = {Linear, BSpline, Hermite, Lagrange};

struct Aligned {
  // aligned_alloc wants a size that is a multiple of the alignment, so the bytes are rounded up to
  // 16: n = 5 gives 20, then 32. The floats start out uninitialized.
  explicit Aligned(size_t n) : data(static_cast<float *>(std::aligned_alloc(16, (n * 4 + 15) / 16 * 16))) {}
  ~Aligned() { std::free(data); }
  float *data;
};

class BufferAccess : public ::testing::Test {
 protected:
  void SetUp() override { buffer_access_init(); }
  void TearDown() override {
    // The SSE2 switch outlives the test that sets it, so it is put back here, and
    // buffer_access_init must run after it for the library to take up the change.
    loom_sse2_set_disabled(0);
    buffer_access_init();
  }
  Harness h;
};

TEST_F(BufferAccess, DecodesIntegerEdgeValues) {
  struct Case {
    int32_t format;
    std::vector<unsigned char> bytes;  // least significant first
    float expected;
  };
  // The 24-bit values are divided by 2^23: 0x7FFFFF gives 1 - 2^-23, and 0x000100 gives 256 / 2^23
  // = 2^-15.
  const Case cases[] = {
      {Int24, {0x00, 0x00, 0x80}, -1.0f},         {Int24, {0xFF, 0xFF, 0x7F}, 0.99999988f},
      {Int24, {0x00, 0x01, 0x00}, 0x1p-15f},      {Int16, {0x00, 0x80}, -1.0f},
      {Int16, {0xFF, 0x7F}, 32767.0f / 32768.0f}, {Int32, {0x00, 0x00, 0x00, 0x80}, -1.0f},
      {Int32, {0x00, 0x00, 0x00, 0x40}, 0.5f},
  };
  for (const Case &c : cases) {
    // The sample sits after a nonzero byte, which the 24-bit read takes in and must clear.
    std::vector<char> mem(16, char(0x5A));
    std::memcpy(mem.data() + 4, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(buffer_read_sample(mem.data() + 4, c.format, 1, 0, 0), c.expected) << c.format;
  }
  EXPECT_EQ(buffer_read_sample(nullptr, 1, 1, 0, 0), 0.0f);  // code 1 is no format
}

TEST_F(BufferAccess, EveryInt24SampleDecodesTheSameOnBothPaths) {
  constexpr int32_t kCount = 1 << 24;
  Block block(Int24, 1, kCount);
  // The shift moves the 24 bits into the top three bytes, the ones put_word keeps, so v = 0x800000
  // becomes the sample -1.0 and the block holds all 2^24 patterns once.
  for (int32_t v = 0; v < kCount; ++v) block.put_word(v, uint32_t(v) << 8);
  constexpr int32_t kChunk = 4096;
  std::vector<int32_t> offsets(kChunk);
  Aligned fractions(kChunk), out(kChunk), v1(kChunk), v2(kChunk), v3(kChunk);
  // A fraction of zero makes linear interpolation return its first sample unchanged, so the
  // comparison below tests decoding alone.
  std::fill(fractions.data, fractions.data + kChunk, 0.0f);
  // The first work vector is also the output, so the kernel must be able to write over the samples
  // it has just read.
  float *const values[4] = {out.data, v1.data, v2.data, v3.data};
  int32_t mismatches = 0;
  for (int32_t first = 0; first < kCount; first += kChunk) {
    // Int24 offsets count bytes, not samples; the largest, (2^24 - 1) * 3, still fits in 32 bits.
    for (int32_t k = 0; k < kChunk; ++k) offsets[size_t(k)] = (first + k) * 3;
    interp_vector(Linear, Int24, block.samples(), 1, 0, offsets.data(), fractions.data, values, out.data,
                  kChunk);
    // Mismatches are counted and checked once, so a broken decoder gives one failure in place of
    // millions.
    for (int32_t k = 0; k < kChunk; ++k)
      mismatches += out.data[k] != buffer_read_sample(block.samples(), Int24, 1, 0, first + k);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(BufferAccess, KernelsMeetTheirDefiningProperties) {
  const float ym1 = 0.25f, y0 = -0.5f, y1 = 0.75f, y2 = 0.125f;
  EXPECT_EQ(interp_linear(0.0f, y0, y1), y0);
  EXPECT_EQ(interp_hermite(0.0f, ym1, y0, y1, y2), y0);
  EXPECT_EQ(interp_lagrange(0.0f, ym1, y0, y1, y2), y0);
  // B-spline smooths: at x = 0 it gives (ym1 + 4 y0 + y1) / 6, not y0.
  EXPECT_NEAR(interp_bspline(0.0f, ym1, y0, y1, y2), (ym1 + 4 * y0 + y1) / 6, 1e-7);
  EXPECT_NEAR(interp_linear(0.25f, y0, y1), y0 + 0.25f * (y1 - y0), 1e-7);
  // Each kind reproduces the polynomials it is exact for: B-spline lines, Hermite (Catmull-Rom)
  // quadratics, Lagrange cubics; sampled at t = -1, 0, 1, 2, read at t = x.
  for (float x : {0.0f, 0.3f, 0.5f, 0.9f, -0.4f}) {
    // The point -0.4 lies outside the interval from y0 to y1, where the same polynomial has to
    // carry on: the line gives 0.5 * -0.4 - 0.25 = -0.45.
    auto line = [](float t) { return 0.5f * t - 0.25f; };
    auto square = [](float t) { return t * t - 0.5f * t; };
    auto cube = [](float t) { return t * t * t - t * t + 0.25f; };
    EXPECT_NEAR(interp_bspline(x, line(-1), line(0), line(1), line(2)), line(x), 1e-6) << x;
    EXPECT_NEAR(interp_hermite(x, square(-1), square(0), square(1), square(2)), square(x), 1e-6) << x;
    EXPECT_NEAR(interp_lagrange(x, cube(-1), cube(0), cube(1), cube(2)), cube(x), 1e-6) << x;
  }
  EXPECT_EQ(interp_scalar(7, 0.5f, 1, 1, 1, 1), 0.0f);
}

// Random samples in every format, three channels, read at a table of frames and fractions
// (negative fractions included, as readers produce for reversed ranges).
TEST_F(BufferAccess, VectorPathEqualsScalarPathForEveryFormatAndKind) {
  constexpr int32_t kChannels = 3, kFrames = 200, kCount = 64;
  std::mt19937 rng(7);
  for (int32_t format : kFormats) {
    Block block(format, kChannels, kFrames);
    for (int64_t s = 0; s < int64_t(kFrames) * kChannels; ++s) {
      uint32_t word = rng();
      if (format == Float32) {
        // Random bits read as a float could be NaN, which is unequal to itself and would fail the
        // exact comparison, so floats are drawn from a range.
        const float f = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
        std::memcpy(&word, &f, 4);
      }
      block.put_word(s, word);
    }
    std::vector<int32_t> frames(kCount), offsets(kCount);
    Aligned fractions(kCount), out(kCount), v1(kCount), v2(kCount), v3(kCount);
    for (int32_t k = 0; k < kCount; ++k) {
      // The first two elements pin the first and last frames, 0 and 199, whose neighbours at -1,
      // +1 and +2 reach into the guards.
      frames[size_t(k)] = k < 2 ? (k == 0 ? 0 : kFrames - 1) : int32_t(rng() % kFrames);
      fractions.data[k] =
          k % 5 == 0 ? -std::ldexp(float(rng() % 1000), -10) : std::ldexp(float(rng() % 1024), -10);
      // Offsets are in samples except for Int24, where they are in bytes: frame 10 of three
      // channels is 30 or 90. The channel is passed separately and not counted in.
      offsets[size_t(k)] = frames[size_t(k)] * kChannels * (format == Int24 ? 3 : 1);
    }
    for (int32_t kind : kKinds) {
      for (int32_t channel = 0; channel < kChannels; ++channel) {
        SCOPED_TRACE(testing::Message() << "format " << format << " kind " << kind << " channel " << channel);
        float *const values[4] = {out.data, v1.data, v2.data, v3.data};
        interp_vector(kind, format, block.samples(), kChannels, channel, offsets.data(), fractions.data,
                      values, out.data, kCount);
        for (int32_t k = 0; k < kCount; ++k) {
          auto at = [&](int32_t d) {
            return buffer_read_sample(block.samples(), format, kChannels, channel, frames[size_t(k)] + d);
          };
          const float expected = interp_scalar(kind, fractions.data[k], at(-1), at(0), at(1), at(2));
          ASSERT_EQ(out.data[k], expected) << "element " << k;
        }
      }
    }
  }
}

TEST_F(BufferAccess, UnknownFormatLeavesTheOutputAloneAndGathersPadToFour) {
  Aligned out(8), v1(8), v2(8), v3(8), fractions(8);
  std::fill(out.data, out.data + 8, 3.0f);
  std::vector<int32_t> offsets(8, 0);
  float *const values[4] = {out.data, v1.data, v2.data, v3.data};
  char zeros[64] = {};
  interp_vector(Linear, 1, zeros + 32, 1, 0, offsets.data(), fractions.data, values, out.data, 8);
  EXPECT_EQ(out.data[0], 3.0f);

  const int16_t samples[3] = {0x1234, -2, 7};
  const int32_t gatherOffsets[5] = {0, 1, 2, 1, 0};
  int32_t dest[8];
  // A fill of -1 makes the zeros expected at 5 and 7 proof that gather_samples wrote there. Five
  // elements are rounded up to eight, so a destination needs room for the rounded count.
  std::fill(dest, dest + 8, -1);
  gather_samples(Int16, reinterpret_cast<const char *>(samples), gatherOffsets, dest, 5);
  // A 16-bit sample lands in the top half of the word, with the low half zero: -2, or 0xFFFE,
  // becomes 0xFFFE0000.
  EXPECT_EQ(dest[0], 0x12340000);
  EXPECT_EQ(dest[1], int32_t(0xFFFE0000u));
  EXPECT_EQ(dest[4], 0x12340000);
  EXPECT_EQ(dest[5], 0);
  EXPECT_EQ(dest[7], 0);
}

// A run of one channel, forward and reversed, with and without SSE2 (the runtime's hook),
// into a destination that starts off the 16-byte grid.
TEST_F(BufferAccess, ReadsChannelRunsOnBothConversionPaths) {
  constexpr int32_t kChannels = 2, kFrames = 37;
  for (long disabled : {0L, 1L}) {
    loom_sse2_set_disabled(disabled);
    buffer_access_init();
    EXPECT_EQ(buffer_access_sse2(), disabled == 0);
    for (int32_t format : kFormats) {
      Block block(format, kChannels, kFrames);
      for (int64_t s = 0; s < int64_t(kFrames) * kChannels; ++s) {
        // Only the top 16 bits are kept, so that the integer formats store the same value, with
        // nothing cut off in Int16.
        uint32_t word = uint32_t(s * 0x01234567u) & 0xFFFF0000u;
        if (format == Float32) {
          const float f = float(s) / 128.0f;
          std::memcpy(&word, &f, 4);
        }
        block.put_word(s, word);
      }
      const BufferInfo info{block.samples(), kFrames, kChannels, format, 1};
      Aligned dest(kFrames + 1);
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "sse2 off " << disabled << " format " << format << " reversed " << reversed);
        // Channel 1, 30 frames from frame 3, to an address 4 bytes past the grid. 30 is not a
        // multiple of four, so a loop over four samples at a time leaves two for a tail.
        buffer_read_channel(info, 1, 3, 30, dest.data + 1, reversed);
        for (int32_t k = 0; k < 30; ++k) {
          const int32_t frame = reversed ? 3 + 29 - k : 3 + k;
          ASSERT_EQ(dest.data[1 + k], buffer_read_sample(block.samples(), format, kChannels, 1, frame)) << k;
        }
      }
    }
  }
}

TEST_F(BufferAccess, LooksUpOnlyBufferClassesAndKnowsTheirState) {
  EXPECT_EQ(buffer_lookup(nullptr), nullptr);
  EXPECT_EQ(buffer_lookup(gensym("buffer-access-unbound")), nullptr);
  t_object *other = h.make("metro 100");
  ASSERT_NE(other, nullptr);
  t_symbol *taken = gensym("buffer-access-metro");
  taken->s_thing = other;
  EXPECT_EQ(buffer_lookup(taken), nullptr);
  taken->s_thing = nullptr;

  t_object *b = h.make("buffer~ buffer-access-buf 10 2");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(buffer_lookup(gensym("buffer-access-buf")), b);
  BufferInfo info{};
  ASSERT_TRUE(buffer_info(b, &info));
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.format, Float32);
  EXPECT_EQ(info.guardFrames, BUFFER_GUARD_FRAMES);
  EXPECT_EQ(buffer_sample_rate(b), double(reinterpret_cast<t_buffer_obj *>(b)->b_sr));
  buffer_claim(b);
  EXPECT_EQ(reinterpret_cast<t_buffer_obj *>(b)->b_inuse, 1);
  buffer_release(b);
  EXPECT_EQ(reinterpret_cast<t_buffer_obj *>(b)->b_inuse, 0);
  // With b_valid cleared the object still exists but gives no info; the flag is set back so that
  // the buffer is left as it was.
  reinterpret_cast<t_buffer_obj *>(b)->b_valid = 0;
  EXPECT_FALSE(buffer_info(b, &info));
  reinterpret_cast<t_buffer_obj *>(b)->b_valid = 1;
  EXPECT_FALSE(buffer_info(nullptr, &info));
}

TEST_F(BufferAccess, InterpolationNames) {
  EXPECT_EQ(interp_type_from_symbol(gensym("linear")), Linear);
  EXPECT_EQ(interp_type_from_symbol(gensym("bspline")), BSpline);
  EXPECT_EQ(interp_type_from_symbol(gensym("hermite")), Hermite);
  EXPECT_EQ(interp_type_from_symbol(gensym("lagrange")), Lagrange);
  EXPECT_EQ(interp_type_from_symbol(gensym("none")), 0);
  EXPECT_EQ(interp_type_from_symbol(nullptr), 0);
}

}  // namespace
