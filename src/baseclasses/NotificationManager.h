// The notification manager: engine code registers to be told when a particular object posts a
// notification message ("OnDestroyedComponent", posted by every component as it is destroyed).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/MessageIdentifier.h"

class NotificationManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(NotificationManager, GlobalGameManager, 52)
 public:
  struct Entry;
  typedef void (*NotificationCallback)(Object* poster, void* userData, Entry& entry);
  struct Entry {
    void* userData;
    NotificationCallback callback;
  };

  // Numbers the notification messages by name and makes one empty map per message.
  NotificationManager(MemoryLabel label, ObjectCreationMode mode);

  // Registers under the target's instance id (0 without a target).
  void AddNotification(const MessageIdentifier& message, NotificationCallback callback,
                       void* userData, Object* target);
  // Erases every registration of the message with this user data; true when any was erased.
  bool RemoveNotification(const MessageIdentifier& message, void* userData);
  // The same for the registrations of one target (by instance id, 0 for none) only, without
  // walking the others.
  bool RemoveNotification(const MessageIdentifier& message, void* userData, SInt32 targetID);
  // Calls the first registration for the poster's instance id (0 for null), if any.
  void PostNotification(const MessageIdentifier& message, Object* poster);

  size_t GetRegistrationCount(const MessageIdentifier& message) const;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  // Keys of equal value keep the order in which they were added.
  typedef std::multimap<SInt32, Entry> Registrations;
  int NotificationIndex(const MessageIdentifier& message) const;
  std::vector<Registrations> m_Notifications;
  std::map<std::string, int> m_Indices;
};

NotificationManager* GetNotificationManager();  // manager slot 12; null when absent
