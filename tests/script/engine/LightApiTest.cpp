// The Light API as scripts call it: the type, the colour read back and stored through the
// light, and a destroyed light.
#include "ScriptEngineTestRuntime.h"
#include "baseclasses/GameObject.h"
#include "lighting/Light.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptingUtilities.h"

namespace {

class LightApiTest : public ScriptEngineTest {
 protected:
  Light& NewLight() {
    Korva::GameObject* gameObject = nullptr;
    AddScript("Receiver", &gameObject);
    return *static_cast<Light*>(AddComponent(*gameObject, Light::kClassID));
  }
};

TEST_F(LightApiTest, TypeAndColourCrossToTheLight) {
  Light& light = NewLight();
  light.SetColor(ColorRGBAf(1, 1, 1, 1));
  EXPECT_EQ(CallStaticText("LightApi", "Colour", {GetMonoWrapper(&light)}),
            std::to_string(light.GetType()) + " 1.00 0.50");
  EXPECT_FLOAT_EQ(light.GetColor().b, 0.75f);
}

TEST_F(LightApiTest, DestroyedLightsRaise) {
  Light& light = NewLight();
  MonoObject* wrapper = GetMonoWrapper(&light);
  Destroy(light.GetGameObjectPtr());
  EXPECT_EQ(CallStaticText("LightApi", "Destroyed", {wrapper}), "NullReferenceException: ");
}

}  // namespace
