/*
 * Runs a Python script as a child process with its standard output on a pipe, and takes the number
 * in the first line it prints as the server's port. Url() builds addresses from that port, and the
 * destructor ends the child and waits for it. A failure on the way leaves the port at 0.
 */
#include "HttpTestServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

HttpTestServer::HttpTestServer(const std::string& folder, const std::string& certificate,
                               const std::string& key)
    : m_Tls(!certificate.empty()) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string script = std::string(KORVA_SOURCE_DIR) + "/tests/web/www_server.py";
  // Without a certificate the fifth element is already the null that ends the list, so key is not
  // passed either.
  const char* argv[] = {
      "python3",   script.c_str(), folder.c_str(), "120", m_Tls ? certificate.c_str() : nullptr,
      key.c_str(), nullptr};
  const int spawned = posix_spawn(&m_Pid, "/usr/bin/python3", &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy open, fgets would never see the end of the pipe if the child exits without
  // printing.
  close(pipeEnds[1]);
  if (spawned != 0) {
    m_Pid = -1;
    close(pipeEnds[0]);
    return;
  }
  FILE* output = fdopen(pipeEnds[0], "r");
  char line[32] = {0};
  if (output != nullptr && fgets(line, sizeof line, output) != nullptr) m_Port = atoi(line);
  if (output != nullptr) fclose(output);
}

HttpTestServer::~HttpTestServer() {
  // kill() with 0 or -1 would signal a whole group of processes.
  if (m_Pid <= 0) return;
  kill(m_Pid, SIGTERM);
  int status = 0;
  waitpid(m_Pid, &status, 0);
}

std::string HttpTestServer::Url(const std::string& path, const std::string& host) const {
  return std::string(m_Tls ? "https://" : "http://") + host + ":" + std::to_string(m_Port) + path;
}
