// A UI description: a server-data object of type 2 ("uidesc") whose data dictionary describes
// one page of the SDK's interface. Its initialisers set URL, priority, type and view type without
// the base initialiser, so the time stamp stays unset until a parsed envelope gives one. The
// page accessors and prefetching come with the page cache.
#pragma once

#include <optional>

#include "playerservices/ZQAbstractServerData.h"

class ZQUIDescription : public ZQAbstractServerData {
 public:
  // initWithURL:andPriority:andSubPriority:fromUIView: (view type 1: full-screen or tablet
  // pages; 2: pull-tab or embedded pages).
  ZQUIDescription(std::optional<URL> url, uint32_t priority, uint32_t subPriority,
                  int viewType = 1);
};
