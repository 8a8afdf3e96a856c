// WAV (RIFF) and AIFF/AIFC readers of our own: uncompressed PCM 8/16/24/32-bit and 32-bit float,
// including WAVE_FORMAT_EXTENSIBLE, into the kit's little-endian formats (8-bit as signed); IMA
// ADPCM WAV files go to their block decoder.
#include <cmath>
#include <cstring>
#include <vector>

#include "audiokit/Decoder.h"
#include "audiokit/ImaAdpcmDecoder.h"

namespace FMOD {

namespace {

// The casts come before the shifts, so a top byte of 0x80 or more is not shifted into the sign bit
// of an int.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
uint16_t Be16(const uint8_t* p) { return uint16_t(p[1] | p[0] << 8); }

// Serves frames from one byte range of the source. The position is kept in frames and turned into
// an absolute byte offset on each read, so seeking needs no I/O. The openers fill in the format
// and frame count after construction, and Read depends on both.
class PcmFileDecoder : public Decoder {
 public:
  PcmFileDecoder(std::unique_ptr<ByteSource> source, uint64_t dataOffset, int frameBytes,
                 bool unsignedBytes, bool bigEndian)
      : m_Source(std::move(source)),
        m_DataOffset(dataOffset),
        m_FrameBytes(frameBytes),
        m_Unsigned(unsignedBytes),
        m_BigEndian(bigEndian) {}

  uint64_t Read(void* destination, uint64_t count) override {
    if (m_Position >= frames) return 0;
    // Stops at the end of the sample data, so chunks that follow it in the file are not played as
    // sound.
    count = std::min(count, frames - m_Position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t bytes = m_Source->Read(m_DataOffset + m_Position * uint64_t(m_FrameBytes), out,
                                  size_t(count * uint64_t(m_FrameBytes)));
    // A trailing partial frame is dropped: 10 bytes of 4-byte frames give 2 frames and 8 used
    // bytes. Only whole frames advance the position, so the next read starts on a frame boundary.
    uint64_t got = bytes / size_t(m_FrameBytes);
    const size_t used = size_t(got) * size_t(m_FrameBytes);
    // Unsigned bytes centre on 0x80. Flipping the top bit makes them signed: 0x80 becomes 0x00 and
    // 0xFF becomes 0x7F.
    if (m_Unsigned)
      for (size_t i = 0; i < used; ++i) out[i] ^= 0x80;
    if (m_BigEndian) {
      const int sample = FMOD_BytesPerSample(format);
      // Reverses the bytes inside each sample, not across the frame, so the channel order is kept.
      // A 24-bit 12 34 56 becomes 56 34 12.
      for (size_t i = 0; i + size_t(sample) <= used; i += size_t(sample))
        for (int a = 0, b = sample - 1; a < b; ++a, --b) std::swap(out[i + a], out[i + b]);
    }
    m_Position += got;
    return got;
  }

  bool Seek(uint64_t frame) override {
    // Seeking exactly to the end is allowed; the next Read then returns 0.
    if (frame > frames) return false;
    m_Position = frame;
    return true;
  }

 private:
  std::unique_ptr<ByteSource> m_Source;
  uint64_t m_DataOffset;
  int m_FrameBytes;
  bool m_Unsigned;
  bool m_BigEndian;
  uint64_t m_Position = 0;
};

FMOD_SOUND_FORMAT IntegerFormat(int bits) {
  switch (bits) {
    case 8:
      return FMOD_SOUND_FORMAT_PCM8;
    case 16:
      return FMOD_SOUND_FORMAT_PCM16;
    case 24:
      return FMOD_SOUND_FORMAT_PCM24;
    case 32:
      return FMOD_SOUND_FORMAT_PCM32;
    default:
      return FMOD_SOUND_FORMAT_NONE;
  }
}

// The rate test is written so that NaN fails it. At least one channel also means the openers never
// divide by a zero frame size.
bool ValidShape(int channels, double rate) {
  return channels >= 1 && channels <= 8 && rate >= 1.0 && rate <= 768000.0;
}

}  // namespace

// Walks the chunks until the sample data is found, with the error already in place for the early
// returns. For PCM the source is moved only once the checks have passed, so a rejected file leaves
// it with the caller.
std::unique_ptr<Decoder> OpenWavDecoder(std::unique_ptr<ByteSource>& source, FMOD_RESULT* result) {
  *result = FMOD_ERR_FORMAT;
  uint8_t header[12];
  if (source->Read(0, header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return nullptr;
  const uint64_t size = source->Size();
  uint64_t position = 12;
  bool haveFormat = false;
  int tag = 0, channels = 0, bits = 0, blockAlign = 0, samplesPerBlock = 0;
  uint32_t rate = 0;
  uint64_t factFrames = 0;
  while (position + 8 <= size) {
    uint8_t chunk[8];
    if (source->Read(position, chunk, 8) != 8) return nullptr;
    const uint64_t length = Le32(chunk + 4);
    const uint64_t body = position + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || body + length > size) return nullptr;
      // Zero-filled, and a longer chunk is cut to 40 bytes, enough to reach the sub-format tag at
      // offset 24.
      uint8_t fmt[40] = {};
      source->Read(body, fmt, size_t(std::min<uint64_t>(length, sizeof(fmt))));
      tag = Le16(fmt);
      channels = Le16(fmt + 2);
      rate = Le32(fmt + 4);
      blockAlign = Le16(fmt + 12);
      bits = Le16(fmt + 14);
      if (length >= 20) samplesPerBlock = Le16(fmt + 18);  // the extension of ADPCM formats
      if (tag == 0xFFFE) {
        if (length < 40) return nullptr;
        tag = Le16(fmt + 24);  // the sub-format GUID starts with the format tag
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0 && length >= 4 && body + 4 <= size) {
      uint8_t fact[4];
      source->Read(body, fact, 4);
      factFrames = Le32(fact);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The data cannot be interpreted without its format, so a data chunk that comes first is
      // refused.
      if (!haveFormat) return nullptr;
      if (tag == 0x11) {  // IMA ADPCM
        if (bits != 4) return nullptr;
        std::unique_ptr<Decoder> decoder =
            ImaAdpcmDecoder::Open(source, body, std::min(length, size - body), channels, rate,
                                  blockAlign, samplesPerBlock, factFrames);
        if (decoder != nullptr) *result = FMOD_OK;
        return decoder;
      }
      FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
      if (tag == 1) format = IntegerFormat(bits);
      if (tag == 3 && bits == 32) format = FMOD_SOUND_FORMAT_PCMFLOAT;
      // The frame size must match tightly packed samples: 24-bit stereo needs 2 * 24 / 8 = 6
      // bytes, so samples padded to 4 bytes each are refused.
      if (format == FMOD_SOUND_FORMAT_NONE || !ValidShape(channels, rate) ||
          blockAlign != channels * bits / 8) {
        return nullptr;
      }
      // A data size running past the end (a truncated file) plays what is there.
      const uint64_t dataBytes = std::min(length, size - body);
      auto decoder =
          std::make_unique<PcmFileDecoder>(std::move(source), body, blockAlign, bits == 8, false);
      decoder->type = FMOD_SOUND_TYPE_WAV;
      decoder->format = format;
      decoder->channels = channels;
      decoder->bits = bits;
      decoder->frequency = float(rate);
      decoder->frames = dataBytes / uint64_t(blockAlign);
      *result = FMOD_OK;
      return decoder;
    }
    // Chunks are padded to an even length: a body at 20 with length 5 puts the next chunk at 26.
    // The 64-bit sum cannot overflow from a 32-bit length and moves on by at least 8 bytes, so the
    // walk ends.
    position = body + length + (length & 1);
  }
  return nullptr;
}

// The same walk as for WAV, but with big-endian sizes. COMM must come before SSND, and the source
// is moved only after the checks.
std::unique_ptr<Decoder> OpenAiffDecoder(std::unique_ptr<ByteSource>& source, FMOD_RESULT* result) {
  *result = FMOD_ERR_FORMAT;
  uint8_t header[12];
  if (source->Read(0, header, 12) != 12 || std::memcmp(header, "FORM", 4) != 0) return nullptr;
  const bool compressed = std::memcmp(header + 8, "AIFC", 4) == 0;
  if (!compressed && std::memcmp(header + 8, "AIFF", 4) != 0) return nullptr;
  const uint64_t size = source->Size();
  uint64_t position = 12;
  bool haveCommon = false;
  int channels = 0, bits = 0;
  uint32_t frameCount = 0;
  double rate = 0;
  bool littleEndian = false, isFloat = false;
  while (position + 8 <= size) {
    uint8_t chunk[8];
    if (source->Read(position, chunk, 8) != 8) return nullptr;
    const uint64_t length = Be32(chunk + 4);
    const uint64_t body = position + 8;
    if (std::memcmp(chunk, "COMM", 4) == 0) {
      uint8_t comm[22] = {};
      if (length < 18 || body + std::min<uint64_t>(length, 22) > size) return nullptr;
      source->Read(body, comm, size_t(std::min<uint64_t>(length, 22)));
      channels = Be16(comm);
      frameCount = Be32(comm + 2);
      bits = Be16(comm + 6);
      // 80-bit extended sample rate.
      const int exponent = ((comm[8] & 0x7F) << 8 | comm[9]) - 16383 - 63;
      uint64_t mantissa = 0;
      for (int i = 0; i < 8; ++i) mantissa = mantissa << 8 | comm[10 + i];
      // The mantissa is taken as a 64-bit integer, hence the extra 63 subtracted from the unbiased
      // exponent. For 44100 the exponent field is 16398, giving 16398 - 16383 - 63 = -48, and the
      // mantissa is 44100 * 2^48.
      rate = std::ldexp(double(mantissa), exponent);
      if (compressed) {
        // The compression type sits in bytes 18 to 21, so an AIFC chunk must reach 22 bytes where
        // plain AIFF needs 18.
        if (length < 22) return nullptr;
        if (std::memcmp(comm + 18, "sowt", 4) == 0) {
          littleEndian = true;
        } else if (std::memcmp(comm + 18, "fl32", 4) == 0 ||
                   std::memcmp(comm + 18, "FL32", 4) == 0) {
          isFloat = true;
        } else if (std::memcmp(comm + 18, "NONE", 4) != 0 &&
                   std::memcmp(comm + 18, "twos", 4) != 0) {
          return nullptr;
        }
      }
      haveCommon = true;
    } else if (std::memcmp(chunk, "SSND", 4) == 0) {
      if (!haveCommon || length < 8 || body + 8 > size) return nullptr;
      uint8_t ssnd[8];
      source->Read(body, ssnd, 8);
      // The chunk starts with a 4-byte offset and a 4-byte block size; the samples begin after
      // these 8 bytes plus the offset.
      const uint64_t dataStart = body + 8 + Be32(ssnd);
      FMOD_SOUND_FORMAT format =
          isFloat ? (bits == 32 ? FMOD_SOUND_FORMAT_PCMFLOAT : FMOD_SOUND_FORMAT_NONE)
                  : IntegerFormat(bits);
      if (format == FMOD_SOUND_FORMAT_NONE || !ValidShape(channels, rate) || dataStart > size)
        return nullptr;
      const int frameBytes = channels * bits / 8;
      // Both ends are clamped so that the unsigned subtraction cannot wrap, even with an offset
      // past the chunk or a chunk past the end of the file. With body 100, length 1008, offset 0
      // and a large enough file, it is 1108 - 108 = 1000 bytes.
      const uint64_t dataBytes =
          std::min<uint64_t>(body + length, size) - std::min(dataStart, body + length);
      // Single bytes have no order to swap, and AIFF's 8-bit samples are already signed, so
      // neither conversion applies to them.
      auto decoder = std::make_unique<PcmFileDecoder>(std::move(source), dataStart, frameBytes,
                                                      false, !littleEndian && bits > 8);
      decoder->type = FMOD_SOUND_TYPE_AIFF;
      decoder->format = format;
      decoder->channels = channels;
      decoder->bits = bits;
      decoder->frequency = float(rate);
      // The smaller count wins, so a header promising more frames than the file holds does not
      // lengthen the sound.
      decoder->frames = std::min<uint64_t>(frameCount, dataBytes / uint64_t(frameBytes));
      *result = FMOD_OK;
      return decoder;
    }
    position = body + length + (length & 1);
  }
  return nullptr;
}

}  // namespace FMOD
