// The audio classes from scripts: source settings and one-shots, clips made by scripts with a
// reader callback, and sample access through managed arrays.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScriptAudioTest.h"
#include "ScriptEngineTestRuntime.h"
#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "audiokit/System.h"
#include "baseclasses/GameManager.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"

namespace {

class AudioApiTest : public ScriptAudioTest {
 protected:
  void TearDown() override {
    std::vector<Object*> clips;
    Object::FindObjectsOfType(AudioClip::kClassID, &clips, false);
    for (Object* clip : clips) DestroyObjectNow(clip);
    ScriptAudioTest::TearDown();
  }
};

TEST_F(AudioApiTest, ScriptClipsReadTheirSamplesFromTheReaderCallback) {
  // A 2-channel clip of 1000 frames whose reader writes 0.5; GetData of 100 floats reads 50
  // frames.
  EXPECT_EQ(CallStaticText("AudioScripts", "ReadScriptClip", {}), "1000 2 44100 0.5 0.5 50");
  EXPECT_EQ(CallStaticText("AudioScripts", "BadClip", {}), "ArgumentException");
}

// A clip a script makes is kept across level loads (the player's DontDestroyOnLoadIfPlaying);
// one whose creation is refused is not.
TEST_F(AudioApiTest, ScriptClipsAreKeptAcrossLevelLoads) {
  static std::vector<SInt32> kept;
  kept.clear();
  SetKeepAcrossLevelLoadFunction([](Object* object) { kept.push_back(object->GetInstanceID()); });
  CallStaticText("AudioScripts", "ReadScriptClip", {});
  CallStaticText("AudioScripts", "BadClip", {});
  SetKeepAcrossLevelLoadFunction(nullptr);
  ASSERT_EQ(kept.size(), 1u);
  auto* clip = dynamic_cast<AudioClip*>(Object::LookupInstanceID(kept[0]));
  ASSERT_NE(clip, nullptr);
  EXPECT_STREQ(clip->GetName(), "tone");
}

TEST_F(AudioApiTest, SourcesClampTheVolumeAndIgnoreANullOneShot) {
  Korva::GameObject* object = nullptr;
  AddScript("Lifecycle", &object);
  AudioSource* source = NewObject<AudioSource>();
  source->Reset();
  object->AttachComponent(*source);
  source->AwakeFromLoad(0);
  MonoObject* wrapper = GetMonoWrapper(source);
  EXPECT_EQ(CallStaticText("AudioScripts", "Volumes", {wrapper}), "1 0 500 False");
  EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
