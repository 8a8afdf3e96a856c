/*
 * Keeps the process-wide list of engine messages and packs the argument of a send into one word.
 * An identifier made from a name appends itself to the list, while a copy stays outside it.
 * GetSortedMessages filters the list, merges equal names and returns copies in name order, which
 * is the order used for numbering. Ids are written into the identifiers through the list's
 * pointers, so numbering has to come after the globals have been constructed.
 */
#include "baseclasses/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

#include "core/Logging.h"

// The list is allocated on the first call and never deleted. Identifiers are globals, and the
// construction order of globals in different source files is not fixed, so whichever comes first
// must find a list. Their destructors run at exit and must still be able to reach it.
std::vector<MessageIdentifier*>& MessageIdentifier::GetRegisteredMessages() {
  static std::vector<MessageIdentifier*>* messages = new std::vector<MessageIdentifier*>();
  return *messages;
}

// Only the pointers to the two texts are kept, so both must outlive the identifier, as string
// literals do.
MessageIdentifier::MessageIdentifier(const char* name, int options_, int parameterKind,
                                     const char* scriptParameterName_)
    : messageName(name),
      scriptParameterName(scriptParameterName_),
      messageID(-1),
      parameterClassID(parameterKind),
      options(options_),
      m_InList(true) {
  GetRegisteredMessages().push_back(this);
}

// A copy takes the id its source has at that moment but stays out of the list. If it joined, the
// copies made by GetSortedMessages would grow the list while it is being walked, and numbering
// would write through pointers to short-lived objects.
MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : messageName(other.messageName),
      scriptParameterName(other.scriptParameterName),
      messageID(other.messageID),
      parameterClassID(other.parameterClassID),
      options(other.options),
      m_InList(false) {}

MessageIdentifier::~MessageIdentifier() {
  if (!m_InList) return;
  std::vector<MessageIdentifier*>& messages = GetRegisteredMessages();
  // Removing this way keeps the order of the others, which matters because the first definition of
  // a name is the one GetSortedMessages keeps.
  messages.erase(std::remove(messages.begin(), messages.end(), this), messages.end());
}

// Takes the low 32 bits of the word as the float's bit pattern. A plain cast would convert the
// number instead: the word 1065353216 (0x3F800000) must give 1.0f, not 1065353216.0f. The type
// field is not checked here, so the caller has to know that the argument is a float.
float MessageData::GetFloat() const {
  UInt32 bits = static_cast<UInt32>(data);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// The reverse of GetFloat: 1.0f is stored as 0x3F800000. On a 64-bit host the upper half of the
// word is zero.
MessageData MessageData::Float(float value) {
  UInt32 bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return Make(kMessageFloatParameter, bits);
}

namespace {
bool SameText(const char* a, const char* b) {
  // Null stands for no text: two nulls are equal, null and a text differ. strcmp is reached only
  // with two real strings.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}
}  // namespace

std::map<std::string, MessageIdentifier> MessageIdentifier::GetSortedMessages(bool notifications) {
  std::map<std::string, MessageIdentifier> sorted;
  for (const MessageIdentifier* message : GetRegisteredMessages()) {
    bool isNotification = (message->options & kUseNotificationManager) != 0;
    // Ordinary messages and notifications are numbered separately, so a call sees one of the two
    // groups and skips the other.
    if (isNotification != notifications) continue;
    auto found = sorted.find(message->messageName);
    if (found == sorted.end()) {
      // The first registered definition is the one returned. Later ones of the same name are only
      // compared with it, so after a logged conflict the first still stands.
      sorted.emplace(message->messageName, *message);
      continue;
    }
    const MessageIdentifier& first = found->second;
    // A kind of 56 against a kind of 0 is a conflict, and so is the same kind with a different
    // script parameter name.
    if (first.parameterClassID != message->parameterClassID ||
        !SameText(first.scriptParameterName, message->scriptParameterName)) {
      std::string text = std::string("There are conflicting definitions of the message: ") +
                         message->messageName +
                         ". The parameter of one message has to be the same across all "
                         "definitions of that message.";
      LogError(text);
    }
    // Checked apart from the parameter, so one pair of definitions can log two errors. Definitions
    // that differ in the notification bit never meet here, because the filter above puts them in
    // different results.
    if (first.options != message->options) {
      std::string text =
          std::string("There are conflicting options of the message: ") + message->messageName;
      LogError(text);
    }
  }
  return sorted;
}

// In registration order.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", MessageIdentifier::kSendToScripts, 56);
// The kind 56 is not one of the MessageParameterKind values, so it is a class id: the argument is
// a pointer to an object of that class.
MessageIdentifier kOnTriggerExit("OnTriggerExit", MessageIdentifier::kSendToScripts, 56);
MessageIdentifier kOnTriggerStay("OnTriggerStay", MessageIdentifier::kSendToScripts, 56);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", MessageIdentifier::kSendToScripts,
                                    kMessageCollisionParameter);
MessageIdentifier kOnCollisionExit("OnCollisionExit", MessageIdentifier::kSendToScripts,
                                   kMessageCollisionParameter);
MessageIdentifier kOnCollisionStay("OnCollisionStay", MessageIdentifier::kSendToScripts,
                                   kMessageCollisionParameter);
MessageIdentifier kOnJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts,
                                kMessageFloatParameter);
// Without the script option a general handler does not count for this message, so a class needs a
// native handler to receive it. The option is written out only because the parameter kind follows
// it.
MessageIdentifier kOnTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions,
                                      kMessageIntParameter);
MessageIdentifier kOnParticleCollision("OnParticleCollision", MessageIdentifier::kSendToScripts, 1);
// Both defaults apply here: no options and no parameter.
MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity");
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete");
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds");
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh");
MessageIdentifier kOnLayersChanged("OnLayersChanged");
// The one definition in this list with the notification option. It gets its id from the
// notification manager, whose numbers also start at 0, so that id can equal the id of an ordinary
// message.
MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent",
                                        MessageIdentifier::kUseNotificationManager);
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, 2);
MessageIdentifier kOnBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);
// The options combine to 1 | 4 = 5. The notification bit (2) is clear, so this is numbered with
// the ordinary messages.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject",
                                      MessageIdentifier::kSendToScripts |
                                          MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnPreCull("OnPreCull", MessageIdentifier::kSendToScripts |
                                              MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnPostRender("OnPostRender", MessageIdentifier::kSendToScripts |
                                                    MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnPreRender("OnPreRender", MessageIdentifier::kSendToScripts |
                                                  MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit",
                                           MessageIdentifier::kSendToScripts,
                                           kMessageControllerHitParameter);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider");
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", MessageIdentifier::kSendToScripts,
                                      kMessageIntParameter);
// The argument travels as a plain int; the last text names the parameter's script type. It takes
// part in the conflict check, so a second definition of this message must repeat it.
MessageIdentifier kOnServerInitialized("OnServerInitialized", MessageIdentifier::kSendToScripts,
                                       kMessageIntParameter, "NetworkPlayer");
MessageIdentifier kOnPlayerConnected("OnPlayerConnected", MessageIdentifier::kSendToScripts,
                                     kMessageIntParameter, "NetworkPlayer");
MessageIdentifier kOnConnectedToServer("OnConnectedToServer", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::kSendToScripts,
                                        kMessageIntParameter, "NetworkPlayer");
MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer",
                                            MessageIdentifier::kSendToScripts, kMessageIntParameter,
                                            "NetworkDisconnection");
MessageIdentifier kOnFailedToConnect("OnFailedToConnect", MessageIdentifier::kSendToScripts,
                                     kMessageIntParameter, "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer",
                                                   MessageIdentifier::kSendToScripts,
                                                   kMessageIntParameter, "NetworkConnectionError");
MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer",
                                                  MessageIdentifier::kSendToScripts,
                                                  kMessageIntParameter, "NetworkDisconnection");
MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", MessageIdentifier::kSendToScripts,
                                       kMessageIntParameter, "MasterServerEvent");
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts,
                                    kMessageIntParameter);
MessageIdentifier kOnApplicationPause("OnApplicationPause", MessageIdentifier::kSendToScripts,
                                      kMessageBoolParameter);
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts,
                                      kMessageBoolParameter);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", MessageIdentifier::kSendToScripts,
                                    kMessageIntParameter, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", MessageIdentifier::kSendToScripts,
                                    kMessageIntParameter);
