// What the audio component tests share: the classes they register (the first suite of the
// program starts the object model, the built-in filter classes included), WAV bytes made from
// raw samples, and a fixture with a started manager on the kit in pump mode that destroys what
// the test made, newest first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "PumpedAudioKit.h"
#include "audio/AudioClasses.h"
#include "audio/AudioManager.h"
#include "audiokit/System.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"

namespace audiotest {

inline void RegisterClasses() {
  RegisterGraphicsClasses();
  RegisterAudioClasses();
  RegisterAudioFilterClasses();
}

inline void Put(std::vector<UInt8>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(UInt8(value >> (8 * i)));
}

// A PCM WAV file of raw integer samples of the given width (8-bit samples as stored: unsigned).
inline std::vector<UInt8> MakeWav(const std::vector<int32_t>& samples, int channels, int rate,
                                  int bits) {
  std::vector<UInt8> data;
  for (int32_t s : samples) Put(data, uint32_t(s), bits / 8);
  std::vector<UInt8> file = {'R', 'I', 'F', 'F'};
  Put(file, uint32_t(36 + data.size()), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(file, 16, 4);
  Put(file, 1, 2);
  Put(file, uint32_t(channels), 2);
  Put(file, uint32_t(rate), 4);
  Put(file, uint32_t(rate * channels * bits / 8), 4);
  Put(file, uint32_t(channels * bits / 8), 2);
  Put(file, uint32_t(bits), 2);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  Put(file, uint32_t(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

class AudioKitTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModelForTests(&RegisterClasses); }
  void SetUp() override { manager = StartPumpedAudioManager(saved); }
  void TearDown() override {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      if (auto* gameObject = dynamic_cast<Korva::GameObject*>(*it))
        DestroySceneObjectNow(*gameObject);
      else
        DestroyObjectNow(*it);
    }
    DestroyAllGameManagers();
    FMOD::GetKitSettings() = saved;
  }

  FMOD::KitSettings saved;
  AudioManager* manager = nullptr;
  std::vector<Object*> objects;
};

}  // namespace audiotest
