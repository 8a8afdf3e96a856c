// The view-id allocator of a network manager: on the server the owner of every batch of
// allocated ids, on a client the batches it received and the id ranges it may still hand out.
#pragma once

#include <cstdint>
#include <vector>

#include "network/NetworkViewID.h"

class NetworkViewIDAllocator {
 public:
  struct Range {
    int32_t first;
    int32_t count;
  };

  NetworkViewIDAllocator() { Configure(50, 100, 0, -1); }

  // Stores the four values and empties every list. A batch size below 1 is refused (error) and
  // the former size kept, since every owner look-up divides by it.
  void Configure(int32_t batchSize, int32_t minimumAvailable, int32_t serverPlayerID,
                 int32_t ownPlayerID);
  // Server: a new batch for the player; its index, or -1 (error, no batch) when its ids would
  // pass the largest id the wire can carry.
  int32_t AllocateBatch(int32_t playerID);
  // Client: records a received batch and its id range; false (error, nothing added) for a
  // batch whose ids the wire cannot carry.
  bool AddBatch(uint32_t batchIndex);
  int32_t FindOwner(const NetworkViewID& id) const;

  // Whether a batch of this index has ids the wire can carry, for the current batch size.
  bool BatchFits(uint64_t batchIndex) const;

  int32_t GetBatchSize() const { return m_BatchSize; }
  int32_t GetMinimumAvailable() const { return m_MinimumAvailable; }
  int32_t GetServerPlayerID() const { return m_ServerPlayerID; }
  int32_t GetOwnPlayerID() const { return m_OwnPlayerID; }
  int32_t GetPendingRequests() const { return m_PendingRequests; }
  void SetPendingRequests(int32_t n) { m_PendingRequests = n; }
  const std::vector<int32_t>& GetOwners() const { return m_Owners; }
  const std::vector<int32_t>& GetReceivedBatches() const { return m_ReceivedBatches; }
  const std::vector<Range>& GetAvailableRanges() const { return m_AvailableRanges; }
  // Batches the server gives a joining player: (minimum available - 1) / batch size + 1.
  int32_t BatchesForNewPlayer() const;

 private:
  std::vector<int32_t> m_Owners;
  std::vector<int32_t> m_ReceivedBatches;
  std::vector<Range> m_AvailableRanges;
  int32_t m_BatchSize = 50;
  int32_t m_MinimumAvailable = 100;
  int32_t m_PendingRequests = 0;
  int32_t m_OwnPlayerID = -1;
  int32_t m_ServerPlayerID = 0;
};
