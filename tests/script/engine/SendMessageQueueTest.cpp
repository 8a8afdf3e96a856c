// The send-message queue: calls queued from any thread, delivered once per frame by name and
// path to the scripts of a scene object.
#include <thread>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "graphics/Transform.h"
#include "script/SendMessageQueue.h"

namespace {

class SendMessageQueueTest : public ScriptEngineTest {
 protected:
  Korva::GameObject* Make(const char* name, Korva::GameObject* parent = nullptr) {
    Korva::GameObject* gameObject = nullptr;
    AddScript("QueueReceiver", &gameObject);
    gameObject->SetName(name);
    if (parent != nullptr) {
      static_cast<Transform*>(gameObject->QueryComponentExact(Transform::kClassID))
          ->SetParent(static_cast<Transform*>(parent->QueryComponentExact(Transform::kClassID)));
    }
    Trace();
    return gameObject;
  }
};

TEST_F(SendMessageQueueTest, DeliversInQueuedOrderFromAnyThreadByNameAndPath) {
  Korva::GameObject* root = Make("root");
  Make("child", root);
  std::thread producer([] {
    SendMessageFromNative("root", "Say", "first");
    SendMessageFromNative("root", "Say", "second");
    SendMessageFromNative("root/child", "Say", nullptr);
  });
  producer.join();
  EXPECT_EQ(GetQueuedSendMessageCount(), 3);
  EXPECT_EQ(Trace(), "");  // nothing before the delivery
  DeliverQueuedSendMessages();
  EXPECT_EQ(Trace(), "Say[first] root Say[second] root Say[] child");
  EXPECT_EQ(GetQueuedSendMessageCount(), 0);
}

TEST_F(SendMessageQueueTest, ReportsMissingObjectsAndReceivers) {
  Korva::GameObject* sleeping = Make("sleeping");
  sleeping->Deactivate();
  Make("awake");
  LogCapture capture;
  SendMessageFromNative("nobody", "Say", "x");
  SendMessageFromNative("sleeping", "Say", "x");
  SendMessageFromNative("awake", "Missing", "x");
  DeliverQueuedSendMessages();
  EXPECT_EQ(Trace(), "");
  EXPECT_TRUE(capture.Console().find("SendMessage: object nobody not found!\n") !=
              std::string::npos);
  EXPECT_TRUE(capture.Console().find("SendMessage: object sleeping not found!\n") !=
              std::string::npos);
  EXPECT_TRUE(capture.Console().find(
                  "SendMessage: object awake does not have receiver for function Missing!\n") !=
              std::string::npos);
}

TEST_F(SendMessageQueueTest, CallsQueuedByReceiversFollowInTheSamePassWithoutEndlessRounds) {
  Korva::GameObject* echo = Make("echo");
  SendMessageFromNative("echo", "Chain", "");
  DeliverQueuedSendMessages();
  EXPECT_EQ(Trace(), "Chain Say[after] echo");

  // A receiver that queues itself again every time: the pass ends, the rest waits.
  SendMessageFromNative("echo", "Again", "");
  DeliverQueuedSendMessages();
  const std::string trace = Trace();
  EXPECT_GT(trace.size(), 0u);
  EXPECT_EQ(GetQueuedSendMessageCount(), 1);
  DeliverQueuedSendMessages();
  EXPECT_EQ(Trace(), trace);  // the same bounded number of rounds next frame
  Destroy(echo);
  DeliverQueuedSendMessages();  // the last one finds no object any more
  EXPECT_EQ(GetQueuedSendMessageCount(), 0);
}

}  // namespace
