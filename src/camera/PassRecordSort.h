// The order both render loops draw their pass records in, and the sort that produces it.
#pragma once

#include <vector>

#include "camera/RenderLoop.h"

// Sorts the pass records of a queue in the loops' order: ascending queue; for transparent
// queues farther first; first passes first; static batches (descending in the forward loop,
// ascending in the vertex-lit one); material index (unbatched only); shader (forward loop only)
// and material by instance ID; pass index; for opaque queues nearer first; object. True when
// one packed key per record decided the order, false when the records were compared.
template <class Record>
bool SortPassRecords(const RenderQueue& queue, bool opaque, std::vector<Record>& records);

// The same order by comparing the queue fields of two records at a time: the sort for records
// whose fields do not fit one packed key.
template <class Record>
void SortPassRecordsByComparison(const RenderQueue& queue, bool opaque,
                                 std::vector<Record>& records);
