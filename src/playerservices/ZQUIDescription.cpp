/*
 * Builds a type 2 server-data object; priorities add up, so 5 and 2 fetch at 7.
 */
#include "playerservices/ZQUIDescription.h"

ZQUIDescription::ZQUIDescription(std::optional<URL> url, uint32_t priority, uint32_t subPriority,
                                 int viewType)
    : ZQAbstractServerData(NoInit{}) {
  _url = std::move(url);
  _fetchPriority = priority + subPriority;
  _dataType = 2;
  _uiViewType = viewType;
}
