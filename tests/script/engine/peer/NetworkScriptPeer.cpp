// An engine peer with the script host: the object model, the runtime with the engine assembly
// and the behaviour fixtures, one active game object carrying the NetworkEvents behaviour and
// the network manager, which sends its script messages to every active game object as the
// engine does. Takes the commands of the network peer program; what the behaviour heard after
// a frame prints as "script <what it traced>". More commands:
//   scene              -> the synchronised scene: a rigidbody (view 1, mode 1), a transform
//                         (view 2, mode 2), an animation (view 3, mode 1) and a script-packed
//                         state with the procedures (view 4, mode 1); "scene" when made
//   move <k>           -> the server's objects take the values of step k; "moved <k>"
//   state              -> "state <every observed value>"
//   call <name> <mode> <int>  -> the procedure on view 4 with the int, sent to the server
//                         (mode 3: to player 2 through the server)
//   instantiate        -> a network instantiation of the prefab (a root and two children with
//                         views, the procedures on the root) with the first three ids of this
//                         client's batches, sent to the server; "instantiate <sent>"
//   copies             -> "copies <the views with allocated ids>"
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "NetworkPeerLoop.h"
#include "ScriptEngineStartup.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationState.h"
#include "baseclasses/GameObject.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "network/NetworkClasses.h"
#include "network/NetworkMessages.h"
#include "network/NetworkView.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptingUtilities.h"

namespace {

// Makes a script asset for the fixture class of the same name and registers it with the mono
// manager before waking it. Each call creates a new asset, so the two NetworkCalls behaviours of
// the scene run on separate script objects of one class.
MonoScript* LoadScript(MonoManager* mono, const char* name) {
  MonoScript* script = NewObject<MonoScript>();
  script->Reset();
  script->SetName(name);
  script->Init(name, "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  mono->AddScript(script);
  script->AwakeFromLoad(kAwakeFromLoad);
  return script;
}

// The pointers are null until Make has run, and Move, State and Field use them unchecked, so the
// "scene" command has to come before "move" and "state". The view ids and modes are constants,
// which lets separate processes that each build the scene address the same views.
struct SyncedScene {
  Rigidbody* body = nullptr;
  Transform* spinner = nullptr;
  Animation* animation = nullptr;
  MonoBehaviour* packed = nullptr;
  std::vector<AnimationClip*> clips;

  // Adds a view to the object with a fixed scene id instead of an allocated one, and returns it so
  // that the caller can still change it.
  NetworkView& View(Korva::GameObject& object, uint32_t id, int mode, Korva::Component* observed) {
    auto& view = *static_cast<NetworkView*>(AddComponent(object, NetworkView::kClassID));
    view.SetStateSynchronization(mode);
    view.SetViewIDDirect(NetworkViewID::Scene(id, 0));
    view.SetObserved(observed);
    // Taken out and added again so that the view is registered with its final mode, id and
    // observed component, not with those it had when the component was created.
    view.RemoveFromManager();
    view.AddToManager();
    return view;
  }

  // Meant to run once per process: a second call would build another set of objects under the same
  // ids 1 to 4 and move the pointers to the new set.
  void Make(MonoManager* mono) {
    Korva::GameObject& bodyObject = CreateGameObject("Body", "Transform", "Rigidbody", nullptr);
    body = bodyObject.QueryComponent<Rigidbody>();
    View(bodyObject, 1, NetworkView::kReliableDeltaCompressed, body);
    Korva::GameObject& spinObject = CreateGameObject("Spinner", "Transform", nullptr);
    spinner = spinObject.QueryComponent<Transform>();
    View(spinObject, 2, NetworkView::kUnreliable, spinner);
    Korva::GameObject& animated = CreateGameObject("Animated", "Transform", "Animation", nullptr);
    animation = animated.QueryComponent<Animation>();
    Animation::Clips own;
    for (const char* name : {"walk", "run"}) {
      AnimationClip* clip = NewObject<AnimationClip>();
      clip->SetName(name);
      clips.push_back(clip);
      own.push_back(clip);
    }
    animation->SetClips(own);
    View(animated, 3, NetworkView::kReliableDeltaCompressed, animation);
    Korva::GameObject& scripted = CreateGameObject("Scripted", "Transform", nullptr);
    // View 4 observes this behaviour's state; the NetworkCalls behaviour added next to it on the
    // same object provides the procedures that SendCall addresses through that view.
    packed = static_cast<MonoBehaviour*>(
        AddComponent(scripted, MonoBehaviour::kClassID, LoadScript(mono, "NetworkPackedState")));
    AddComponent(scripted, MonoBehaviour::kClassID, LoadScript(mono, "NetworkCalls"));
    View(scripted, 4, NetworkView::kReliableDeltaCompressed, packed);
    MonoBoolean quiet = 1;
    mono_field_set_value(packed->GetInstance(), Field("quiet"), &quiet);

    // The prefab: its views synchronise nothing, so that it sends no state of its own.
    Korva::GameObject& prefab = CreateGameObject("Squad", "Transform", nullptr);
    AddComponent(prefab, MonoBehaviour::kClassID, LoadScript(mono, "NetworkCalls"));
    // View has just set scene id 0, so the default id must be put in afterwards. CountCopies
    // relies on the prefab's own views not carrying allocated ids.
    View(prefab, 0, NetworkView::kOff, nullptr).SetViewIDDirect(NetworkViewID());
    for (const char* name : {"Left", "Right"}) {
      Korva::GameObject& child = CreateGameObject(name, "Transform", nullptr);
      // With the two children parented, the prefab holds three views, which is the number of ids
      // SendInstantiation sends.
      child.QueryComponent<Transform>()->SetParent(prefab.QueryComponent<Transform>());
      View(child, 0, NetworkView::kOff, nullptr).SetViewIDDirect(NetworkViewID());
    }
    // An instantiation message names the prefab only by its GUID, so a peer needs this entry to
    // map that GUID to its own local object.
    GetNetworkManagerPtr()->GetAssetToPrefab()[PrefabGUID()] = &prefab;
  }

  // The key shared by the prefab table and SendInstantiation. It has to be the same in every peer
  // process, hence constants; words 1 and 2 stay as the GUID constructor leaves them.
  static GUID PrefabGUID() {
    GUID guid;
    guid.data[0] = 176;
    guid.data[3] = 0xFFFFFFFFu;
    return guid;
  }

  // Looks the field up in the class of the packed behaviour's instance, so it works only after
  // Make. Mono returns null for a name the class does not have.
  MonoClassField* Field(const char* name) {
    return mono_class_get_field_from_name(mono_object_get_class(packed->GetInstance()), name);
  }

  // Every value follows from k alone, so a test can work out what another peer should show. Step 3
  // gives position (3,1,0), velocity (0,3,0), "run" enabled at weight 0.75 and time 1.5, health 97
  // and where (3,6,0).
  void Move(int k) {
    body->SetPosition({float(k), 1, 0});
    body->SetVelocity({0, float(k), 0});
    const float angle = 0.1f * float(k);
    // A quaternion holds the sine and cosine of half the turn, so step k turns the spinner 0.2k
    // radians about y, and the rotation has unit length without normalising.
    spinner->SetLocalTRS({0, 0, 0}, Quaternionf(0, std::sin(angle), 0, std::cos(angle)), {1, 1, 1});
    AnimationState* run = animation->GetState("run");
    run->SetEnabled(k % 2 == 1);
    // The weight cycles through 0, 0.25, 0.5 and 0.75 as k grows; the "walk" state is left
    // untouched.
    run->SetWeight(0.25f * float(k % 4));
    run->SetTime(0.5f * float(k));
    int health = 100 - k;
    mono_field_set_value(packed->GetInstance(), Field("health"), &health);
    Vector3f where(float(k), float(2 * k), 0);
    mono_field_set_value(packed->GetInstance(), Field("where"), &where);
  }

  // Prints with fixed decimals, so that states of two peers can be compared as text despite tiny
  // float differences.
  std::string State() {
    std::string text;
    auto add = [&](const char* format, auto... values) {
      // Each call formats one short piece; snprintf would cut a piece longer than 95 characters.
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, format, values...);
      text += buffer;
    };
    const Vector3f p = body->GetPosition(), v = body->GetVelocity();
    add("body %.3f,%.3f,%.3f/%.3f,%.3f,%.3f ", p.x, p.y, p.z, v.x, v.y, v.z);
    const Quaternionf r = spinner->GetLocalRotation();
    // Move turns the spinner about y only, so x and z carry nothing to compare.
    add("spin %.4f,%.4f ", r.y, r.w);
    for (AnimationState* state : animation->GetStates())
      add("anim %d/%.2f/%.2f ", int(state->IsEnabled()), state->GetWeight(),
          float(state->GetTime()));
    int health = 0;
    Vector3f where;
    mono_field_get_value(packed->GetInstance(), Field("health"), &health);
    mono_field_get_value(packed->GetInstance(), Field("where"), &where);
    add("script %d %.2f,%.2f,%.2f", health, where.x, where.y, where.z);
    return text;
  }
};

// Writes the call block and then the integer into one stream; the receiver reads them in that
// order. The message goes to the server's address in every mode, and the result tells only whether
// the peer took it for sending, not whether it arrived.
bool SendCall(NetworkManager* manager, const std::string& name, int mode, int32_t argument) {
  NetworkMessage::CallBlock block;
  block.view = NetworkViewID::Scene(4, 0);
  block.mode = uint8_t(mode);
  // A call for one player also travels through the server, so the block asks for relaying and
  // names player 2 as the target.
  if (mode == NetworkMessage::kOnePlayer) {
    block.relay = true;
    block.target = 2;
  }
  NetKit::BitStream parameters;
  NetworkMessage::WriteCallBlock(parameters, block);
  parameters.Write(argument);
  const uint64_t now = NetKit::GetTime();
  return manager->GetPeer().RPC(name, &parameters, NetKit::kHighPriority, NetKit::kReliableOrdered,
                                0, manager->GetServerAddress(), false, &now);
}

// Returns false without sending when this peer holds no range of view ids. The ids are read from
// the allocator but not taken out of it, so a repeat with unchanged ranges sends the same three.
bool SendInstantiation(NetworkManager* manager) {
  const auto& ranges = manager->GetViewIDAllocator().GetAvailableRanges();
  if (ranges.empty()) return false;
  NetworkMessage::InstantiateParameters p;
  const GUID guid = SyncedScene::PrefabGUID();
  for (int i = 0; i < 4; ++i) p.prefab[i] = guid.data[i];
  p.position = {3, 0, 0};
  // One id for each view of the prefab: a range whose first is 100 yields 101, 102 and 103.
  for (int i = 1; i <= 3; ++i)
    p.views.push_back(NetworkViewID::Allocated(uint32_t(ranges[0].first + i)));
  NetKit::BitStream parameters;
  if (!NetworkMessage::WriteInstantiateParameters(parameters, p)) return false;
  const uint64_t now = NetKit::GetTime();
  return manager->GetPeer().RPC(NetworkMessage::kInstantiateProcedure, &parameters,
                                NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                manager->GetServerAddress(), false, &now);
}

// Leaves out the scene views 1 to 4 by their type and views without an id, so a squad copy with
// its ids assigned adds three.
int CountCopies(NetworkManager* manager) {
  int n = 0;
  for (auto& view : manager->GetAllViews())
    n += view->GetViewID().m_Type == NetworkViewID::kAllocated && !view->GetViewID().IsUnassigned();
  return n;
}

}  // namespace

// Starts the script engine with the network classes registered, sets up the listening behaviour
// and the managers, and then hands control to the command loop until it ends.
int main() {
  MonoManager* mono = StartScriptEngineForTests(&RegisterNetworkClasses);
  MonoScript* script = NewObject<MonoScript>();
  script->Reset();
  script->SetName("NetworkEvents");
  script->Init("NetworkEvents", "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  mono->AddScript(script);
  script->AwakeFromLoad(kAwakeFromLoad);
  Korva::GameObject* listener = NewObject<Korva::GameObject>();
  listener->Reset();
  listener->SetName("NetworkEvents");
  AddComponent(*listener, Transform::kClassID);
  listener->Activate();
  std::string error;
  // Without the behaviour nothing would trace the network events, so the program reports the
  // reason and exits with 1.
  if (AddComponent(*listener, MonoBehaviour::kClassID, script, &error) == nullptr) {
    std::printf("no behaviour: %s\n", error.c_str());
    return 1;
  }
  MonoMethod* take = mono_class_get_method_from_name(
      mono->FindClass("Trace", "KorvaBehaviourFixtures"), "Take", 0);

  NetworkManager* manager = NewObject<NetworkManager>();
  // Installed before the loop because Make reaches the manager through GetNetworkManagerPtr.
  SetManagerInContext(kNetworkManagerSlot, manager);
  manager->SetBindAddress("127.0.0.1");
  manager->SetDebugLevel(-1);
  // The synchronised scene contains a rigidbody, so physics is in place before a "scene" command
  // can arrive.
  PhysicsManager* physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, physics);
  physics->AwakeFromLoad(kAwakeFromLoad);
  SyncedScene scene;
  RunNetworkPeerCommands(
      manager,
      [&] {
        MonoObject* traced = mono_runtime_invoke(take, nullptr, nullptr, nullptr);
        const std::string text = MonoStringToCpp(reinterpret_cast<MonoString*>(traced));
        if (!text.empty()) std::printf("script %s\n", text.c_str());
        // Output to a pipe is buffered in blocks; flushing lets a process reading this one see the
        // lines at once.
        std::fflush(stdout);
      },
      [&](const std::string& command, std::istringstream& words) {
        if (command == "scene") {
          scene.Make(mono);
          std::printf("scene\n");
        } else if (command == "move") {
          int k = 0;
          // A missing or non-numeric step leaves k at 0.
          words >> k;
          scene.Move(k);
          std::printf("moved %d\n", k);
        } else if (command == "state") {
          std::printf("state %s\n", scene.State().c_str());
        } else if (command == "call") {
          std::string name;
          int mode = 0, argument = 0;
          words >> name >> mode >> argument;
          std::printf("call %d\n", int(SendCall(manager, name, mode, argument)));
        } else if (command == "instantiate") {
          std::printf("instantiate %d\n", int(SendInstantiation(manager)));
        } else if (command == "copies") {
          std::printf("copies %d\n", CountCopies(manager));
        } else {
          // Tells the loop that the command is not one of those handled here.
          return false;
        }
        return true;
      });
  // Disconnects while the manager is still installed, then clears the slot before destroying it so
  // that the slot never points at a dead object.
  manager->Disconnect(0);
  SetManagerInContext(kNetworkManagerSlot, nullptr);
  DestroyObjectNow(manager);
  std::printf("bye\n");
  std::fflush(stdout);
  return 0;
}
