// A UDP relay on 127.0.0.1 that stands between a client and a server port and spoils the
// traffic on purpose, from a seed: it drops, duplicates, delays and so reorders datagrams, and
// can cut the link altogether. Runs on its own thread until destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class LossyUdpRelay {
 public:
  struct Options {
    uint32_t seed = 1;
    double loss = 0.0;       // chance a datagram is dropped
    double duplicate = 0.0;  // chance a delivered datagram is delivered twice
    int minDelayMs = 0;      // each delivery waits a uniform time in [min, max]
    int maxDelayMs = 0;
  };
  struct Stats {
    uint64_t received = 0, dropped = 0, duplicated = 0, delivered = 0, reordered = 0;
  };

  // Forwards what reaches Port() to 127.0.0.1:targetPort and the answers back.
  LossyUdpRelay(uint16_t targetPort, const Options& options);
  ~LossyUdpRelay();
  LossyUdpRelay(const LossyUdpRelay&) = delete;
  LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

  uint16_t Port() const { return m_Port; }
  // While cut, every datagram in either direction is dropped.
  void Cut(bool cut) { m_Cut = cut; }
  Stats GetStats() const;

 private:
  void Run();

  Options m_Options;
  uint16_t m_TargetPort;
  uint16_t m_Port = 0;
  int m_Front = -1;
  std::atomic<bool> m_Cut{false};
  std::atomic<bool> m_Stop{false};
  mutable std::mutex m_Mutex;
  Stats m_Stats;
  std::thread m_Thread;
};
