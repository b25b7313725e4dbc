#pragma once
// The leaderboard server as a test meets it: the real binary on 127.0.0.1 at a
// free port, over a SQLite file or a throwaway PostgreSQL cluster of its own.
#include <httplib.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/services/score_signing.hpp"
#include "test_support.hpp"

namespace cascade::testsupport {

inline int RunCommand(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Debian's pg_ctl, run as an unprivileged user when we are root (PostgreSQL
// refuses root); the cluster listens on a socket in its folder only, no port.
class PgCluster {
 public:
  PgCluster() {
    for (auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec_))
      if (std::filesystem::exists(e.path() / "bin/pg_ctl")) bin_ = (e.path() / "bin").string();
    if (bin_.empty() || dir_.path().empty()) return;
    data_ = dir_ / "data";
    if (geteuid() == 0) {
      user_ = "nobody";
      passwd* pw = getpwnam(user_.c_str());
      if (!pw || chown(dir_.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
    } else if (passwd* pw = getpwuid(geteuid())) {
      user_ = pw->pw_name;
    }
    if (Pg({bin_ + "/initdb", "-D", data_, "-U", user_, "--auth=trust", "-E", "UTF8"}) != 0) return;
    std::string opts = "-k " + dir_.path() + " -c listen_addresses='' -c fsync=off";
    if (Pg({bin_ + "/pg_ctl", "-D", data_, "-o", opts, "-l", dir_ / "log", "-w", "-t", "30", "start"}) != 0) return;
    started_ = true;
  }
  ~PgCluster() {
    if (started_) Pg({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"});
  }
  bool started() const { return started_; }
  std::string url() const { return "postgresql:///postgres?host=" + dir_.path() + "&user=" + user_; }

 private:
  int Pg(std::vector<std::string> args) {
    if (geteuid() == 0) args.insert(args.begin(), {"runuser", "-u", user_, "--"});
    args.insert(args.begin(), {"sh", "-c", "exec \"$@\" >/dev/null 2>&1", "pg"});
    return RunCommand(args);
  }
  std::error_code ec_;
  TempDir dir_{"cascade-pg"};
  std::string bin_, data_, user_;
  bool started_ = false;
};

class ServerProcess {
 public:
  ServerProcess(const std::string& db, std::vector<std::string> extra = {}) {
    std::string portFile = dir_ / "port";
    // A loaded test machine under the sanitizers plays a long game back far
    // slower than a server would: the deadline is not what these tests test.
    std::vector<std::string> args = {CASCADE_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", db,
                                     "--port-file", portFile, "--verify-seconds", "300"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      freopen("/dev/null", "w", stdout);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 300 && port_ == 0; ++i) {
      if (auto text = eng::files::ReadAll(portFile)) port_ = std::atoi(text->c_str());
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  TempDir dir_{"cascade-server"};
  pid_t pid_ = -1;
  int port_ = 0;
};

// A player: an install's key, signing what it sends.
struct Player {
  eng::signing::KeyPair key = *eng::signing::MakeKeyPair();
  std::string name = "Tester";
  std::string Body(const std::string& replay) const {
    return nlohmann::json{{"key", key.publicKey},
                          {"name", name},
                          {"replay", replay},
                          {"signature", eng::signing::Sign(eng::signing::ScoreMessage(name, replay), key.secretKey)}}
        .dump();
  }
};

struct Reply {
  int status = 0;
  nlohmann::json body;
};

inline Reply Call(int port, const std::string& method, const std::string& path, const std::string& body = "") {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(60);
  auto r = method == "POST" ? c.Post(path.c_str(), body, "application/json") : c.Get(path.c_str());
  if (!r) return {};
  return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
}

}  // namespace cascade::testsupport
