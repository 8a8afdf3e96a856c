// The script host on the engine's real object model: class 114 is the real MonoBehaviour and
// 115 the real MonoScript, the runtime runs once per process with KorvaEngine.dll and the
// behaviour fixtures, and a time manager and delayed-call manager sit in their slots on the
// manual clock.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "FakePlatform.h"
#include "baseclasses/GameObject.h"
#include "script/MonoBehaviour.h"
#include "script/MonoScript.h"

class TimeManager;

class ScriptEngineTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A script object for the fixture class (namespace KorvaBehaviourFixtures), resolved.
  MonoScript* Script(const char* className);
  // An active scene object with the behaviour of that script added as scripts add components.
  MonoBehaviour* AddScript(const char* className, Korva::GameObject** gameObject = nullptr);
  // A static method of a fixture class (namespace KorvaBehaviourFixtures); a thrown exception
  // fails the test. The arguments are as mono_runtime_invoke takes them.
  MonoObject* CallStatic(const char* className, const char* method,
                         std::initializer_list<void*> arguments);
  std::string CallStaticText(const char* className, const char* method,
                             std::initializer_list<void*> arguments);
  // What the fixtures wrote since the last call, joined with spaces.
  std::string Trace();
  // One frame as the player loop runs it: the clock advances by dt, the time manager's frame
  // update, the frame-start pass, the
  // update list, the regular pass, the late-update list and the regular pass again.
  void Frame(double dt = 0.02);
  void Destroy(Object* object);

  FakePlatform m_Platform;  // the manual clock the time manager reads
  TimeManager* m_Time = nullptr;
};
