// Network views and behaviours: arriving remote procedure calls invoked with their arguments
// unpacked by the method's parameter list (the failure reports, the first successful script,
// a coroutine, a throwing method), OnNetworkInstantiate, a script packing a view's state
// through the managed BitStream, and the networkView shortcuts.
#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "netkit/BitStream.h"
#include "netkit/StringCompressor.h"
#include "network/BitstreamPacker.h"
#include "network/NetworkManager.h"
#include "network/NetworkScriptHooks.h"
#include "network/NetworkView.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptNetworkViews.h"
#include "script/ScriptingUtilities.h"

namespace {

class NetworkViewScriptTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    m_Manager = NewObject<NetworkManager>();
    SetManagerInContext(kNetworkManagerSlot, m_Manager);
  }
  void TearDown() override {
    SetManagerInContext(kNetworkManagerSlot, nullptr);
    DestroyObjectNow(m_Manager);
    ScriptEngineTest::TearDown();
  }
  NetworkView& AddView(Korva::GameObject& object) {
    auto* view = static_cast<NetworkView*>(AddComponentByName(object, "NetworkView"));
    view->SetViewIDDirect(NetworkViewID::Scene(7, 0));
    return *view;
  }
  // Invokes the procedure with the arguments the writer puts after the call block.
  void Call(Korva::GameObject& object, NetworkView& view, const char* name,
            const std::function<void(NetKit::BitStream&)>& write) {
    NetKit::BitStream parameters;
    if (write) write(parameters);
    NetworkMessageInfo info;
    info.timestamp = 2.5;
    info.sender = 3;
    info.viewID = view.GetViewID();
    InvokeRPC(object, name, parameters, info, view);
  }
  NetworkManager* m_Manager = nullptr;
};

}  // namespace

TEST_F(NetworkViewScriptTest, ArgumentsAreUnpackedByTheParameterList) {
  Korva::GameObject* object = nullptr;
  AddScript("NetworkCalls", &object);
  NetworkView& view = AddView(*object);
  Trace();
  LogCapture log;
  Call(*object, view, "Count", [](NetKit::BitStream& s) { s.Write(int32_t(42)); });
  Call(*object, view, "Greet", [](NetKit::BitStream& s) {
    s.Write(int32_t(-7));
    NetKit::StringCompressor::EncodeString("hej", 4096, s);
  });
  Call(*object, view, "Place", [](NetKit::BitStream& s) {
    for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) s.Write(f);
  });
  Call(*object, view, "Mixed", [](NetKit::BitStream& s) {
    s.Write(true);
    s.Write(0.5f);
    s.Write(int32_t(2));
    s.Write(uint8_t(9));
    s.Write(uint8_t(8));
    s.Write(int32_t(4));
    NetworkViewID::Allocated(77).Write(s);
  });
  EXPECT_EQ(Trace(),
            "Count 42 Greet -7 hej 3 2.5 SceneID: 7 Level Prefix: 0 Place 1,2,3 1 "
            "Mixed True 0.5 2:9 4 AllocatedID: 77");
  EXPECT_FALSE(log.Contains("RPC call failed", true)) << log.Console();

  // Refusals: a Color parameter, a byte-array length beyond the call or below zero, a string
  // that ends early.
  struct Refused {
    const char* name;
    std::function<void(NetKit::BitStream&)> write;
  } refused[] = {
      {"Paint", [](NetKit::BitStream& s) { s.Write(int32_t(1)); }},
      {"Mixed",
       [](NetKit::BitStream& s) {
         s.Write(false);
         s.Write(0.0f);
         s.Write(int32_t(0x7FFFFFFF));
       }},
      {"Mixed",
       [](NetKit::BitStream& s) {
         s.Write(false);
         s.Write(0.0f);
         s.Write(int32_t(-1));
       }},
      {"Greet", [](NetKit::BitStream& s) { s.Write(int32_t(1)); }},
  };
  for (const Refused& r : refused) {
    log.Clear();
    Call(*object, view, r.name, r.write);
    EXPECT_TRUE(log.Contains(std::string("Failed to invoke arriving RPC method because the "
                                         "parameters didn't match the function declaration. '") +
                             r.name + "' of 'NetworkCalls'."))
        << r.name << log.Console();
  }
  EXPECT_EQ(Trace(), "");

  // The three reports of a call that finds no method.
  log.Clear();
  Call(*object, view, "Plain", [](NetKit::BitStream& s) { s.Write(int32_t(1)); });
  EXPECT_TRUE(
      log.Contains("RPC call failed because the function 'Plain' in 'NetworkCalls' does "
                   "not have the RPC attribute. You need to add the RPC attribute in "
                   "front of the function declaration"));
  Call(*object, view, "Nowhere", {});
  EXPECT_TRUE(log.Contains(std::string("RPC call failed because the function 'Nowhere' does not "
                                       "exist in any script attached to'") +
                           object->GetName() + "'"));
  EXPECT_EQ(Trace(), "");
}

TEST_F(NetworkViewScriptTest, TheFirstScriptWhoseCallSucceedsIsTheOnlyOneCalled) {
  Korva::GameObject* object = nullptr;
  AddScript("NetworkCalls", &object);
  ASSERT_NE(AddComponent(*object, MonoBehaviour::kClassID, Script("NetworkCallsToo")), nullptr);
  NetworkView& view = AddView(*object);
  Trace();
  LogCapture log;
  Call(*object, view, "Count", [](NetKit::BitStream& s) { s.Write(int32_t(5)); });
  EXPECT_EQ(Trace(), "Count 5");
  // The first script's Paint takes a Color and fails; the second one's takes the int.
  Call(*object, view, "Paint", [](NetKit::BitStream& s) { s.Write(int32_t(6)); });
  EXPECT_EQ(Trace(), "PaintToo 6");

  // An enumerator starts as a coroutine; a throwing method is logged.
  Call(*object, view, "Wait", {});
  EXPECT_EQ(Trace(), "Wait begins");
  Frame();
  EXPECT_EQ(Trace(), "Wait ends");
  log.Clear();
  Call(*object, view, "Throw", {});
  EXPECT_TRUE(log.Contains("thrown on purpose", true));
}

TEST_F(NetworkViewScriptTest, AScriptPacksTheViewsStateAndNewCopiesHearOfTheirInstantiation) {
  Korva::GameObject* object = nullptr;
  MonoBehaviour* packing = AddScript("NetworkPackedState", &object);
  NetworkView& view = AddView(*object);
  view.SetObserved(packing);
  MonoObject* instance = packing->GetInstance();
  MonoClass* klass = mono_object_get_class(instance);
  int health = 80;
  mono_field_set_value(instance, mono_class_get_field_from_name(klass, "health"), &health);
  Trace();
  NetKit::BitStream stream;
  std::vector<uint8_t> image;
  EXPECT_TRUE(view.Pack(stream, &image, nullptr, 0, 128));
  EXPECT_EQ(Trace(), "Serialize writing 80 -1 -1 SceneID: 7 Level Prefix: 0");
  EXPECT_EQ(image.size(), 16u);  // an int and three floats

  // The same state arriving at another view.
  Korva::GameObject* other = nullptr;
  MonoBehaviour* receiving = AddScript("NetworkPackedState", &other);
  NetworkView& otherView = AddView(*other);
  otherView.SetObserved(receiving);
  stream.ResetReadPointer();
  uint8_t id = 0;
  uint64_t time = 0;
  NetworkViewID viewID;
  ASSERT_TRUE(stream.Read(id) && stream.Read(time) && stream.Read(id) && viewID.Read(stream));
  NetworkMessageInfo info;
  info.timestamp = 1.5;
  info.sender = 0;
  info.viewID = viewID;
  otherView.ReceiveState(stream, info, 128);
  EXPECT_EQ(Trace(), "Serialize reading 80 0 1.5 SceneID: 7 Level Prefix: 0");
  int received = 0;
  mono_field_get_value(receiving->GetInstance(), mono_class_get_field_from_name(klass, "health"),
                       &received);
  EXPECT_EQ(received, 80);
  EXPECT_EQ(otherView.GetLastReceivedState(), image);

  // A throwing packer is logged with the behaviour; the stream it kept is unusable after.
  bool fail = true;
  mono_field_set_value(instance, mono_class_get_field_from_name(klass, "fail"), &fail);
  LogCapture log;
  view.Pack(stream, &image, nullptr, 0, 128);
  EXPECT_TRUE(log.Contains("packing failed", true));

  // OnNetworkInstantiate on every behaviour of the object, with a zero view id.
  Korva::GameObject* copy = nullptr;
  AddScript("NetworkCalls", &copy);
  Trace();
  NetworkMessageInfo made;
  made.timestamp = 3.0;
  made.sender = 2;
  made.viewID = NetworkViewID::Allocated(5);
  GetNetworkScriptHooks().notifyInstantiated(*copy, made);
  EXPECT_EQ(Trace(), "OnNetworkInstantiate 2 3 AllocatedID: 0");
}

TEST_F(NetworkViewScriptTest, TheShortcutsReachTheView) {
  Korva::GameObject* object = nullptr;
  MonoBehaviour* behaviour = AddScript("NetworkCalls", &object);
  NetworkView& view = AddView(*object);
  MonoObject* instance = behaviour->GetInstance();
  MonoMethod* fromComponent = nullptr;
  for (MonoClass* k = mono_object_get_class(instance); k != nullptr && fromComponent == nullptr;
       k = mono_class_get_parent(k))
    fromComponent = mono_class_get_method_from_name(k, "get_networkView", 0);
  ASSERT_NE(fromComponent, nullptr);
  MonoObject* thrown = nullptr;
  MonoObject* found = mono_runtime_invoke(fromComponent, instance, nullptr, &thrown);
  ASSERT_EQ(thrown, nullptr);
  EXPECT_EQ(found, GetMonoWrapper(&view));
}

TEST_F(NetworkViewScriptTest, BehavioursWhoseScriptIsMissingAreReported) {
  // A behaviour whose class the assemblies do not hold keeps no instance: a call finds no
  // method on it and a network instantiation cannot tell it.
  Korva::GameObject* object = nullptr;
  AddScript("NetworkCalls", &object);
  object->SetName("Lost");
  auto* missing = static_cast<MonoBehaviour*>(
      AddComponent(*object, MonoBehaviour::kClassID, Script("NetworkCallsToo")));
  ASSERT_NE(missing, nullptr);
  missing->SetScript(PPtr<MonoScript>(Script("NoSuchNetworkScript")));
  ASSERT_EQ(missing->GetInstance(), nullptr);
  NetworkView& view = AddView(*object);
  Trace();
  LogCapture log;
  // The loaded script answers first; a procedure only it lacks reaches the missing one.
  Call(*object, view, "Count", [](NetKit::BitStream& s) { s.Write(int32_t(3)); });
  EXPECT_EQ(Trace(), "Count 3");
  EXPECT_FALSE(log.Contains("RPC call failed", true)) << log.Console();
  Call(*object, view, "Nowhere", {});
  EXPECT_TRUE(
      log.Contains("RPC call failed because the script couldn't be loaded. The function "
                   "was 'Nowhere'."))
      << log.Console();
  EXPECT_FALSE(log.Contains("does not exist in any script", true));

  log.Clear();
  NetworkMessageInfo made;
  made.timestamp = 1.0;
  made.sender = 1;
  GetNetworkScriptHooks().notifyInstantiated(*object, made);
  EXPECT_TRUE(
      log.Contains("Network instantiated object, Lost, has a missing script component "
                   "attached"))
      << log.Console();
  // The loaded script still hears of it.
  EXPECT_EQ(Trace(), "OnNetworkInstantiate 1 1 AllocatedID: 0");
}
