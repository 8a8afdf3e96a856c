/*
 * Hands out allocated view ids in batches of consecutive numbers and tells from an id which player
 * owns it. An id divided by the batch size gives its batch index, so the peer that allocates a
 * batch and the one that receives it need the same size.
 */
#include "network/NetworkViewIDAllocator.h"

#include <algorithm>
#include <string>

#include "core/Logging.h"

void NetworkViewIDAllocator::Configure(int32_t batchSize, int32_t minimumAvailable,
                                       int32_t serverPlayerID, int32_t ownPlayerID) {
  if (batchSize < 1) {
    LogError("View id batch size " + std::to_string(batchSize) + " refused; it stays " +
             std::to_string(m_BatchSize));
  } else {
    m_BatchSize = batchSize;
  }
  m_MinimumAvailable = minimumAvailable;
  m_ServerPlayerID = serverPlayerID;
  m_OwnPlayerID = ownPlayerID;
  m_Owners.clear();
  m_ReceivedBatches.clear();
  m_AvailableRanges.clear();
  m_PendingRequests = 0;
}

bool NetworkViewIDAllocator::BatchFits(uint64_t batchIndex) const {
  // Tests the batch's last id, in 64 bits so that a large 32-bit index cannot wrap. With size 50
  // the last index that fits is 10737417, ending at id 536870899.
  return (batchIndex + 1) * uint64_t(m_BatchSize) - 1 <= NetworkViewID::kMaxAllocatedID;
}

int32_t NetworkViewIDAllocator::AllocateBatch(int32_t playerID) {
  if (!BatchFits(m_Owners.size())) {
    LogError("No view id batch left for player " + std::to_string(playerID) +
             ": its ids would not fit the wire");
    return -1;
  }
  m_Owners.push_back(playerID);
  return int32_t(m_Owners.size() - 1);
}

bool NetworkViewIDAllocator::AddBatch(uint32_t batchIndex) {
  if (!BatchFits(batchIndex)) {
    LogError("View id batch " + std::to_string(batchIndex) +
             " refused: its ids would not fit the wire");
    return false;
  }
  m_ReceivedBatches.push_back(int32_t(batchIndex));
  m_AvailableRanges.push_back({int32_t(batchIndex) * m_BatchSize, m_BatchSize});
  return true;
}

int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& id) const {
  if (id.m_Type == NetworkViewID::kScene) return m_ServerPlayerID;
  uint32_t batch = id.m_ID / uint32_t(m_BatchSize);
  // Without received batches the owner table decides, and an id past its end gives -1. Once a
  // batch has been received, the table is ignored and an id is either this peer's or the server's.
  if (m_ReceivedBatches.empty()) return batch < m_Owners.size() ? m_Owners[batch] : -1;
  bool received = std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), int32_t(batch)) !=
                  m_ReceivedBatches.end();
  return received ? m_OwnPlayerID : m_ServerPlayerID;
}

int32_t NetworkViewIDAllocator::BatchesForNewPlayer() const {
  // Rounds up: a minimum of 100 with size 50 gives 99 / 50 + 1 = 2 batches, and 101 gives 3.
  return (m_MinimumAvailable - 1) / m_BatchSize + 1;
}
