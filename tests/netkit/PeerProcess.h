// A peer process started by a test (korva-netkit-peer unless another program is named):
// commands go to its standard input, its output lines are collected and waited for with a
// deadline. The process is ended when this object goes; Kill ends it at once.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class PeerProcess {
 public:
#ifdef KORVA_NETKIT_PEER
  PeerProcess() : PeerProcess(KORVA_NETKIT_PEER) {}
#endif
  explicit PeerProcess(const char* program, const char* argument = nullptr) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_Pid = fork();
    if (m_Pid == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(in[1]);
      close(out[0]);
      execl(program, program, argument, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_In = in[1];
    m_Out = out[0];
  }
  ~PeerProcess() {
    if (m_Pid <= 0) return;
    Send("quit");
    WaitFor("bye", 2000);
    close(m_In);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid) {
        close(m_Out);
        return;
      }
      usleep(10000);
    }
    kill(m_Pid, SIGKILL);
    waitpid(m_Pid, nullptr, 0);
    close(m_Out);
  }
  // Ends the process without a goodbye, as a crash would.
  void Kill() {
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGKILL);
    waitpid(m_Pid, nullptr, 0);
    close(m_In);
    close(m_Out);
    m_Pid = -1;
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  void Send(const std::string& line) {
    std::string text = line + "\n";
    if (write(m_In, text.data(), text.size()) < 0) return;
  }
  // The first line from `from` on that starts with `prefix`; empty when none came in time.
  std::string WaitFor(const std::string& prefix, int timeoutMs, size_t* index = nullptr,
                      size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      for (size_t i = from; i < m_Lines.size(); ++i) {
        if (m_Lines[i].rfind(prefix, 0) == 0) {
          if (index) *index = i;
          return m_Lines[i];
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return {};
      Pump(int(std::min<long>(left, 50)));
    }
  }
  // Sends a command and returns its answer line (the first new line starting with `answer`).
  std::string Ask(const std::string& command, const std::string& answer, int timeoutMs = 5000) {
    size_t from = m_Lines.size();
    Send(command);
    return WaitFor(answer, timeoutMs, nullptr, from);
  }
  // Reads what arrives within the time.
  void Pump(int ms) {
    pollfd p{m_Out, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buffer[8192];
    ssize_t n = read(m_Out, buffer, sizeof buffer);
    if (n <= 0) return;
    m_Pending.append(buffer, size_t(n));
    size_t end;
    while ((end = m_Pending.find('\n')) != std::string::npos) {
      m_Lines.push_back(m_Pending.substr(0, end));
      m_Pending.erase(0, end + 1);
    }
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : m_Lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  const std::vector<std::string>& Lines() const { return m_Lines; }
  std::string All() const {
    std::string all;
    for (const std::string& l : m_Lines) all += l + "\n";
    return all;
  }

 private:
  pid_t m_Pid = -1;
  int m_In = -1, m_Out = -1;
  std::string m_Pending;
  std::vector<std::string> m_Lines;
};
