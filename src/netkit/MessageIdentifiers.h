// The kit's message ids: the first byte of every packet the peer delivers. Ids below 127 are
// the kit's own; the engine's start at 127.
#pragma once

#include <cstdint>

namespace NetKit {

enum MessageID : uint8_t {
  kIdRemoteProcedureCall = 11,
  kIdConnectionRequestAccepted = 14,
  kIdConnectionAttemptFailed = 15,
  kIdAlreadyConnected = 16,
  kIdNewIncomingConnection = 17,
  kIdNoFreeIncomingConnections = 18,
  kIdDisconnectionNotification = 19,
  kIdConnectionLost = 20,
  kIdPublicKeyMismatch = 21,
  kIdConnectionBanned = 22,
  kIdInvalidPassword = 23,
  kIdModifiedPacket = 26,
  kIdTimestamp = 27,
  kIdPong = 28,
  // NAT punch-through (the punch-through client and the facilitator).
  kIdNatPunchthroughRequest = 68,
  kIdNatTargetNotConnected = 69,
  kIdNatConnectAt = 70,
  kIdNatTargetConnectionLost = 71,
  kIdNatPunchthroughFailed = 73,
  kIdNatPunchthroughSucceeded = 74,
  kIdUserPacketEnum = 127,
};

// Priorities are accepted for the callers' sake; ENet sends in order of sending, so all of them
// behave the same.
enum PacketPriority : int {
  kSystemPriority = 0,
  kHighPriority = 1,
  kMediumPriority = 2,
  kLowPriority = 3
};

enum PacketReliability : int {
  kUnreliable = 0,           // may arrive out of order or twice-dropped
  kUnreliableSequenced = 1,  // may be lost; never delivered after a newer one
  kReliable = 2,             // delivered once; ordered too, as ENet's reliable packets are
  kReliableOrdered = 3,
  kReliableSequenced = 4,
};

enum ConnectionState : int {
  kIsConnecting = 1,  // the attempt runs, or the accepting side waits for the password
  kIsConnected = 2,
  kIsDisconnecting = 3,
  kIsNotConnected = 6,
};

}  // namespace NetKit
