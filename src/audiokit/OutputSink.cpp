/*
 * Takes mixed blocks of interleaved floats and drops them, appends them to a vector or stores them
 * in a WAV file. Open fixes the channel count that Write uses to turn frames into samples, so it
 * must come first. The WAV sink writes its header twice: as a placeholder on opening, then with
 * the real size on closing.
 */
#include "audiokit/OutputSink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace FMOD {

namespace {

class NullSink : public OutputSink {
 public:
  bool Open(int, int, unsigned) override { return true; }
  void Write(const float*, unsigned) override {}
};

class MemorySink : public OutputSink {
 public:
  explicit MemorySink(std::vector<float>* samples) : m_Samples(samples) {}
  bool Open(int, int channels, unsigned) override {
    m_Channels = channels;
    return m_Samples != nullptr;
  }
  void Write(const float* samples, unsigned frames) override {
    // A block of 512 stereo frames appends 512 * 2 = 1024 floats.
    m_Samples->insert(m_Samples->end(), samples, samples + size_t(frames) * size_t(m_Channels));
  }

 private:
  std::vector<float>* m_Samples;
  int m_Channels = 2;
};

// Writes the lowest byte first: 0x1234 in 2 bytes becomes 34 12.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

class WavSink : public OutputSink {
 public:
  WavSink(std::string path, bool floatSamples) : m_Path(std::move(path)), m_Float(floatSamples) {}
  ~WavSink() override { Close(); }

  bool Open(int sampleRate, int channels, unsigned) override {
    m_File = std::fopen(m_Path.c_str(), "wb");
    if (!m_File) return false;
    m_Rate = sampleRate;
    m_Channels = channels;
    m_DataBytes = 0;
    WriteHeader();
    return true;
  }

  void Write(const float* samples, unsigned frames) override {
    if (!m_File) return;
    const size_t count = size_t(frames) * size_t(m_Channels);
    if (m_Float) {
      std::fwrite(samples, sizeof(float), count, m_File);
      m_DataBytes += count * 4;
      return;
    }
    m_Pcm.resize(count);
    for (size_t i = 0; i < count; ++i) {
      // Clamping comes before scaling so that loud mixes saturate instead of wrapping in int16_t:
      // 1.5 becomes 1.0 and is stored as 32767.
      float v = std::clamp(samples[i], -1.0f, 1.0f);
      m_Pcm[i] = int16_t(std::lrintf(v * 32767.0f));
    }
    std::fwrite(m_Pcm.data(), 2, count, m_File);
    m_DataBytes += count * 2;
  }

  // Overwrites the header in place, which works because its length does not depend on the data.
  // Clearing m_File makes a second call harmless, as when the destructor follows an explicit
  // Close.
  void Close() override {
    if (!m_File) return;
    std::fseek(m_File, 0, SEEK_SET);
    WriteHeader();
    std::fclose(m_File);
    m_File = nullptr;
  }

 private:
  void WriteHeader() {
    const int bytes = m_Float ? 4 : 2;
    // The cap leaves room for the 36 header bytes counted in the RIFF size, so 36 + data still
    // fits in 32 bits.
    const uint32_t data = uint32_t(std::min<uint64_t>(m_DataBytes, 0xFFFFFFFFu - 36));
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    PutLe(h, 36 + data, 4);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(h, 16, 4);
    PutLe(h, m_Float ? 3 : 1, 2);
    PutLe(h, uint32_t(m_Channels), 2);
    PutLe(h, uint32_t(m_Rate), 4);
    PutLe(h, uint32_t(m_Rate * m_Channels * bytes), 4);
    PutLe(h, uint32_t(m_Channels * bytes), 2);
    PutLe(h, uint32_t(bytes * 8), 2);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    PutLe(h, data, 4);
    std::fwrite(h.data(), 1, h.size(), m_File);
    // Puts the file position after any samples already written, since the header may have been
    // rewritten at the start.
    std::fseek(m_File, 0, SEEK_END);
  }

  std::string m_Path;
  bool m_Float;
  FILE* m_File = nullptr;
  int m_Rate = 44100;
  int m_Channels = 2;
  uint64_t m_DataBytes = 0;
  std::vector<int16_t> m_Pcm;
};

}  // namespace

std::unique_ptr<OutputSink> MakeNullSink() { return std::make_unique<NullSink>(); }
std::unique_ptr<OutputSink> MakeWavSink(const std::string& path, bool floatSamples) {
  return std::make_unique<WavSink>(path, floatSamples);
}
std::unique_ptr<OutputSink> MakeMemorySink(std::vector<float>* samples) {
  return std::make_unique<MemorySink>(samples);
}

}  // namespace FMOD
