// The message handler: per class a table of native handlers (plus one general handler for
// script behaviours), merged up the base chain and turned into a class x message bit matrix,
// so that sending a message costs one bit test per component.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "baseclasses/DynamicBitSet.h"
#include "baseclasses/MessageIdentifier.h"

class Object;

typedef void (*MessagePtr)(Object* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessagePtr)(Object* receiver, int messageID, MessageData& data);

// The handlers of one class.
class MessageForwarder {
 public:
  void RegisterMessageCallback(int messageID, MessagePtr handler, int parameterKind);
  void RegisterAllMessagesCallback(MessagePtr handler, CanHandleMessagePtr canHandle);
  // Empty slots (and a missing general handler) take the base's.
  void AddBaseMessages(const MessageForwarder& base);

  // A native handler, or a general handler for a message with the script option.
  bool HasMessageCallback(const MessageIdentifier& message) const;
  bool CanHandleMessage(Object* receiver, const MessageIdentifier& message) const;
  void HandleMessage(Object* receiver, int messageID, MessageData& data) const;

  MessagePtr GetHandler(int messageID) const;
  int GetParameterKind(int messageID) const;
  MessagePtr GetGeneralHandler() const { return m_GeneralHandler; }

 private:
  std::vector<MessagePtr> m_Handlers;
  std::vector<int> m_ParameterKinds;
  MessagePtr m_GeneralHandler = nullptr;
  CanHandleMessagePtr m_CanHandle = nullptr;
};

class MessageHandler {
 public:
  // Numbers the messages without the notification option in byte-wise name order (0 ... M-1)
  // and writes each id into the global identifiers.
  void InitializeMessageIdentifiers();
  // Builds the dispatch matrix from the merged class tables (one per class id).
  void Initialize(const std::vector<MessageForwarder>& classTables);

  bool HasMessageCallback(int classID, int messageID) const {
    return static_cast<unsigned>(classID) < static_cast<unsigned>(m_ClassCount) &&
           m_SupportedMessages.Test(static_cast<size_t>(classID) +
                                    static_cast<size_t>(messageID) * m_ClassCount);
  }
  bool CanHandleMessage(Object* receiver, int classID, int messageID) const;
  // Switches a class's handling of a message off, or back on when the class has a handler
  // (physics turns "OnTransformChanged" off for its components while it writes poses).
  void SetMessageEnabled(int classID, int messageID, bool enabled);
  void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const {
    m_Forwarders[classID].HandleMessage(receiver, messageID, data);
  }

  int GetClassCount() const { return m_ClassCount; }
  int GetMessageCount() const { return static_cast<int>(m_Messages.size()); }
  const char* GetMessageName(int messageID) const { return m_Messages[messageID].messageName; }
  int GetMessageParameterKind(int messageID) const {
    return m_Messages[messageID].parameterClassID;
  }
  const MessageIdentifier& GetMessageRecord(int messageID) const { return m_Messages[messageID]; }
  int MessageNameToID(const std::string& name) const;  // -1 when unknown

 private:
  std::vector<MessageIdentifier> m_Messages;
  std::map<std::string, int> m_NameToID;
  std::vector<MessageForwarder> m_Forwarders;
  DynamicBitSet m_SupportedMessages;
  DynamicBitSet m_RegisteredMessages;  // m_SupportedMessages as built, before any switching
  int m_ClassCount = 0;
};

// The process-wide handler, made on first use.
MessageHandler& CreateMessageHandler();
extern MessageHandler* g_MessageHandler;
inline MessageHandler& GetMessageHandler() {
  return g_MessageHandler != nullptr ? *g_MessageHandler : CreateMessageHandler();
}

// Pending class tables, filled by class initialize functions before the tables are built.
void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessagePtr handler,
                             int parameterKind = kMessageNoParameter);
void RegisterAllMessagesCallback(int classID, MessagePtr handler, CanHandleMessagePtr canHandle);
// Merges the pending tables up the base chains, builds the global handler, empties the pending
// tables.
void InitializeGameObjectMessageHandlers();

// Sends to one object of any class: handled when its own class has the message's bit.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);
