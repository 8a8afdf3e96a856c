/*
 * Turns a text of "key value" lines into settings and holds the one instance that the process
 * shares. Parsing fills a local object that starts from the defaults and is copied over this one
 * only after the last line has passed. A refused file therefore leaves the previous settings
 * untouched, while a key absent from an accepted file gets its default, not the value held before.
 */
#include "playerservices/IntegrationSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

bool IntegrationSettings::LoadFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error != nullptr) *error = "cannot read " + path;
    return false;
  }
  IntegrationSettings loaded;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t hash = line.find('#');
    // The cut comes before the split into fields, so a value cannot contain '#': "theme a#b" is
    // read as "a".
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string key, value, extra;
    // Blank and comment-only lines have no key; they are skipped but already counted, so error
    // messages give the file's real line number.
    if (!(fields >> key)) continue;
    fields >> value;
    // Exactly two fields separated by whitespace are accepted; a key alone or a third word refuses
    // the whole file.
    if (value.empty() || (fields >> extra)) {
      if (error != nullptr) *error = path + ":" + std::to_string(number) + ": expected 'key value'";
      return false;
    }
    // Null also for the two keys handled separately below, so the unknown-key check has to stay
    // after them.
    std::string* target = key == "app_id"                    ? &loaded.appId
                          : key == "theme"                   ? &loaded.theme
                          : key == "secret_key"              ? &loaded.secretKey
                          : key == "service_host"            ? &loaded.serviceHost
                          : key == "telemetry_host"          ? &loaded.telemetryHost
                          : key == "device_registration_url" ? &loaded.deviceRegistrationBaseUrl
                          : key == "page_base_url"           ? &loaded.pageBaseUrl
                          : key == "salt_1"                  ? &loaded.salt1
                          : key == "salt_2"                  ? &loaded.salt2
                          : key == "salt_3"                  ? &loaded.salt3
                          : key == "salt_4"                  ? &loaded.salt4
                          : key == "keychain_group_1"        ? &loaded.keychainGroup1
                          : key == "keychain_group_2"        ? &loaded.keychainGroup2
                          : key == "ca_file"                 ? &loaded.caFile
                          : key == "bundle_name"             ? &loaded.bundleName
                          : key == "bundle_version"          ? &loaded.bundleVersion
                                                             : nullptr;
    if (key == "affiliate_click_hosts") {
      loaded.affiliateClickHosts.clear();
      size_t start = 0;
      for (;;) {
        const size_t comma = value.find(',', start);
        // For "a,,b" the pieces are "a", "" (dropped) and "b"; at the last piece npos serves as
        // the length and takes the rest.
        const std::string host =
            value.substr(start, comma == std::string::npos ? comma : comma - start);
        if (!host.empty()) loaded.affiliateClickHosts.push_back(host);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      continue;
    }
    if (key == "max_response_bytes") {
      char* end = nullptr;
      const unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
      // "16M" stops at 'M' and is refused. The minus sign needs its own test because strtoull
      // accepts it and wraps the number round to a huge one.
      if (*end != '\0' || bytes == 0 || value[0] == '-') {
        if (error != nullptr)
          *error = path + ":" + std::to_string(number) + ": max_response_bytes needs a count";
        return false;
      }
      loaded.maxResponseBytes = static_cast<size_t>(bytes);
      continue;
    }
    if (target == nullptr) {
      if (error != nullptr) *error = path + ":" + std::to_string(number) + ": unknown key " + key;
      return false;
    }
    *target = value;
  }
  *this = loaded;
  return true;
}

// Never destroyed: the SDK may be released from a static destructor that runs after this
// object's would have (one of an object made before it), and must find it whole.
IntegrationSettings& GetIntegrationSettings() {
  static IntegrationSettings& settings = *new IntegrationSettings();
  return settings;
}
