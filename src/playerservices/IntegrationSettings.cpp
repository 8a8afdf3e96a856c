/*
 * Reads settings from a text file of one key and one value per line. LoadFromFile fills a local
 * object and copies it over this one only after the last line, so a failure leaves the current
 * settings untouched. Callers that need no message may pass a null error.
 */
#include "playerservices/IntegrationSettings.h"

#include <fstream>
#include <sstream>

bool IntegrationSettings::LoadFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error != nullptr) *error = "cannot read " + path;
    return false;
  }
  // Starts from defaults, so a key missing from the file returns to its default and does not keep
  // its earlier value.
  IntegrationSettings loaded;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t hash = line.find('#');
    // Cuts at the first '#' anywhere, so a value cannot contain one.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string key, value, extra;
    if (!(fields >> key)) continue;
    fields >> value;
    // Fields split at whitespace, so a value with a space in it is refused.
    if (value.empty() || (fields >> extra)) {
      if (error != nullptr) *error = path + ":" + std::to_string(number) + ": expected 'key value'";
      return false;
    }
    // A repeated key is accepted and its last value wins.
    std::string* target = key == "app_id"                    ? &loaded.appId
                          : key == "theme"                   ? &loaded.theme
                          : key == "secret_key"              ? &loaded.secretKey
                          : key == "service_host"            ? &loaded.serviceHost
                          : key == "telemetry_host"          ? &loaded.telemetryHost
                          : key == "device_registration_url" ? &loaded.deviceRegistrationBaseUrl
                          : key == "page_base_url"           ? &loaded.pageBaseUrl
                                                             : nullptr;
    if (target == nullptr) {
      if (error != nullptr) *error = path + ":" + std::to_string(number) + ": unknown key " + key;
      return false;
    }
    *target = value;
  }
  *this = loaded;
  return true;
}

IntegrationSettings& GetIntegrationSettings() {
  static IntegrationSettings settings;
  return settings;
}
