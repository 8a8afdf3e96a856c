// The fixture of the script audio tests: the script engine's, plus a started audio manager in
// its slot on the kit with no driver and in pump mode. TearDown takes the manager down after the
// engine's own and puts the kit's settings back.
#pragma once

#include "PumpedAudioKit.h"
#include "ScriptEngineTestRuntime.h"

class ScriptAudioTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    manager = StartPumpedAudioManager(saved);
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
