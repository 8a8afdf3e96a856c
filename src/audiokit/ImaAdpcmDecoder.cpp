/*
 * Turns 4-bit IMA ADPCM blocks from a WAV file into 16-bit PCM. Open checks the block layout and
 * works out the length in frames; Read then finds the block holding the current position, loads
 * it, decodes it whole and copies out the part asked for. The last decoded block stays in
 * m_Samples, so small sequential reads do not decode it again. Blocks restart the predictor and
 * step index from their own header, which lets Seek just set the position.
 */
#include "audiokit/ImaAdpcmDecoder.h"

#include <algorithm>
#include <cstring>

namespace FMOD {

namespace {

constexpr int kStepSizes[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The two halves are equal because bit 3 of a code is only the sign. Codes with a small magnitude
// shrink the step and larger ones grow it.
constexpr int kIndexChanges[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ChannelState {
  int predictor;
  int index;

  // The sample is built from the current step, and only then does the index move for the next
  // code. From predictor 0 and index 0 the step is 7: code 7 adds 0 + 1 + 3 + 7 = 11 and moves the
  // index to 8, while code 15 gives -11.
  int16_t Next(int code) {
    const int step = kStepSizes[index];
    int difference = step >> 3;
    if (code & 1) difference += step >> 2;
    if (code & 2) difference += step >> 1;
    if (code & 4) difference += step;
    predictor += (code & 8) ? -difference : difference;
    predictor = std::clamp(predictor, -32768, 32767);
    index = std::clamp(index + kIndexChanges[code], 0, 88);
    return static_cast<int16_t>(predictor);
  }
};

}  // namespace

int ImaAdpcmDecoder::DecodeBlock(const uint8_t* block, int count, int channels, int samplesPerBlock,
                                 int16_t* out) {
  const int header = 4 * channels;
  if (count < header) return 0;
  ChannelState state[8];
  for (int c = 0; c < channels; ++c) {
    const uint8_t* h = block + 4 * c;
    state[c].predictor = static_cast<int16_t>(h[0] | h[1] << 8);
    // A stored index past the table (corrupt data) takes its nearest entry.
    state[c].index = std::min<int>(h[2], 88);
    out[c] = static_cast<int16_t>(state[c].predictor);
  }
  // After the headers: per channel in turn, 4 bytes holding 8 codes, low nibble first.
  const int groups = (count - header) / header;
  // The header sample is frame 0, so the codes start filling at frame 1.
  int frames = 1;
  for (int g = 0; g < groups && frames + 8 <= samplesPerBlock; ++g) {
    for (int c = 0; c < channels; ++c) {
      const uint8_t* codes = block + header + (g * channels + c) * 4;
      for (int k = 0; k < 8; ++k) {
        const int code = (codes[k / 2] >> ((k & 1) * 4)) & 0xF;
        out[(frames + k) * channels + c] = state[c].Next(code);
      }
    }
    frames += 8;
  }
  return frames;
}

std::unique_ptr<Decoder> ImaAdpcmDecoder::Open(std::unique_ptr<ByteSource>& source,
                                               uint64_t dataOffset, uint64_t dataBytes,
                                               int channels, uint32_t rate, int blockAlign,
                                               int samplesPerBlock, uint64_t factFrames) {
  if (channels < 1 || channels > 8 || rate < 1 || rate > 768000) return nullptr;
  const int header = 4 * channels;
  // Whole 4-byte groups per channel after the headers, and the frame count they give.
  if (blockAlign <= header || (blockAlign - header) % header != 0) return nullptr;
  // A mono block of 256 bytes gives 252 / 4 * 8 + 1 = 505 frames.
  const int perBlock = (blockAlign - header) / header * 8 + 1;
  if (samplesPerBlock == 0) samplesPerBlock = perBlock;
  if (samplesPerBlock != perBlock) return nullptr;
  std::unique_ptr<ImaAdpcmDecoder> decoder(new ImaAdpcmDecoder());
  decoder->m_DataOffset = dataOffset;
  decoder->m_DataBytes = dataBytes;
  decoder->m_BlockAlign = blockAlign;
  decoder->m_SamplesPerBlock = samplesPerBlock;
  decoder->m_Block.resize(size_t(blockAlign));
  decoder->m_Samples.resize(size_t(samplesPerBlock) * size_t(channels));
  const uint64_t whole = dataBytes / uint64_t(blockAlign);
  uint64_t frames = whole * uint64_t(samplesPerBlock);
  // A cut-off last block counts if its headers are there. For 600 bytes of 256-byte mono blocks,
  // two whole ones give 1010 frames and the remaining 88 bytes give 1 + 84 / 4 * 8 = 169.
  const uint64_t rest = dataBytes % uint64_t(blockAlign);
  if (rest >= uint64_t(header)) frames += 1 + (rest - uint64_t(header)) / uint64_t(header) * 8;
  // The fact chunk names the frames of the last, padded block; it can only shorten.
  if (factFrames != 0) frames = std::min(frames, factFrames);
  decoder->type = FMOD_SOUND_TYPE_WAV;
  decoder->format = FMOD_SOUND_FORMAT_PCM16;
  decoder->channels = channels;
  decoder->bits = 16;
  decoder->frequency = float(rate);
  decoder->frames = frames;
  // Moved last, so the caller still owns the source when a check above fails.
  decoder->m_Source = std::move(source);
  return decoder;
}

uint64_t ImaAdpcmDecoder::Read(void* destination, uint64_t count) {
  int16_t* out = static_cast<int16_t*>(destination);
  uint64_t done = 0;
  while (done < count && m_Position < frames) {
    const int64_t block = int64_t(m_Position / uint64_t(m_SamplesPerBlock));
    if (block != m_DecodedBlock) {
      const uint64_t at = uint64_t(block) * uint64_t(m_BlockAlign);
      // The last block may be short; DecodeBlock then returns only the frames its bytes hold.
      const size_t want = size_t(std::min<uint64_t>(uint64_t(m_BlockAlign), m_DataBytes - at));
      const size_t got = m_Source->Read(m_DataOffset + at, m_Block.data(), want);
      m_DecodedFrames =
          DecodeBlock(m_Block.data(), int(got), channels, m_SamplesPerBlock, m_Samples.data());
      m_DecodedBlock = block;
    }
    const uint64_t first = m_Position - uint64_t(block) * uint64_t(m_SamplesPerBlock);
    if (first >= uint64_t(m_DecodedFrames)) break;  // the file ends before its length
    const uint64_t take =
        std::min({count - done, uint64_t(m_DecodedFrames) - first, frames - m_Position});
    std::memcpy(out + done * uint64_t(channels), m_Samples.data() + first * uint64_t(channels),
                size_t(take * uint64_t(channels)) * sizeof(int16_t));
    done += take;
    m_Position += take;
  }
  return done;
}

bool ImaAdpcmDecoder::Seek(uint64_t frame) {
  // The end itself is a valid target; the next Read then returns 0.
  if (frame > frames) return false;
  m_Position = frame;
  return true;
}

}  // namespace FMOD
