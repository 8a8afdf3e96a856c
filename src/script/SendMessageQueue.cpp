#include "script/SendMessageQueue.h"

#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"
#include "graphics/Transform.h"
#include "script/ScriptObjectQueries.h"
#include "script/ScriptingUtilities.h"

namespace {

// Calls queued while a round is delivered join the next round of the same pass; a receiver that
// queues a call for itself every time would otherwise keep one frame from ever ending.
constexpr int kMaxRoundsPerPass = 16;

struct Entry {
  std::string objectName;
  std::string methodName;
  std::string message;
};

struct Queue {
  std::recursive_mutex mutex;
  std::vector<Entry> entries;
};

Queue& GetQueue() {
  static Queue* queue = new Queue;  // made before the first producer, never freed
  return *queue;
}

void Deliver(const Entry& entry) {
  Transform* transform = FindTransformByPath(entry.objectName.c_str());
  Korva::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
  if (gameObject == nullptr) {
    PrintConsole("SendMessage: object %s not found!\n", entry.objectName.c_str());
    return;
  }
  MonoString* argument = MonoStringNewFromCpp(entry.message);
  if (!SendMessageToScripts(*gameObject, entry.methodName.c_str(),
                            reinterpret_cast<MonoObject*>(argument))) {
    PrintConsole("SendMessage: object %s does not have receiver for function %s!\n",
                 entry.objectName.c_str(), entry.methodName.c_str());
  }
}

}  // namespace

void SendMessageFromNative(const char* objectName, const char* methodName, const char* message) {
  Entry entry{objectName != nullptr ? objectName : "", methodName != nullptr ? methodName : "",
              message != nullptr ? message : ""};
  Queue& queue = GetQueue();
  std::lock_guard<std::recursive_mutex> lock(queue.mutex);
  queue.entries.push_back(std::move(entry));
}

void DeliverQueuedSendMessages() {
  Queue& queue = GetQueue();
  // Each round takes the queued entries out under the lock and delivers its own copies without
  // it: producers never wait for a script, and an entry queued by a script cannot move the one
  // being delivered.
  std::vector<Entry> round;
  for (int i = 0; i < kMaxRoundsPerPass; ++i) {
    {
      std::lock_guard<std::recursive_mutex> lock(queue.mutex);
      if (queue.entries.empty()) return;
      round.swap(queue.entries);
    }
    for (const Entry& entry : round) Deliver(entry);
    round.clear();
  }
}

int GetQueuedSendMessageCount() {
  Queue& queue = GetQueue();
  std::lock_guard<std::recursive_mutex> lock(queue.mutex);
  return static_cast<int>(queue.entries.size());
}
