// The engine messages sent to the components of a scene object ("OnTransformChanged", ...),
// each one global MessageIdentifier numbered at start-up, and MessageData, the argument of a
// send.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"

class Object;

// Parameter kinds besides a class id (an object of that class).
enum MessageParameterKind {
  kMessageNoParameter = 0,
  kMessageIntParameter = 100000,
  kMessageBoolParameter = 100001,
  kMessageFloatParameter = 100002,
  kMessageControllerHitParameter = 100003,  // already a script object
  kMessageCollisionParameter = 100004,
};

// The argument of a send: its kind and one value. The value is a machine word so that it can
// hold an object pointer on a 64-bit host.
struct MessageData {
  int type = kMessageNoParameter;
  uintptr_t data = 0;

  MessageData() = default;
  static MessageData Int(int value) {
    return Make(kMessageIntParameter, static_cast<uintptr_t>(static_cast<UInt32>(value)));
  }
  static MessageData Bool(bool value) { return Make(kMessageBoolParameter, value ? 1 : 0); }
  static MessageData Float(float value);
  // An object pointer of the given class id (or another pointer kind such as a collision).
  static MessageData Pointer(const void* value, int kind) {
    return Make(kind, reinterpret_cast<uintptr_t>(value));
  }

  int GetInt() const { return static_cast<int>(static_cast<UInt32>(data)); }
  bool GetBool() const { return data != 0; }
  float GetFloat() const;
  template <class T>
  T* GetPointer() const {
    return reinterpret_cast<T*>(data);
  }

 private:
  static MessageData Make(int type, uintptr_t data) {
    MessageData m;
    m.type = type;
    m.data = data;
    return m;
  }
};

class MessageIdentifier {
 public:
  enum Options {
    kNoOptions = 0,
    kSendToScripts = 1,           // also delivered to scripts through the general handler
    kUseNotificationManager = 2,  // a notification, numbered by the notification manager
    kDontSendToDisabled = 4,      // not delivered to the script of a disabled behaviour
  };

  // Appends itself to the global list; the id stays -1 until the messages are numbered.
  MessageIdentifier(const char* name, int options = kNoOptions,
                    int parameterKind = kMessageNoParameter,
                    const char* scriptParameterName = nullptr);
  ~MessageIdentifier();  // leaves the global list
  MessageIdentifier(const MessageIdentifier& other);
  MessageIdentifier& operator=(const MessageIdentifier& other) = default;

  const char* messageName;
  const char* scriptParameterName;
  int messageID;
  int parameterClassID;
  int options;

  static std::vector<MessageIdentifier*>& GetRegisteredMessages();
  // The identifiers whose option bit 1 equals notifications, by name in byte-wise order; a name
  // met twice is checked for conflicting definitions and kept once.
  static std::map<std::string, MessageIdentifier> GetSortedMessages(bool notifications);

 private:
  bool m_InList = false;
};

// The 40 messages.
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnTransformChanged;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnDidModifyMeshValidity;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnDestroyedComponent;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kShiftLightmapIndex;
extern MessageIdentifier kOnServerInitialized;
extern MessageIdentifier kOnPlayerConnected;
extern MessageIdentifier kOnConnectedToServer;
extern MessageIdentifier kOnPlayerDisconnected;
extern MessageIdentifier kOnDisconnectedFromServer;
extern MessageIdentifier kOnFailedToConnect;
extern MessageIdentifier kOnFailedToConnectToMasterServer;
extern MessageIdentifier kOnDisconnectedFromMasterServer;
extern MessageIdentifier kOnMasterServerEvent;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kSetLightmapIndex;
