/*
 * Lets engine code register a callback for a notification posted by a particular object. The
 * constructor fixes the set of messages and gives each an index into a vector of multimaps keyed
 * by instance id. Registering, removing and posting all turn the message name into that index
 * first, and do nothing for a name outside the set. A target and a poster meet through their
 * instance id, with 0 standing for no object.
 */
#include "baseclasses/NotificationManager.h"

IMPLEMENT_OBJECT_CLASS(NotificationManager, false)

NotificationManager::NotificationManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {
  std::map<std::string, MessageIdentifier> sorted = MessageIdentifier::GetSortedMessages(true);
  int index = 0;
  for (const auto& entry : sorted) m_Indices[entry.first] = index++;
  // One map per index, so an index found in m_Indices is in range for m_Notifications.
  m_Notifications.resize(sorted.size());
  for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages()) {
    auto found = m_Indices.find(message->messageName);
    // The option is tested as well as the name, so an ordinary message that shares the name keeps
    // its own id. Several definitions of one notification get the same id.
    if (found != m_Indices.end() && (message->options & MessageIdentifier::kUseNotificationManager))
      message->messageID = found->second;
  }
}

int NotificationManager::NotificationIndex(const MessageIdentifier& message) const {
  auto found = m_Indices.find(message.messageName);
  return found == m_Indices.end() ? -1 : found->second;
}

void NotificationManager::AddNotification(const MessageIdentifier& message,
                                          NotificationCallback callback, void* userData,
                                          Object* target) {
  int index = NotificationIndex(message);
  if (index < 0) return;
  SInt32 key = target != nullptr ? target->GetInstanceID() : 0;
  // Nothing is checked for duplicates: registering twice adds two entries, and a removal with
  // their user data erases both.
  m_Notifications[index].emplace(key, Entry{userData, callback});
}

bool NotificationManager::RemoveNotification(const MessageIdentifier& message, void* userData) {
  int index = NotificationIndex(message);
  if (index < 0) return false;
  bool erased = false;
  Registrations& registrations = m_Notifications[index];
  for (auto it = registrations.begin(); it != registrations.end();) {
    if (it->second.userData == userData) {
      // erase returns the next entry; advancing the erased iterator would be invalid.
      it = registrations.erase(it);
      erased = true;
    } else {
      ++it;
    }
  }
  return erased;
}

bool NotificationManager::RemoveNotification(const MessageIdentifier& message, void* userData,
                                             SInt32 targetID) {
  int index = NotificationIndex(message);
  if (index < 0) return false;
  Registrations& registrations = m_Notifications[index];
  bool erased = false;
  auto range = registrations.equal_range(targetID);
  for (auto it = range.first; it != range.second;) {
    if (it->second.userData == userData) {
      it = registrations.erase(it);
      erased = true;
    } else {
      ++it;
    }
  }
  return erased;
}

void NotificationManager::PostNotification(const MessageIdentifier& message, Object* poster) {
  int index = NotificationIndex(message);
  if (index < 0) return;
  SInt32 key = poster != nullptr ? poster->GetInstanceID() : 0;
  Registrations& registrations = m_Notifications[index];
  // Of several entries for the key, the one added first (lower_bound of a multimap).
  auto found = registrations.lower_bound(key);
  // lower_bound may land on a larger key: with entries for 5 and 9, a post by 7 finds 9. The key
  // must therefore be compared before the callback is called.
  if (found == registrations.end() || found->first != key) return;
  found->second.callback(poster, found->second.userData, found->second);
}

size_t NotificationManager::GetRegistrationCount(const MessageIdentifier& message) const {
  int index = NotificationIndex(message);
  return index < 0 ? 0 : m_Notifications[index].size();
}

NotificationManager* GetNotificationManager() {
  Object* manager = GetManagerFromContext(kNotificationManagerSlot);
  // The slot holds a plain Object, so its class is checked before the static_cast.
  if (manager == nullptr ||
      !Object::IsDerivedFromClassID(*manager, NotificationManager::GetClassIDStatic()))
    return nullptr;
  return static_cast<NotificationManager*>(manager);
}
