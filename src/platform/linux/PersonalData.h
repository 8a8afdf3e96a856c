// Headless stand-ins of the device's personal-data services: the address book (person records
// with names, labelled e-mail addresses and phone numbers), the location service (enabled flag
// and the last location) and the message composer's text capability. Their answers are set by
// the process or a test; every query is counted in the call log, in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct AddressBookRecord {
  int recordId = -1;  // -1: the record has no id
  bool isPerson = true;
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  // (label, value); a label may be absent.
  std::vector<std::pair<std::optional<std::string>, std::string>> emails;
  std::vector<std::pair<std::optional<std::string>, std::string>> phones;
  std::optional<std::vector<uint8_t>> imageData;  // the person's picture (PNG or JPEG bytes)
};

struct GeoLocation {
  double latitude = 0.0;
  double longitude = 0.0;
};

class PersonalData {
 public:
  // Every record of the address book, in its order (persons and groups).
  std::vector<AddressBookRecord> addressBook;
  bool locationServicesEnabled = false;
  std::optional<GeoLocation> location;
  bool canSendText = false;

  const std::vector<AddressBookRecord>& CopyAllRecords() {
    callLog.push_back("addressBook.copyAll");
    return addressBook;
  }
  bool LocationServicesEnabled() {
    callLog.push_back("location.enabled");
    return locationServicesEnabled;
  }
  bool CanSendText() {
    callLog.push_back("messages.canSendText");
    return canSendText;
  }
  std::vector<std::string> callLog;

  void Reset() { *this = PersonalData(); }
};

PersonalData& GetPersonalData();
