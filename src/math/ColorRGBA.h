// Float colour (ColorRGBAf, channels nominally 0 to 1) and 4-byte colour (ColorRGBA32, bytes r,
// g, b, a in that memory order), with their conversions and interpolation.
#pragma once

#include <cstdint>
#include <cstring>

struct ColorRGBA32;

// b / 255.
inline float ByteToNormalized(uint8_t b) { return static_cast<float>(b) / 255.0f; }
// v clamped to [0, 1], then (v · 255 + 0.5) truncated toward zero.
inline uint8_t NormalizedToByte(float v) {
  if (v < 0.0f) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

struct ColorRGBAf {
  float r, g, b, a;

  constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
  constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f)
      : r(inR), g(inG), b(inB), a(inA) {}
  explicit ColorRGBAf(const ColorRGBA32& c);

  void Set(float inR, float inG, float inB, float inA) {
    r = inR;
    g = inG;
    b = inB;
    a = inA;
  }
  float* GetPtr() { return &r; }
  const float* GetPtr() const { return &r; }

  bool operator==(const ColorRGBAf& c) const {
    return r == c.r && g == c.g && b == c.b && a == c.a;
  }
  bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

  static const char* GetTypeString() { return "ColorRGBA"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(r, "r");
    transfer.Transfer(g, "g");
    transfer.Transfer(b, "b");
    transfer.Transfer(a, "a");
  }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) {
  return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s) {
  return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& c) { return c * s; }

// (1 − t)·a + t·b per channel; t is not clamped.
inline ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float t) {
  float s = 1.0f - t;
  return ColorRGBAf(s * a.r + t * b.r, s * a.g + t * b.g, s * a.b + t * b.b, s * a.a + t * b.a);
}

struct ColorRGBA32 {
  uint8_t r, g, b, a;

  constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
  constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
      : r(inR), g(inG), b(inB), a(inA) {}
  // Each channel through NormalizedToByte, in the order r, g, b, a.
  explicit ColorRGBA32(const ColorRGBAf& c)
      : r(NormalizedToByte(c.r)),
        g(NormalizedToByte(c.g)),
        b(NormalizedToByte(c.b)),
        a(NormalizedToByte(c.a)) {}

  // The four bytes as one little-endian word: r in the least significant byte, a in the most.
  uint32_t GetUInt32() const {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
  }
  void SetUInt32(uint32_t v) {
    r = static_cast<uint8_t>(v);
    g = static_cast<uint8_t>(v >> 8);
    b = static_cast<uint8_t>(v >> 16);
    a = static_cast<uint8_t>(v >> 24);
  }

  bool operator==(const ColorRGBA32& c) const {
    return r == c.r && g == c.g && b == c.b && a == c.a;
  }
  bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

  // Node "ColorRGBA" (version 2) holding one UInt32 "rgba".
  static const char* GetTypeString() { return "ColorRGBA"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    uint32_t rgba = GetUInt32();
    transfer.Transfer(rgba, "rgba");
    SetUInt32(rgba);
  }
};
static_assert(sizeof(ColorRGBA32) == 4 && sizeof(ColorRGBAf) == 16, "colour layouts");

// The packed colour blend: per channel a + floor((b - a) * f / 256) for f in 0..255, so f = 255
// stops one step short of b.
inline ColorRGBA32 Lerp(const ColorRGBA32& a, const ColorRGBA32& b, int f) {
  auto channel = [f](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(x + (((static_cast<int>(y) - static_cast<int>(x)) * f) >> 8));
  };
  return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

inline ColorRGBAf::ColorRGBAf(const ColorRGBA32& c)
    : r(ByteToNormalized(c.r)),
      g(ByteToNormalized(c.g)),
      b(ByteToNormalized(c.b)),
      a(ByteToNormalized(c.a)) {}
