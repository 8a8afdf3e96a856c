// The SDL2 playback device as an output: SDL's audio thread pulls mixed blocks from the kit.
// Headless machines use SDL's "dummy" or "disk" drivers (SDL_AUDIODRIVER).
#include <SDL.h>

#include "audiokit/OutputSink.h"
#include "audiokit/System.h"

namespace FMOD {

namespace {

bool StartSdlAudio() {
  if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
  // SDL's audio brings up its event queue, which would take SIGINT and SIGTERM for itself:
  // termination signals stay the application host's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

class SdlSink : public OutputSink {
 public:
  ~SdlSink() override { Close(); }

  bool Open(int sampleRate, int channels, unsigned blockFrames) override {
    m_Rate = sampleRate;
    m_Channels = channels;
    m_Block = blockFrames;
    return true;
  }
  void Write(const float*, unsigned) override {}
  bool PullsItself() const override { return true; }

  bool Start(System* system) override {
    if (!StartSdlAudio()) return false;
    m_System = system;
    SDL_AudioSpec want = {};
    want.freq = m_Rate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(m_Channels);
    want.samples = Uint16(m_Block);
    want.callback = &SdlSink::Pull;
    want.userdata = this;
    SDL_AudioSpec have = {};
    m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_Device == 0) return false;
    SDL_PauseAudioDevice(m_Device, 0);
    return true;
  }

  void Close() override {
    if (m_Device) {
      SDL_CloseAudioDevice(m_Device);
      m_Device = 0;
    }
  }

 private:
  static void Pull(void* user, Uint8* stream, int length) {
    SdlSink* sink = static_cast<SdlSink*>(user);
    sink->m_System->renderInto(reinterpret_cast<float*>(stream),
                               unsigned(length / int(sizeof(float)) / sink->m_Channels));
  }

  System* m_System = nullptr;
  SDL_AudioDeviceID m_Device = 0;
  int m_Rate = 44100;
  int m_Channels = 2;
  unsigned m_Block = 1024;
};

}  // namespace

std::unique_ptr<OutputSink> MakeSdlSink() { return std::make_unique<SdlSink>(); }

bool SdlDefaultDeviceOpens() {
  if (!StartSdlAudio()) return false;
  SDL_AudioSpec want = {};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = [](void*, Uint8* stream, int length) { SDL_memset(stream, 0, size_t(length)); };
  SDL_AudioSpec have = {};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  SDL_CloseAudioDevice(device);
  return true;
}

int SdlDeviceCount() {
  if (!StartSdlAudio()) return 0;
  int count = SDL_GetNumAudioDevices(0);
  // Drivers such as "dummy" and "disk" list no devices but open the default one.
  return count > 0 ? count : 1;
}

}  // namespace FMOD
