/*
 * Turns stored samples into floats and back, one format per switch case. Integer formats are
 * scaled by a power of two. The way back goes through Quantized, which clamps before the narrowing
 * cast, while floats are copied untouched in both directions. Both functions work on caller-owned
 * buffers, keep no state and report an unhandled format by returning false.
 */
#include "audio/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Logging.h"

namespace {

constexpr LogSite kConversionSite = {"Runtime/Audio/Utilities/Conversion.h", 0};

// Clamped to [-1, 1 - 2^-(bits-1)] and truncated toward zero, as an integer of that width.
int64_t Quantized(float value, int bits) {
  // With 8 bits the scale is 128 and the upper limit 127/128, so 1.0 gives 127, -1.0 gives -128
  // and 0.5 gives 64. NaN becomes silence.
  const double scale = double(int64_t(1) << (bits - 1));
  double v = std::isnan(value) ? 0.0 : double(value);
  v = std::clamp(v, -1.0, (scale - 1.0) / scale);
  return int64_t(std::trunc(v * scale));
}

}  // namespace

bool ConvertToFloat(const void* source, int format, float* destination, size_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(source);
  switch (format) {
    case 1:
      for (size_t i = 0; i < count; ++i) destination[i] = float(int8_t(in[i])) * (1.0f / 128.0f);
      return true;
    case 2:
      for (size_t i = 0; i < count; ++i) {
        // Copying through a local lets the source sit at an odd address.
        int16_t v;
        std::memcpy(&v, in + 2 * i, 2);
        destination[i] = float(v) * (1.0f / 32768.0f);
      }
      return true;
    case 3:
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = in + 3 * i;
        // The three bytes fill the top of the word, so the shift back down by 8 extends the sign:
        // FF FF FF becomes 0xFFFFFF00 and then -1.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        destination[i] = float(v) * (1.0f / 8388608.0f);
      }
      return true;
    case 4:
      // The positive factor: a stored sample keeps its sign.
      for (size_t i = 0; i < count; ++i) {
        int32_t v;
        std::memcpy(&v, in + 4 * i, 4);
        destination[i] = float(double(v) * (1.0 / 2147483648.0));
      }
      return true;
    case 5:
      std::memcpy(destination, in, count * sizeof(float));
      return true;
    default:
      LogAt(kLogModeError, "Conversion from this format NOT supported", kConversionSite);
      return false;
  }
}

bool ConvertFromFloat(const float* source, int format, void* destination, size_t count) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  switch (format) {
    case 1:
      for (size_t i = 0; i < count; ++i) out[i] = uint8_t(int8_t(Quantized(source[i], 8)));
      return true;
    case 2:
      for (size_t i = 0; i < count; ++i) {
        int16_t v = int16_t(Quantized(source[i], 16));
        std::memcpy(out + 2 * i, &v, 2);
      }
      return true;
    case 4:
      for (size_t i = 0; i < count; ++i) {
        int32_t v = int32_t(Quantized(source[i], 32));
        std::memcpy(out + 4 * i, &v, 4);
      }
      return true;
    case 5:
      std::memcpy(out, source, count * sizeof(float));
      return true;
    default:
      return false;
  }
}
