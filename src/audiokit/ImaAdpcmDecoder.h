// IMA ADPCM in WAV files (format tag 0x11): blocks of a 4-byte header per channel (the first
// sample and the step index) followed by 4-bit codes, decoded into 16-bit PCM a block at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audiokit/Decoder.h"

namespace FMOD {

class ImaAdpcmDecoder : public Decoder {
 public:
  // The block layout of a WAV file's format chunk; frames from its fact chunk (0: none, count
  // the blocks). Null when the layout cannot be IMA ADPCM.
  static std::unique_ptr<Decoder> Open(std::unique_ptr<ByteSource>& source, uint64_t dataOffset,
                                       uint64_t dataBytes, int channels, uint32_t rate,
                                       int blockAlign, int samplesPerBlock, uint64_t factFrames);

  uint64_t Read(void* destination, uint64_t frames) override;
  bool Seek(uint64_t frame) override;

  // Decodes one block of count bytes into samplesPerBlock interleaved frames; returns the
  // frames the bytes hold.
  static int DecodeBlock(const uint8_t* block, int count, int channels, int samplesPerBlock,
                         int16_t* out);

 private:
  ImaAdpcmDecoder() = default;

  std::unique_ptr<ByteSource> m_Source;
  uint64_t m_DataOffset = 0;
  uint64_t m_DataBytes = 0;
  int m_BlockAlign = 0;
  int m_SamplesPerBlock = 0;
  uint64_t m_Position = 0;
  int64_t m_DecodedBlock = -1;
  int m_DecodedFrames = 0;
  std::vector<uint8_t> m_Block;
  std::vector<int16_t> m_Samples;
};

}  // namespace FMOD
