// Posts each offer's install report once (a signed null post), remembered in the data store
// until the buffer is cleared.
#pragma once

#include <string>

#include "platform/linux/PlatformValue.h"

class ZQOffersBuffer {
 public:
  ZQOffersBuffer();
  void loadFromFile();
  void writeToFile();
  void postOffer(const std::string& offerId);
  // Answers whether the post was scheduled.
  bool doPostOffer(const std::string& offerId);
  void clearPostQueueForOfferId(const std::string& offerId);
  void clearBuffer();
  const PlatformValue& offersDict() const { return _offersDict; }

 private:
  PlatformValue _offersDict = PlatformValue::Dictionary();
};
