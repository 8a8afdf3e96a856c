/*
 * Collects message callbacks per class, merges those of base classes into derived ones, and
 * dispatches messages through the result. Message ids must be assigned before callbacks are
 * registered, because the tables are indexed by id. Registrations wait in pending tables until
 * InitializeGameObjectMessageHandlers flattens the inheritance chains and passes them to the
 * handler, which builds a class-by-message bit matrix. Sending tests that matrix first, so a class
 * with a cleared bit costs no call.
 */
#include "baseclasses/MessageHandler.h"

#include <cstdio>

#include "baseclasses/Object.h"
#include "core/Logging.h"

// The table grows to the highest id registered, with gaps left null. Registering the same id again
// replaces the earlier handler, and a negative id is ignored.
void MessageForwarder::RegisterMessageCallback(int messageID, MessagePtr handler,
                                               int parameterKind) {
  if (messageID < 0) return;
  if (m_Handlers.size() <= static_cast<size_t>(messageID)) {
    m_Handlers.resize(messageID + 1, nullptr);
    m_ParameterKinds.resize(messageID + 1, 0);
  }
  m_Handlers[messageID] = handler;
  m_ParameterKinds[messageID] = parameterKind;
}

void MessageForwarder::RegisterAllMessagesCallback(MessagePtr handler,
                                                   CanHandleMessagePtr canHandle) {
  m_GeneralHandler = handler;
  m_CanHandle = canHandle;
}

// Fills empty slots only, so a class's own handler wins over its base's. The parameter kind
// travels with its handler, and the general handler with its query function, so neither pair is
// ever mixed between classes.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base) {
  if (m_Handlers.size() < base.m_Handlers.size()) {
    m_Handlers.resize(base.m_Handlers.size(), nullptr);
    m_ParameterKinds.resize(base.m_Handlers.size(), 0);
  }
  for (size_t i = 0; i < base.m_Handlers.size(); ++i) {
    if (m_Handlers[i] == nullptr && base.m_Handlers[i] != nullptr) {
      m_Handlers[i] = base.m_Handlers[i];
      m_ParameterKinds[i] = base.m_ParameterKinds[i];
    }
  }
  if (m_GeneralHandler == nullptr) {
    m_GeneralHandler = base.m_GeneralHandler;
    m_CanHandle = base.m_CanHandle;
  }
}

MessagePtr MessageForwarder::GetHandler(int messageID) const {
  return messageID >= 0 && static_cast<size_t>(messageID) < m_Handlers.size()
             ? m_Handlers[messageID]
             : nullptr;
}

int MessageForwarder::GetParameterKind(int messageID) const {
  return messageID >= 0 && static_cast<size_t>(messageID) < m_ParameterKinds.size()
             ? m_ParameterKinds[messageID]
             : 0;
}

// Answers for the class as a whole. A general handler counts only for messages flagged
// kSendToScripts; whether one particular receiver wants the message is left to CanHandleMessage.
bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const {
  if (GetHandler(message.messageID) != nullptr) return true;
  return m_GeneralHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts);
}

bool MessageForwarder::CanHandleMessage(Object* receiver, const MessageIdentifier& message) const {
  if (GetHandler(message.messageID) != nullptr) return true;
  if (m_GeneralHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts)) {
    MessageData empty;
    // Without a query function the answer is no, even though HasMessageCallback says yes for the
    // class.
    return m_CanHandle != nullptr && m_CanHandle(receiver, message.messageID, empty);
  }
  return false;
}

// The general handler is used here without looking at the message's options, so the caller must
// have checked the matrix beforehand, as SendMessageToObject does.
void MessageForwarder::HandleMessage(Object* receiver, int messageID, MessageData& data) const {
  MessagePtr handler = GetHandler(messageID);
  if (handler == nullptr) handler = m_GeneralHandler;
  if (handler != nullptr) handler(receiver, messageID, data);
}

void MessageHandler::InitializeMessageIdentifiers() {
  std::map<std::string, MessageIdentifier> sorted = MessageIdentifier::GetSortedMessages(false);
  m_Messages.clear();
  m_NameToID.clear();
  int id = 0;
  for (auto& [name, message] : sorted) {
    // Ids follow name order from 0 and equal the position in m_Messages, which is what lets an id
    // index that vector directly.
    message.messageID = id;
    m_Messages.push_back(message);
    m_NameToID[name] = id;
    ++id;
  }
  // The map holds copies, so the ids are written back to the registered identifiers, which senders
  // and registrations read. Identifiers sharing a name receive the same id.
  for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages()) {
    auto found = m_NameToID.find(message->messageName);
    if (found != m_NameToID.end()) message->messageID = found->second;
  }
}

int MessageHandler::MessageNameToID(const std::string& name) const {
  auto found = m_NameToID.find(name);
  return found == m_NameToID.end() ? -1 : found->second;
}

void MessageHandler::Initialize(const std::vector<MessageForwarder>& classTables) {
  m_Forwarders = classTables;
  m_ClassCount = static_cast<int>(m_Forwarders.size());
  int messageCount = GetMessageCount();
  m_SupportedMessages.Clear();
  m_SupportedMessages.Resize(static_cast<size_t>(m_ClassCount) * messageCount, false);
  for (int classID = 0; classID < m_ClassCount; ++classID) {
    const MessageForwarder& forwarder = m_Forwarders[classID];
    for (int messageID = 0; messageID < messageCount; ++messageID) {
      const MessageIdentifier& message = m_Messages[messageID];
      if (!forwarder.HasMessageCallback(message)) continue;
      int registeredKind = forwarder.GetParameterKind(messageID);
      // Kind 0 means the callback declared none and is accepted. On a mismatch the bit stays
      // clear, so the handler is not called with data of the wrong type. General handlers are not
      // checked.
      if (forwarder.GetHandler(messageID) != nullptr && registeredKind != 0 &&
          registeredKind != message.parameterClassID) {
        char text[512];
        snprintf(text, sizeof(text),
                 "The message: %s in the class with classID: %d uses a parameter type that is "
                 "different from the message's parameter type: %d != %d.",
                 message.messageName, classID, registeredKind, message.parameterClassID);
        LogError(text);
        continue;
      }
      // Bits are grouped by message: with 3 classes, class 1 and message 2 use bit 1 + 2 * 3 = 7.
      m_SupportedMessages.Set(static_cast<size_t>(classID) +
                              static_cast<size_t>(messageID) * m_ClassCount);
    }
  }
  // This copy keeps what was registered, so that a message disabled later can be enabled again.
  m_RegisteredMessages = m_SupportedMessages;
}

void MessageHandler::SetMessageEnabled(int classID, int messageID, bool enabled) {
  // The unsigned cast also rejects negative class ids, as -1 becomes a huge value.
  if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) || messageID < 0 ||
      messageID >= GetMessageCount())
    return;
  const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(messageID) * m_ClassCount;
  // Enabling can only restore a registered bit; it cannot give a class a message it has no
  // callback for.
  m_SupportedMessages.Set(bit, enabled && m_RegisteredMessages.Test(bit));
}

bool MessageHandler::CanHandleMessage(Object* receiver, int classID, int messageID) const {
  if (!HasMessageCallback(classID, messageID)) return false;
  return m_Forwarders[classID].CanHandleMessage(receiver, m_Messages[messageID]);
}

MessageHandler* g_MessageHandler = nullptr;

// The first call creates the handler and later calls return the same one.
MessageHandler& CreateMessageHandler() {
  if (g_MessageHandler == nullptr) g_MessageHandler = new MessageHandler();
  return *g_MessageHandler;
}

namespace {

std::vector<MessageForwarder>& PendingTables() {
  // Allocated on first use and never deleted, so registration does not depend on the order of
  // static construction or destruction.
  static std::vector<MessageForwarder>* tables = new std::vector<MessageForwarder>();
  return *tables;
}

// One table per class id up to the highest class derived from Component.
void GrowPendingTables(int classID) {
  std::vector<MessageForwarder>& tables = PendingTables();
  static int highestComponentClass = -1;
  if (highestComponentClass < 0) {
    std::vector<int> components;
    Object::FindAllDerivedClasses(2, &components, false);
    // Taking the last entry as the highest relies on the list being in ascending id order. The
    // result is looked up once; a larger class id registered later still fits through the max
    // below.
    highestComponentClass = components.empty() ? 0 : components.back();
  }
  size_t size = static_cast<size_t>(std::max(highestComponentClass, classID)) + 1;
  if (tables.size() < size) tables.resize(size);
}

}  // namespace

void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessagePtr handler,
                             int parameterKind) {
  if (classID < 0) return;
  GrowPendingTables(classID);
  PendingTables()[classID].RegisterMessageCallback(message.messageID, handler, parameterKind);
}

void RegisterAllMessagesCallback(int classID, MessagePtr handler, CanHandleMessagePtr canHandle) {
  if (classID < 0) return;
  GrowPendingTables(classID);
  PendingTables()[classID].RegisterAllMessagesCallback(handler, canHandle);
}

// Run this once callbacks are registered. It empties the pending tables, so a later registration
// has no effect until another call, which would then replace the handler's tables with only the
// newer registrations.
void InitializeGameObjectMessageHandlers() {
  std::vector<MessageForwarder>& pending = PendingTables();
  std::vector<int> concrete;
  Object::FindAllDerivedClasses(0, &concrete, true);
  size_t count = concrete.empty() ? 0 : static_cast<size_t>(concrete.back()) + 1;
  if (pending.size() < count) pending.resize(count);
  std::vector<MessageForwarder> tables(count);
  for (size_t i = 0; i < count; ++i) {
    // Class ids have gaps; an unused id keeps an empty table.
    if (Object::GetClassInfo(static_cast<int>(i)) == nullptr) continue;
    tables[i] = pending[i];
    // Walks from the nearest base outwards, and since merging fills only empty slots, the nearest
    // override wins. Bases are read from the pending tables, which hold just their own
    // registrations, so the order in which classes are merged does not matter.
    for (const Object::ClassInfo* base = Object::GetClassInfo(static_cast<int>(i))->base;
         base != nullptr; base = base->base) {
      if (base->classID == 0) break;  // Object has no table to merge
      if (static_cast<size_t>(base->classID) < pending.size())
        tables[i].AddBaseMessages(pending[base->classID]);
    }
  }
  GetMessageHandler().Initialize(tables);
  pending.clear();
}

// Uses the object's runtime class. A message the class does not support, or has had disabled, is
// dropped silently, and data is left as the caller set it.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data) {
  const MessageHandler& handler = GetMessageHandler();
  int classID = object.GetClassIDVirtual();
  if (message.messageID >= 0 && handler.HasMessageCallback(classID, message.messageID))
    handler.HandleMessage(&object, classID, message.messageID, data);
}
