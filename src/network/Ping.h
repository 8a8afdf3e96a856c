// The ICMP echo a script can time against an address, run on a thread of its own one ping at a
// time: the shared, reference-counted PingTime record and the thread's routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Mutex.h"

// One measurement, shared by the queue, the ping thread and a script; each field is read and
// written under the record's lock, and the holder that drops the last reference frees it.
class PingTime {
 public:
  explicit PingTime(const std::string& ip);  // one reference, held by the creator

  int GetTime();  // round trip in ms; -1 while pending or after a failure
  bool GetIsDone();
  std::string GetIP();
  void SetTime(int milliseconds);
  void SetIsDone(bool done);
  void Retain();
  void Release();  // frees the record when this was the last reference

 private:
  ~PingTime() = default;
  Mutex m_Mutex;
  int m_Time = -1;
  bool m_Done = false;
  std::string m_IP;
  int m_References = 1;
};

// The thread's routine: pings the record's address once (1 s receive time-out), stores the
// round trip and marks the record done on every path (time -1 on any failure), then releases
// the reference the thread was given. Returns null.
void* PingWorker(void* pingTime);

// The 64-byte echo request: type 8, code 0, the checksum, identifier 0, sequence 0, bytes 8 to
// 62 'X' and byte 63 zero.
void BuildEchoRequest(uint8_t request[64]);
// The Internet checksum: the ones' complement of the ones' complement sum of the 16-bit words
// in memory order.
uint16_t InternetChecksum(const uint8_t* data, size_t length);
// Whether a received datagram is the echo reply to our request (type 0, code 0); a raw socket's
// datagram starts with the IP header, which is skipped. Anything else, our own request seen on
// the loopback included, is not the answer.
bool IsEchoReply(const uint8_t* data, size_t length, bool hasIPHeader);
