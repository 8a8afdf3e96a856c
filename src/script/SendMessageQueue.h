// The queue through which native code on any thread reports to scripts: a call names a scene
// object (or a path below one), a script method and one text argument; the player loop
// delivers the queued calls once per frame on the main thread as script message calls.
#pragma once

// Queues one call; callable from any thread. Null texts count as empty.
void SendMessageFromNative(const char* objectName, const char* methodName, const char* message);
// Main thread, once per frame: delivers the queued calls in order. Calls queued by the
// delivered scripts themselves are delivered in the same pass, after the others, for a bounded
// number of rounds; the rest wait for the next frame.
void DeliverQueuedSendMessages();
// Calls waiting for delivery.
int GetQueuedSendMessageCount();
