// A parsed absolute URL (scheme, host, port, path, query), compared by its absolute text, and
// the legacy percent-escaping of texts put into URLs. Parsing and resolving relative references
// go through libcurl's URL parser.
#pragma once

#include <optional>
#include <string>
#include <vector>

class URL {
 public:
  // Nothing for text that is no absolute URL.
  static std::optional<URL> Parse(const std::string& text);
  // reference resolved against this URL (a redirect's Location); nothing when unusable.
  std::optional<URL> Resolve(const std::string& reference) const;

  const std::string& absoluteString() const { return m_Absolute; }
  const std::string& scheme() const { return m_Scheme; }  // lower case
  const std::string& host() const { return m_Host; }      // lower case, no port
  int port() const { return m_Port; }                     // the scheme's port when not given
  // "host" or "host:port" when the URL names a port.
  std::string hostAndPort() const;
  const std::string& path() const { return m_Path; }    // "/" at least
  const std::string& query() const { return m_Query; }  // without "?", "" when none
  std::vector<std::string> pathComponents() const;      // "/" first, as the platform has it
  bool isHttps() const { return m_Scheme == "https"; }

  bool operator==(const URL& other) const { return m_Absolute == other.m_Absolute; }
  bool operator!=(const URL& other) const { return !(*this == other); }

 private:
  std::string m_Absolute, m_Scheme, m_Host, m_Path, m_Query;
  int m_Port = 0;
  bool m_ExplicitPort = false;
};

// The host of a "host" or "host:port" setting, lower case.
std::string HostWithoutPort(const std::string& hostAndPort);

// Legacy URL escaping: letters, digits, "-._~" and the reserved characters
// "!*'();:@&=+$,/?#[]" stay; every other byte (blanks, "%", quotes, non-ASCII) becomes %XX.
std::string AddPercentEscapes(const std::string& text);
