// Script audio filters with the real runtime: a behaviour whose class has OnAudioFilterRead gets
// a filter DSP that is bypassed while the behaviour is disabled; on the kit's mixer thread each
// block goes through the script method (attached once for the thread); a throwing filter is
// logged each block and leaves the block as it came in.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "ScriptAudioTest.h"
#include "ScriptEngineTestRuntime.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioManager.h"
#include "audiokit/DSP.h"
#include "audiokit/System.h"
#include "baseclasses/GameManager.h"
#include "script/ScriptAudioFilters.h"

namespace {

class AudioFilterApiTest : public ScriptAudioTest {
 protected:
  void SetUp() override {
    ScriptAudioTest::SetUp();
    CallStatic("GainFilter", "ResetSeen", {});
  }
  // The filter's read callback as the kit's mixer calls it, on a thread of its own.
  static std::vector<float> ReadOnMixerThread(FMOD::DSP* dsp, std::vector<float> in, int channels,
                                              int blocks = 1) {
    std::vector<float> out(in.size(), 7.0f);
    void* user = nullptr;
    dsp->getUserData(&user);
    FMOD_DSP_STATE state = {dsp, user};
    std::thread mixer([&] {
      for (int i = 0; i < blocks; ++i)
        AudioCustomFilter::ReadCallback(&state, in.data(), out.data(),
                                        unsigned(in.size() / size_t(channels)), channels, channels);
    });
    mixer.join();
    return out;
  }
};

TEST_F(AudioFilterApiTest, AScriptFilterRunsItsMethodOnTheMixerThread) {
  MonoBehaviour* behaviour = AddScript("GainFilter");
  AudioCustomFilter* filter = AudioManager::GetScriptFilterFunction()(*behaviour, false);
  ASSERT_NE(filter, nullptr);  // made when the behaviour was enabled
  FMOD::DSP* dsp = filter->GetDSP();
  ASSERT_NE(dsp, nullptr);
  bool bypass = true;
  dsp->getBypass(&bypass);
  EXPECT_FALSE(bypass);

  const std::vector<float> out = ReadOnMixerThread(dsp, std::vector<float>(2048, 0.8f), 2, 3);
  EXPECT_FLOAT_EQ(out[0], 0.4f);
  EXPECT_FLOAT_EQ(out[2047], 0.4f);
  EXPECT_EQ(CallStaticText("GainFilter", "Seen", {}), "3 2048 2");

  // Disabled: bypassed, and the callback passes the block through without the script.
  behaviour->SetEnabled(false);
  dsp->getBypass(&bypass);
  EXPECT_TRUE(bypass);
  EXPECT_FLOAT_EQ(ReadOnMixerThread(dsp, std::vector<float>(256, 0.8f), 1)[0], 0.8f);
  EXPECT_EQ(CallStaticText("GainFilter", "Seen", {}), "3 2048 2");

  // A behaviour whose class does not read audio has no filter.
  MonoBehaviour* other = AddScript("Lifecycle");
  EXPECT_EQ(AudioManager::GetScriptFilterFunction()(*other, true), nullptr);

  const int before = GetScriptAudioFilterCount();
  Destroy(behaviour);
  EXPECT_EQ(GetScriptAudioFilterCount(), before - 1);
}

TEST_F(AudioFilterApiTest, AThrowingFilterIsLoggedEachBlockAndLeavesTheBlockUnchanged) {
  MonoBehaviour* behaviour = AddScript("ThrowingFilter");
  AudioCustomFilter* filter = AudioManager::GetScriptFilterFunction()(*behaviour, true);
  ASSERT_NE(filter, nullptr);
  LogCapture log;
  const std::vector<float> out =
      ReadOnMixerThread(filter->GetDSP(), std::vector<float>(512, 0.25f), 2, 2);
  EXPECT_EQ(out[0], 0.25f);  // the script's write is not copied back
  int logged = 0;
  for (const LogRecord& record : log.Records())
    logged += record.mode == kLogModeScriptException &&
              record.message.find("filter failed") != std::string::npos;
  EXPECT_EQ(logged, 2);
}

}  // namespace
