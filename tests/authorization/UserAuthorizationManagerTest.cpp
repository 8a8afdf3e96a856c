/*
 * Checks the cycle of a user authorization request: a request hands back an operation, the dialog
 * is made when it is asked for, and the reply completes the operation, destroys the dialog and
 * records a grant. A small script host stands in for the script runtime and knows just the
 * dialog's script, so the manager can build a real game object with a behaviour on it. The manager
 * is global, so the fixture resets it around each test. Operations are reference counted: the
 * caller and the manager each hold a reference while a request is pending, and the tests release
 * their own.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "LogCapture.h"
#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "authorization/UserAuthorizationManager.h"
#include "baseclasses/GameObject.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "scene/GameObjectUtility.h"
#include "scene/ScriptComponentHost.h"

namespace {

constexpr int kMonoBehaviourClassID = 114;
constexpr int kMonoScriptClassID = 115;

// Passed to the object model's start-up below, which needs these class registrations before
// objects of those classes can be made.
void ReplaceClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterGraphicsClasses();
}

// A namespace-scope constant, so its initialiser starts the object model before the tests run. The
// value itself is not read, hence the attribute.
[[maybe_unused]] const bool g_Environment =
    StartObjectModelForBinary(&ReplaceClasses, &InitializeGameObjectUtility);

// A script runtime that knows one script, the built-in dialog, as a plain MonoBehaviour class.
class DialogScriptHost : public ScriptComponentHost {
 public:
  DialogScriptHost() {
    m_Script =
        Object::CreateObjectOfClass(kMonoScriptClassID, 0, kMemBaseObject, kCreateObjectLocked);
    m_Script->SetName("UserAuthorizationDialog");
    m_Fake.name = "UserAuthorizationDialog";
    // Installed last, when the script exists and has its name, so a lookup through the host finds
    // it complete.
    SetScriptComponentHost(this);
  }
  ~DialogScriptHost() override {
    // Uninstalled before the script is destroyed, so no lookup can reach a dead script through
    // this host.
    SetScriptComponentHost(nullptr);
    DestroyObjectNow(m_Script);
  }

  int GetScriptKind(Object&) override { return kScriptKindMonoBehaviour; }
  bool IsEditorScript(Object&) override { return false; }
  ScriptClassHandle GetScriptClass(Object&) override { return &m_DialogClass; }
  Object* FindScriptForClass(ScriptClassHandle c) override {
    return c == &m_DialogClass ? m_Script : nullptr;
  }
  Object* FindScriptByClassName(const std::string& name) override {
    return name == "UserAuthorizationDialog" ? m_Script : nullptr;
  }
  std::string GetClassNamespace(ScriptClassHandle) override { return ""; }
  std::string GetClassName(ScriptClassHandle c) override {
    return c == &m_DialogClass ? "UserAuthorizationDialog" : "MonoBehaviour";
  }
  unsigned GetClassTypeAttributes(ScriptClassHandle) override { return 0; }
  bool IsGenericClass(ScriptClassHandle) override { return false; }
  // The whole hierarchy is two levels: a class counts as its own subclass, and the dialog class
  // derives from the behaviour class. The dialog has to pass as a MonoBehaviour to be added as a
  // component.
  bool IsSubclassOf(ScriptClassHandle c, ScriptClassHandle base) override {
    return c == base || (c == &m_DialogClass && base == &m_MonoBehaviourClass);
  }
  std::vector<ScriptClassHandle> GetRequiredComponentTypes(ScriptClassHandle) override {
    return {};
  }
  ScriptClassHandle GetManagedClassForClassID(int classID) override {
    return classID == kMonoBehaviourClassID ? &m_MonoBehaviourClass : nullptr;
  }
  // The index operator adds a null entry for a behaviour it has not seen, so an unknown behaviour
  // reads as having no script.
  Object* GetBehaviourScript(Korva::Component& behaviour) override { return m_Scripts[&behaviour]; }
  // Keeps two records in step: the map, which answers the host's queries, and the fake script
  // inside the behaviour. The cast is valid only if the behaviour really is a FakeMonoBehaviour. A
  // null script clears both.
  void SetBehaviourScript(Korva::Component& behaviour, Object* script) override {
    m_Scripts[&behaviour] = script;
    static_cast<FakeMonoBehaviour&>(behaviour).SetScript(script != nullptr ? &m_Fake : nullptr);
  }
  // A behaviour has an instance class only while a script is attached to it.
  ScriptClassHandle GetBehaviourInstanceClass(Korva::Component& behaviour) override {
    return m_Scripts[&behaviour] != nullptr ? &m_DialogClass : nullptr;
  }
  bool IsBehaviourBeingDestroyed(Korva::Component&) override { return false; }

  Object* GetScript() const { return m_Script; }

 private:
  char m_DialogClass = 0, m_MonoBehaviourClass = 0;  // their addresses are the class handles
  Object* m_Script = nullptr;
  FakeScript m_Fake;
  std::map<Korva::Component*, Object*> m_Scripts;
};

class UserAuthorization : public testing::Test {
 protected:
  void SetUp() override { manager.Reset(); }
  void TearDown() override {
    // Ends a request a test left open, which destroys its dialog, then forgets what was granted.
    if (manager.GetUserAuthorizationRequestMode() != 0)
      manager.ReplyToUserAuthorizationRequest(false);
    manager.Reset();
  }

  // Counts completions of the operation; the owner is a global manager, which stays alive.
  void WatchCompletion(AsyncOperation* operation) {
    // The lambda captures nothing, so the counter travels as user data. That pointer leads into
    // the fixture, so the operation must not complete after the fixture is gone.
    operation->SetCompletionCallback(
        [](Object*, void* userData) { ++*static_cast<int*>(userData); },
        Object::LookupInstanceID(2), &completions, nullptr);
  }

  UserAuthorizationManager& manager = GetUserAuthorizationManager();
  // As a member it is built before SetUp and destroyed after TearDown, so the host is still
  // installed when TearDown closes an open request and its dialog.
  DialogScriptHost host;
  LogCapture log;
  int completions = 0;
};

// Nothing is granted before the user answered: camera and microphone requests are asked.
TEST_F(UserAuthorization, StartsWithNothingGranted) {
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationMicrophone));
  // Mode 0 asks for nothing, so there is nothing that could be missing.
  EXPECT_TRUE(manager.HasUserAuthorization(0));
  AsyncOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
  EXPECT_FALSE(operation->IsDone());
  EXPECT_EQ(operation->GetProgress(), 0.0f);
  EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 1);
  EXPECT_EQ(operation->GetReferenceCount(), 2);  // the caller's and the manager's
  // Gives up the caller's reference alone. The request stays pending on the manager's reference
  // until TearDown refuses it.
  operation->Release();
}

TEST_F(UserAuthorization, GrantingReplyCompletesTheRequestAndDestroysTheDialog) {
  // 3 combines the camera and microphone bits, so one reply answers both.
  AsyncOperation* operation = manager.RequestUserAuthorization(3);
  WatchCompletion(operation);

  // Asking for the dialog is what creates it while a request is pending; it must happen before the
  // reply, or there would be nothing to destroy.
  Korva::Component* dialog = manager.GetAuthorizationDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetClassIDVirtual(), kMonoBehaviourClassID);
  EXPECT_EQ(host.GetBehaviourScript(*dialog), host.GetScript());
  Korva::GameObject& dialogObject = dialog->GetGameObject();
  // Taken now because the pointers to the dialog dangle after the reply. Looking up the ID is a
  // valid way to ask whether the object still exists.
  const SInt32 dialogID = dialogObject.GetInstanceID();
  EXPECT_STREQ(dialogObject.GetName(), "");
  EXPECT_EQ(dialogObject.GetHideFlags(), 1);
  // The transform comes first and the dialog behaviour second.
  ASSERT_EQ(dialogObject.GetComponentCount(), 2);
  EXPECT_EQ(dialogObject.GetComponentClassIDAtIndex(0), Transform::GetClassIDStatic());
  EXPECT_EQ(manager.GetAuthorizationDialog(), dialog);  // made once

  manager.ReplyToUserAuthorizationRequest(true, true);
  EXPECT_TRUE(operation->IsDone());
  EXPECT_EQ(completions, 1);
  // The manager dropped its reference on completion, so just the caller's is left.
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  EXPECT_EQ(Object::LookupInstanceID(dialogID), nullptr);
  EXPECT_TRUE(manager.HasUserAuthorization(3));
  // With no request pending the getter returns null instead of making a new dialog.
  EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
  operation->Release();

  // Granted modes need no asking again.
  AsyncOperation* again = manager.RequestUserAuthorization(kUserAuthorizationMicrophone);
  EXPECT_TRUE(again->IsDone());
  EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0);
  EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
  again->Release();
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(UserAuthorization, RefusingReplyEndsTheRequestWithoutGranting) {
  AsyncOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationMicrophone);
  WatchCompletion(operation);
  // Creates the dialog, so that the refusal runs with one open.
  ASSERT_NE(manager.GetAuthorizationDialog(), nullptr);
  manager.ReplyToUserAuthorizationRequest(false);
  // Done means answered, not granted: a refusal completes the operation and calls the callback
  // once too. Callers must ask HasUserAuthorization for the outcome.
  EXPECT_TRUE(operation->IsDone());
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationMicrophone));
  EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0);
  operation->Release();
}

TEST_F(UserAuthorization, ASecondRequestWhilePendingIsRefused) {
  AsyncOperation* pending = manager.RequestUserAuthorization(4);
  AsyncOperation* second = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
  EXPECT_TRUE(second->IsDone());
  // The manager keeps no reference to a refused operation, so the caller's is the single one.
  EXPECT_EQ(second->GetReferenceCount(), 1);
  const std::vector<LogRecord> records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "A RequestUserAuthorization is already pending.");
  EXPECT_EQ(records[0].mode, kLogModeError);
  // Searches for the tail of the path, because the part before it depends on where the source tree
  // lies.
  EXPECT_NE(records[0].file.find("src/authorization/UserAuthorizationManager.cpp"),
            std::string::npos);
  EXPECT_FALSE(pending->IsDone());
  // The refused request must not replace or add to the pending mode, which stays 4.
  EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 4);

  manager.ReplyToUserAuthorizationRequest(true);
  EXPECT_TRUE(pending->IsDone());
  EXPECT_TRUE(manager.HasUserAuthorization(4));
  // The reply grants the mode of the pending request alone; the camera asked for in between is not
  // slipped in.
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  second->Release();
  pending->Release();
}

TEST_F(UserAuthorization, ResetReleasesThePendingOperation) {
  AsyncOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
  WatchCompletion(operation);
  manager.ReplyToUserAuthorizationRequest(true);
  // One mode is granted and another left pending, so the reset has both a grant to forget and an
  // operation to let go.
  AsyncOperation* pending = manager.RequestUserAuthorization(kUserAuthorizationMicrophone);
  manager.Reset();
  EXPECT_EQ(pending->GetReferenceCount(), 1);
  // Reset also finishes the operation, so a caller waiting on it does not wait forever. The
  // reference it still holds keeps the operation readable here.
  EXPECT_TRUE(pending->IsDone());
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
  operation->Release();
  pending->Release();
}

}  // namespace
