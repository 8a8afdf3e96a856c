/*
 * Covers how messages are numbered, which classes handle them and how a send travels through a
 * scene object to its components. Native handlers are found through per-class tables merged along
 * the base classes, while scripts receive a message by having a method of that name.
 * StubCallRecorder captures native handler calls, CallTrace the order of script events, and
 * LogCapture the errors reported for conflicting registrations. Recorders are cleared after the
 * set-up, so that the counts cover only the send under test.
 */
#include <gtest/gtest.h>

#include "CallTrace.h"
#include "LogCapture.h"
#include "ObjectModelFixture.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/MessageHandler.h"

namespace {

// Gives -1 for a name that is not a numbered message, so a misspelled name in a test is looked up
// as -1 and not reported here.
int MessageID(const char* name) { return GetMessageHandler().MessageNameToID(name); }

bool ClassHandles(int classID, const char* message) {
  return GetMessageHandler().HasMessageCallback(classID, MessageID(message));
}

// Used where only the registration matters; the test that registers it sends no message.
void NoopHandler(Object*, int, MessageData&) {}

}  // namespace

// The ids run from 0 to 38 in sorted order, so adding or renaming a message can shift the ids
// after it. For example, SetLightmapIndex is 37 and ShiftLightmapIndex 38 because 'e' sorts before
// 'h'.
TEST(Messages, AreNumberedInByteWiseNameOrder) {
  const MessageHandler& handler = GetMessageHandler();
  EXPECT_EQ(handler.GetMessageCount(), 39);
  EXPECT_EQ(handler.GetClassCount(), 219);
  struct Case {
    const MessageIdentifier& message;
    int id;
  } cases[] = {{kForceRecreateCollider, 0}, {kOnApplicationFocus, 1},  {kOnApplicationPause, 2},
               {kOnCollisionEnter, 6},      {kOnTransformChanged, 32}, {kOnWillRenderObject, 36},
               {kSetLightmapIndex, 37},     {kShiftLightmapIndex, 38}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.message.messageID, c.id) << c.message.messageName;
    EXPECT_STREQ(handler.GetMessageName(c.id), c.message.messageName);
  }
  // The std::string on the left makes < compare characters and not pointers. The strict comparison
  // also rules out two ids with the same name.
  for (int id = 1; id < handler.GetMessageCount(); ++id)
    EXPECT_LT(std::string(handler.GetMessageName(id - 1)), handler.GetMessageName(id));
  EXPECT_EQ(handler.GetMessageParameterKind(kOnJointBreak.messageID), kMessageFloatParameter);
  EXPECT_STREQ(handler.GetMessageRecord(kOnMasterServerEvent.messageID).scriptParameterName,
               "MasterServerEvent");
  // The one notification is numbered by the notification manager instead.
  EXPECT_EQ(kOnDestroyedComponent.messageID, 0);
  // Its 0 is also the id of ForceRecreateCollider, so a number identifies a message only together
  // with the manager that assigned it.
  EXPECT_EQ(handler.MessageNameToID("OnDestroyedComponent"), -1);
}

TEST(Messages, HandlerTablesAreMergedUpTheBaseChain) {
  for (const char* message : {"OnLayersChanged", "ForceRecreateCollider", "OnTransformChanged"}) {
    EXPECT_TRUE(ClassHandles(65, message)) << message;
    EXPECT_TRUE(ClassHandles(64, message)) << message;
  }
  EXPECT_TRUE(ClassHandles(64, "OnDidModifyMeshDelete"));
  EXPECT_FALSE(ClassHandles(65, "OnDidModifyMeshDelete"));
  // Shows that the lookups above do not simply succeed for every class.
  EXPECT_FALSE(ClassHandles(2, "OnLayersChanged"));
  // Renderer's handlers reach every renderer; MeshRenderer's own stay its own.
  EXPECT_TRUE(ClassHandles(199, "OnLayersChanged"));
  EXPECT_TRUE(ClassHandles(23, "OnDidModifyMeshBounds"));
  EXPECT_FALSE(ClassHandles(137, "OnDidModifyMeshBounds"));
  // Scripts get every message with the script option and nothing else.
  EXPECT_TRUE(ClassHandles(114, "OnCollisionEnter"));
  EXPECT_FALSE(ClassHandles(114, "OnTransformChanged"));

  // The checks so far only query the tables; this part sends a message to show that the inherited
  // entry is really called. The recorded handler class is 56, where the handler was registered,
  // although the receiver is of class 65.
  StubCallRecorder recorder;
  SceneScope scope;
  Korva::GameObject& go = scope.NewGameObject("box", true);
  Korva::Component& box = scope.Add(go, 65);
  recorder.Clear();
  go.SendMessage(kForceRecreateCollider);
  ASSERT_EQ(recorder.Calls().size(), 1u);
  EXPECT_EQ(recorder.Calls()[0].receiver, &box);
  EXPECT_EQ(recorder.Calls()[0].handlerClassID, 56);  // Collider's handler
}

// The send happens once the new component is attached, so it reaches the older component first and
// then the new one. Two calls result from the second Add.
TEST(Messages, DidAddComponentReachesExistingAndNewComponents) {
  StubCallRecorder recorder;
  SceneScope scope;
  Korva::GameObject& go = scope.NewGameObject("audio");
  Korva::Component& listener = scope.Add(go, 81);
  recorder.Clear();
  Korva::Component& source = scope.Add(go, 82);
  ASSERT_EQ(recorder.Calls().size(), 2u);
  EXPECT_EQ(recorder.Calls()[0].receiver, &listener);
  EXPECT_EQ(recorder.Calls()[1].receiver, &source);
  EXPECT_EQ(recorder.Calls()[1].message, "OnDidAddComponent");
}

// The answer depends on the components attached at the time: classes 4 and 33 do not handle the
// message, and adding 108 turns it to true.
TEST(Messages, CanHandleTransformChangedOnlyWithAHandlingComponent) {
  SceneScope scope;
  Korva::GameObject& go = scope.NewGameObject("lit");
  scope.Add(go, 4);
  scope.Add(go, 33);
  EXPECT_FALSE(go.CanHandleMessage(kOnTransformChanged));
  scope.Add(go, 108);
  EXPECT_TRUE(go.CanHandleMessage(kOnTransformChanged));
}

// Three filters apply to a script. OnTransformChanged is dropped although the script has the
// method, because that message lacks the script option; OnBecameVisible is dropped because the
// script has no such method; and a disabled behaviour still gets OnCollisionEnter but none of the
// other four.
TEST(Messages, ScriptsGetScriptMessagesByTheirMethods) {
  FakeScript script;
  script.name = "S";
  script.messageMethods = {"OnTransformChanged", "OnWillRenderObject", "OnPreCull",
                           "OnPostRender",       "OnPreRender",        "OnCollisionEnter"};
  SceneScope scope;
  Korva::GameObject& go = scope.NewGameObject("scripted", true);
  FakeMonoBehaviour& behaviour = scope.AddScript(go, &script);
  FakeMonoBehaviour& noScript = scope.AddScript(go, nullptr);
  const MessageIdentifier* all[] = {&kOnTransformChanged, &kOnWillRenderObject, &kOnPreCull,
                                    &kOnPostRender,       &kOnPreRender,        &kOnCollisionEnter,
                                    &kOnBecameVisible};
  for (bool enabled : {true, false}) {
    behaviour.SetEnabled(enabled);
    // Without this the second round would also see the five messages of the first.
    behaviour.ClearReceived();
    for (const MessageIdentifier* message : all) {
      MessageData data = MessageData::Int(7);
      go.SendMessage(*message, data);
    }
    std::vector<std::string> received;
    for (const auto& r : behaviour.GetReceived()) received.push_back(r.message);
    if (enabled)
      EXPECT_EQ(received,
                (std::vector<std::string>{"OnWillRenderObject", "OnPreCull", "OnPostRender",
                                          "OnPreRender", "OnCollisionEnter"}));
    else
      EXPECT_EQ(received, std::vector<std::string>{"OnCollisionEnter"});
  }
  EXPECT_TRUE(noScript.GetReceived().empty());
  // The list still holds the disabled round, so entry 0 is OnCollisionEnter, carrying the 7 it was
  // sent with.
  EXPECT_EQ(behaviour.GetReceived()[0].data.GetInt(), 7);
}

TEST(Messages, SendMessageToObjectUsesTheObjectsOwnClass) {
  StubCallRecorder recorder;
  Object* collider = Object::CreateObjectOfClass(135, 0, kMemBaseObject, kCreateObjectLocked);
  MessageData data;
  // This path looks up the handler by the object's own class and needs no scene object, whereas
  // the component's SendMessage below goes through the scene object it is attached to.
  SendMessageToObject(*collider, kOnLayersChanged, data);
  SendMessageToObject(*collider, kOnDidAddComponent, data);  // not handled by colliders
  ASSERT_EQ(recorder.Calls().size(), 1u);
  EXPECT_EQ(recorder.Calls()[0].receiver, collider);
  Korva::Component* component = static_cast<Korva::Component*>(collider);
  component->SendMessage(kOnLayersChanged, data);  // no scene object: nothing
  EXPECT_EQ(recorder.Calls().size(), 1u);
  DestroyObjectNow(collider);
}

TEST(Messages, AHandlerWithAMismatchedParameterKindIsRefused) {
  LogCapture capture;
  MessageHandler handler;
  handler.InitializeMessageIdentifiers();
  // The index is the class id, so 60 entries are enough to reach 56. The other tables stay empty.
  std::vector<MessageForwarder> tables(60);
  tables[56].RegisterMessageCallback(kOnLayersChanged.messageID, &NoopHandler,
                                     kMessageIntParameter);
  tables[56].RegisterMessageCallback(kOnTransformChanged.messageID, &NoopHandler,
                                     kMessageIntParameter);
  tables[56].RegisterMessageCallback(kForceRecreateCollider.messageID, &NoopHandler, 0);
  // The kinds are compared here, not at registration. The int handler is refused for
  // OnLayersChanged, which carries no parameter, and accepted for OnTransformChanged, which
  // carries an int. One refusal does not affect the other entries of the class.
  handler.Initialize(tables);
  EXPECT_FALSE(handler.HasMessageCallback(56, kOnLayersChanged.messageID));
  EXPECT_TRUE(handler.HasMessageCallback(56, kOnTransformChanged.messageID));
  EXPECT_TRUE(handler.HasMessageCallback(56, kForceRecreateCollider.messageID));
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].message,
            "The message: OnLayersChanged in the class with classID: 56 uses a parameter type that "
            "is different from the message's parameter type: 100000 != 0.");
  EXPECT_EQ(capture.Records()[0].mode, kLogModeError);
}

// Constructing a MessageIdentifier registers it globally, so the inner block limits how long the
// two conflicting ones exist. Afterwards 40 remain, the 39 messages and one notification, which
// shows that destruction unregisters them.
TEST(Messages, ConflictingDefinitionsAreReportedAndTheFirstStays) {
  LogCapture capture;
  {
    MessageIdentifier otherParameter("OnLayersChanged", 0, kMessageIntParameter);
    MessageIdentifier otherOptions("OnLayersChanged", MessageIdentifier::kSendToScripts);
    std::map<std::string, MessageIdentifier> sorted = MessageIdentifier::GetSortedMessages(false);
    // Still 39, since definitions with the same name share one entry. The entry keeps the
    // parameter kind 0 and options 0 of the first definition.
    EXPECT_EQ(sorted.size(), 39u);
    EXPECT_EQ(sorted.at("OnLayersChanged").parameterClassID, 0);
    EXPECT_EQ(sorted.at("OnLayersChanged").options, 0);
  }
  EXPECT_EQ(capture.Count("There are conflicting definitions of the message: OnLayersChanged. The "
                          "parameter of one message has to be the same across all definitions of "
                          "that message."),
            1);
  EXPECT_EQ(capture.Count("There are conflicting options of the message: OnLayersChanged"), 1);
  EXPECT_EQ(MessageIdentifier::GetSortedMessages(true).size(), 1u);
  EXPECT_EQ(MessageIdentifier::GetRegisteredMessages().size(), 40u);
}

TEST(Messages, MessageDataHoldsPointersAndValues) {
  int target = 0;
  MessageData pointer = MessageData::Pointer(&target, 2);
  EXPECT_EQ(pointer.GetPointer<int>(), &target);
  EXPECT_EQ(MessageData::Int(-5).GetInt(), -5);
  EXPECT_FLOAT_EQ(MessageData::Float(2.5f).GetFloat(), 2.5f);
  EXPECT_TRUE(MessageData::Bool(true).GetBool());
  // Every kind of payload shares one field the size of a pointer, so a message carries either a
  // pointer or a single small value.
  EXPECT_EQ(sizeof(MessageData::data), sizeof(void*));
}

TEST(Messages, AComponentAddedByAHandlerIsReachedByTheSameSend) {
  FakeScript adder, added;
  adder.name = "adder";
  added.name = "added";
  adder.messageMethods = added.messageMethods = {"OnLevelWasLoaded"};
  SceneScope scope;
  Korva::GameObject& go = scope.NewGameObject("go", true);
  // The handler adds a component while the send is still walking the component list, so the walk
  // has to cope with a list that grows. The added script has no onMessage of its own, which ends
  // the chain after one step.
  adder.onMessage = [&](FakeMonoBehaviour&, const std::string&) { scope.AddScript(go, &added); };
  scope.AddScript(go, &adder);
  CallTrace trace;
  MessageData level = MessageData::Int(1);
  go.SendMessage(kOnLevelWasLoaded, level);
  // The new behaviour is awake before the message reaches it.
  EXPECT_EQ(trace.Entries(), (std::vector<std::string>{"adder.OnLevelWasLoaded", "Awake added 8",
                                                       "added.OnLevelWasLoaded"}));
}

TEST(Messages, AHandlerThatDestroysItsObjectEndsTheSend) {
  FakeScript destroyer, next;
  destroyer.name = "destroyer";
  next.name = "next";
  destroyer.messageMethods = next.messageMethods = {"OnLevelWasLoaded"};
  // Built without a SceneScope because the handler destroys the object itself. The pointer is dead
  // once SendMessage returns, so nothing below may use go.
  auto* go = NewObject<Korva::GameObject>();
  go->Activate();
  for (const FakeScript* script : {&destroyer, &next}) {
    auto* behaviour = NewObject<FakeMonoBehaviour>();
    behaviour->SetScript(script);
    go->AttachComponent(*behaviour);
  }
  // Set after attaching, which works because the behaviour refers to the script object and does
  // not copy it. Both scripts therefore have to outlive the send.
  destroyer.onMessage = [&](FakeMonoBehaviour&, const std::string&) { DestroySceneObjectNow(*go); };
  CallTrace trace;
  MessageData level = MessageData::Int(1);
  go->SendMessage(kOnLevelWasLoaded, level);
  // The second script is only deactivated with its object; the message never reaches it.
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"destroyer.OnLevelWasLoaded", "Deactivate destroyer 3",
                                      "Deactivate next 3"}));
}
