// Where the kit's master mix goes: nowhere (the no-sound output), a WAV file, memory (tests and
// tools), or an SDL2 playback device. A sink either paces itself (the device pulls blocks from
// its own thread) or is fed by the kit: by the mixer thread at real-time pace, or by
// System::mixBlocks on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FMOD {

class System;

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual bool Open(int sampleRate, int channels, unsigned blockFrames) = 0;
  // One mixed block of interleaved floats.
  virtual void Write(const float* samples, unsigned frames) = 0;
  virtual void Close() {}
  // A device sink pulls blocks itself through System::renderInto from its own thread.
  virtual bool PullsItself() const { return false; }
  virtual bool Start(System*) { return true; }
};

std::unique_ptr<OutputSink> MakeNullSink();
// 16-bit PCM or 32-bit float WAV; the header's sizes are written when the sink closes.
std::unique_ptr<OutputSink> MakeWavSink(const std::string& path, bool floatSamples);
// Appends every block to a caller's vector (which must outlive the sink).
std::unique_ptr<OutputSink> MakeMemorySink(std::vector<float>* samples);
// An SDL2 playback device; null when SDL's audio cannot start.
std::unique_ptr<OutputSink> MakeSdlSink();
// Playback devices SDL2 reports (0 when its audio cannot start).
int SdlDeviceCount();
// Whether SDL2's default playback device opens (it is closed again at once): SDL lists no
// devices for some drivers that open one, and a listed one may still fail to open.
bool SdlDefaultDeviceOpens();

}  // namespace FMOD
