// The fixture of the script audio tests: the script engine's, plus a started audio manager in
// its slot on the kit with no driver and in pump mode. TearDown takes the manager down after the
// engine's own and puts the kit's settings back.
#pragma once

#include "ScriptEngineTestRuntime.h"
#include "audio/AudioManager.h"
#include "audiokit/System.h"
#include "baseclasses/GameManager.h"

class ScriptAudioTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    saved = FMOD::GetKitSettings();
    FMOD::GetKitSettings().driverCount = 0;
    FMOD::GetKitSettings().pumped = true;
    manager = NewObject<AudioManager>();
    SetManagerInContext(kAudioManagerSlot, manager);
    manager->AwakeFromLoad(0);
  }
  void TearDown() override {
    ScriptEngineTest::TearDown();
    SetManagerInContext(kAudioManagerSlot, nullptr);
    DestroyObjectNow(manager);
    FMOD::GetKitSettings() = saved;
  }

  FMOD::KitSettings saved;
  AudioManager* manager = nullptr;
};
