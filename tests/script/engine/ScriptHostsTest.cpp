// The script runtime behind the scene area's component rules and the resource lookups:
// requirement attributes, edit-mode scripts and script components added by class.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "ScriptEngineTestRuntime.h"
#include "graphics/Transform.h"
#include "resources/ResourceHosts.h"
#include "scene/GameObjectUtility.h"
#include "scene/ScriptComponentHost.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// Checks the answers that the component host and the resource host give about script classes, with
// fixture and engine classes looked up by name through the script manager. Classes and script
// objects are compared by pointer, so an expectation holds only when both sides yield the very
// same object. The last test carries one script from class lookup through AddComponent to a live
// instance, then asks both hosts about that component.
class ScriptHostsTest : public ScriptEngineTest {
 protected:
  MonoClass* Fixture(const char* name) {
    return GetMonoManager()->FindClass(name, "KorvaBehaviourFixtures");
  }
  MonoClass* Engine(const char* name) { return GetMonoManager()->FindClass(name, "KorvaEngine"); }
};

TEST_F(ScriptHostsTest, RequiredComponentsFollowTheAttributes) {
  ScriptComponentHost& host = *GetScriptComponentHost();
  // Right below MonoBehaviour with one attribute: its three slots as they are.
  EXPECT_EQ(host.GetRequiredComponentTypes(Fixture("RequiresOne")),
            (std::vector<ScriptClassHandle>{Engine("Transform"), nullptr, nullptr}));
  // Unlike the direct case above, no null slots remain here: the list has one entry, not three.
  EXPECT_EQ(host.GetRequiredComponentTypes(Fixture("RequiresTwoLevelsDown")),
            (std::vector<ScriptClassHandle>{Engine("Transform")}));
  std::vector<ScriptClassHandle> many = host.GetRequiredComponentTypes(Fixture("RequiresMany"));
  EXPECT_EQ(many.size(), 3u);
  // No requirements means an empty list rather than three null slots.
  EXPECT_TRUE(host.GetRequiredComponentTypes(Fixture("Lifecycle")).empty());
}

TEST_F(ScriptHostsTest, EditModeAttributeIsFoundOnTheScriptOrItsBases) {
  MonoMethod* check = GetMonoManager()->GetCommonClasses().checkIsEditorScript;
  ASSERT_NE(check, nullptr);
  for (const auto& [name, expected] :
       {std::pair{"EditModeBase", true}, std::pair{"EditModeDerived", true},
        std::pair{"Lifecycle", false}}) {
    // The type object is a reference argument, so its pointer goes into the array itself, not the
    // address of a variable holding it.
    void* arguments[] = {
        mono_type_get_object(mono_domain_get(), mono_class_get_type(Fixture(name)))};
    MonoObject* result = InvokeMonoMethod(check, arguments, nullptr);
    EXPECT_EQ(GetBoxedBool(result), expected) << name;
  }
}

TEST_F(ScriptHostsTest, AddsAScriptComponentByClassWithAScriptMadeOnDemand) {
  ScriptComponentHost& host = *GetScriptComponentHost();
  Object* script = host.FindScriptForClass(Fixture("Lifecycle"));
  ASSERT_NE(script, nullptr);
  // Asking again must return the script made by the first call, not a second one for the same
  // class.
  EXPECT_EQ(host.FindScriptForClass(Fixture("Lifecycle")), script);
  EXPECT_EQ(host.GetScriptKind(*script), kScriptKindMonoBehaviour);
  EXPECT_EQ(host.FindScriptByClassName("Lifecycle"), script);

  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  gameObject->Reset();
  AddComponent(*gameObject, Transform::kClassID);
  // Activation comes before the script is added, so Awake and OnEnable have already run when the
  // trace is read below.
  gameObject->Activate();
  std::string error;
  Korva::Component* component = AddComponent(*gameObject, MonoBehaviour::kClassID, script, &error);
  ASSERT_NE(component, nullptr) << error;
  EXPECT_EQ(host.GetBehaviourScript(*component), script);
  EXPECT_EQ(host.GetBehaviourInstanceClass(*component), Fixture("Lifecycle"));
  // One construction, then the callbacks in this order; no Frame has run, so nothing follows
  // OnEnable.
  EXPECT_EQ(Trace(), "ctor Awake OnEnable");

  ResourceScriptHost& resources = *GetResourceScriptHost();
  ResourceScriptClass instanceClass = resources.GetScriptObjectClass(*component);
  // The instance's class comes first and the wanted class second; a base class is accepted, an
  // unrelated one refused.
  EXPECT_TRUE(resources.IsAssignableTo(instanceClass, Engine("MonoBehaviour")));
  EXPECT_FALSE(resources.IsAssignableTo(instanceClass, Engine("Transform")));
  Destroy(gameObject);
}

}  // namespace
