/*
 * Makes a throwaway certificate and a settings file in a folder, starts the Python server on them
 * and learns its three ports from what it prints. After that everything passes through the folder:
 * scenarios go in as a JSON file, while requests and cookies are read back from the server's
 * SQLite database. A constructor that stops early leaves the ports at 0, so callers check
 * IsRunning() before they use a host or URL.
 */
#include "ServicesServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/linux/AtomicFile.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQJSON.h"

extern char** environ;

namespace {

// Finds the program on PATH, waits for it to end and answers true only for a normal exit with
// status 0. args must hold at least the program's name, since argv[0] is what gets started.
bool RunQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The redirections happen in the child alone; the test's own output stays as it is.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Each early return leaves the ports at 0 and m_Pid at -1, which IsRunning() and the destructor
// read as "no server".
ServicesServer::ServicesServer(const std::string& folder) : m_Folder(folder) {
  mkdir(folder.c_str(), 0700);
  m_Certificate = folder + "/cert.pem";
  const std::string key = folder + "/key.pem";
  if (!RunQuietly({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                   "/CN=localhost", "-days", "1", "-keyout", key, "-out", m_Certificate}))
    return;
  {
    // The block closes the stream, so the settings are on disk before the server starts.
    std::ofstream settings(folder + "/settings.json");
    settings << "{\"app_id\":\"" << kAppId << "\",\"secret_key\":\"" << kSecretKey
             << "\",\"salt_1\":\"" << kSalt1 << "\",\"salt_2\":\"" << kSalt2 << "\",\"salt_3\":\""
             << kSalt3 << "\",\"salt_4\":\"" << kSalt4 << "\"}";
  }
  // The server prints its ports into this pipe, so the ports need not be fixed in advance.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string script = std::string(KORVA_SOURCE_DIR) + "/tests/support/services_server.py";
  const char* argv[] = {"python3",   script.c_str(), folder.c_str(), m_Certificate.c_str(),
                        key.c_str(), "300",          nullptr};
  const int spawned = posix_spawn(&m_Pid, "/usr/bin/python3", &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its write end: while that is open, a server that died before printing
  // would never give end of file, and the fscanf below would wait forever.
  close(pipeEnds[1]);
  if (spawned != 0) {
    // Back to -1, so that the destructor finds no child to stop.
    m_Pid = -1;
    close(pipeEnds[0]);
    return;
  }
  FILE* output = fdopen(pipeEnds[0], "r");
  // Blocks until the server has printed three numbers, so construction ends only once the ports
  // are known. Fewer than three count as a failed start, and all are cleared.
  if (output == nullptr ||
      fscanf(output, "%d %d %d", &m_ServicePort, &m_TelemetryPort, &m_PlainPort) != 3)
    m_ServicePort = m_TelemetryPort = m_PlainPort = 0;
  if (output != nullptr) fclose(output);
}

ServicesServer::~ServicesServer() {
  // kill() with 0 or a negative pid addresses whole groups of processes, so only a real child's
  // pid may get past here.
  if (m_Pid <= 0) return;
  kill(m_Pid, SIGTERM);
  int status = 0;
  // Reaps the child and makes sure it has gone before the owner removes its folder.
  waitpid(m_Pid, &status, 0);
}

// The hosts carry the port numbers, so this has a use only after a successful start.
void ServicesServer::Configure(IntegrationSettings& settings) const {
  settings.appId = kAppId;
  settings.secretKey = kSecretKey;
  settings.salt1 = kSalt1;
  settings.salt2 = kSalt2;
  settings.salt3 = kSalt3;
  settings.salt4 = kSalt4;
  settings.serviceHost = ServiceHost();
  settings.telemetryHost = TelemetryHost();
  settings.pageBaseUrl = "https://" + ServiceHost() + "/lite/";
  settings.deviceRegistrationBaseUrl = "https://" + ServiceHost() + "/lantrel/";
  settings.caFile = m_Certificate;
}

void ServicesServer::SetScenarios(const std::string& json) const {
  WriteFileAtomically(m_Folder + "/scenarios.json", json);
}

// Ignores case and gives the first match, or null. The pointer leads into this Request and lives
// no longer than it does.
const std::string* ServicesServer::Request::Header(const std::string& name) const {
  for (const auto& header : headers)
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return &header.second;
  return nullptr;
}

std::vector<ServicesServer::Request> ServicesServer::Requests() const {
  std::vector<Request> requests;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((m_Folder + "/services.sqlite").c_str(), &db, SQLITE_OPEN_READONLY,
                      nullptr) != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails, and it still has to be closed.
    sqlite3_close(db);
    return requests;
  }
  // The server writes to the same database from its own process; a locked table is waited for up
  // to 10 s.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(
          db,
          "SELECT listener, method, host, path, query, headers, body, in_flight FROM "
          "requests "
          "ORDER BY id",
          -1, &statement, nullptr) == SQLITE_OK) {
    // The text is fetched before its byte count, because fetching may convert the value and change
    // the count. An SQL NULL becomes an empty string.
    auto text = [&](int column) {
      const unsigned char* value = sqlite3_column_text(statement, column);
      return std::string(value != nullptr ? reinterpret_cast<const char*>(value) : "",
                         static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    };
    while (sqlite3_step(statement) == SQLITE_ROW) {
      Request request{text(0), text(1), text(2), text(3), text(4), {}, {}, 0};
      request.inFlight = sqlite3_column_int(statement, 7);
      // The headers are stored as a JSON array of [name, value] pairs. Entries of another size are
      // skipped, and unreadable JSON leaves the list empty.
      if (std::optional<PlatformValue> headers = ZQJSONRead(text(5)))
        for (const PlatformValue& pair : headers->GetItems())
          if (pair.GetItems().size() == 2)
            request.headers.emplace_back(pair.GetItems()[0].StringValue(),
                                         pair.GetItems()[1].StringValue());
      // Read as a blob with its length, so zero bytes in a body survive. SQLite gives null for an
      // empty blob, hence the "" in its place.
      const void* body = sqlite3_column_blob(statement, 6);
      request.body.assign(static_cast<const char*>(body != nullptr ? body : ""),
                          static_cast<size_t>(sqlite3_column_bytes(statement, 6)));
      requests.push_back(std::move(request));
    }
  }
  // The statement goes first: sqlite3_close refuses a connection that still has one open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return requests;
}

std::vector<std::string> ServicesServer::IssuedCookies() const {
  std::vector<std::string> cookies;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((m_Folder + "/services.sqlite").c_str(), &db, SQLITE_OPEN_READONLY,
                      nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM cookies ORDER BY id", -1, &statement, nullptr) ==
        SQLITE_OK)
      while (sqlite3_step(statement) == SQLITE_ROW)
        cookies.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return cookies;
}
