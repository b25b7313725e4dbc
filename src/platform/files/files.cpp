#include "platform/files/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/target.hpp"

namespace fs = std::filesystem;

namespace eng::files {

namespace {

std::function<void()>& PersistHook() {
  static std::function<void()> hook;
  return hook;
}

std::string& DataOverride() {
  static std::string dir;
  return dir;
}

// The last folder we warned about, so a folder that cannot be made warns once, not per call.
std::string& DataWarned() {
  static std::string dir;
  return dir;
}

std::string ResolveDataFolder() {
  if (!DataOverride().empty()) return DataOverride();
  // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return Join(xdg, "cascade");
  if (const char* home = std::getenv("HOME"); home && *home) return Join(Join(home, ".local/share"), "cascade");
  return "./data";
}

// The folder last swept. One sweep per start is enough: every temporary made
// after it is this run's own and finished.
std::string& Swept() {
  static std::string dir;
  return dir;
}

// What marks a temporary as this game's: ".<name>.cascade-tmp<pid>-<n>".
// Another program's ".x.tmp123-4" in the same folder is not ours to remove.
constexpr std::string_view kTempTag = ".cascade-tmp";

bool WriteFully(int fd, std::string_view bytes);

// A temporary beside path holding bytes, open for the sync: its name in *tmp
// and its descriptor in *fd; else the step that failed and errno, with no
// temporary left.
struct TempFailure {
  const char* step;
  int err;
};
std::optional<TempFailure> MakeTemporary(const std::string& path, std::string_view bytes, std::string* tmp, int* fd) {
  fs::path target(path);
  const std::string name = target.filename().string();
  if (name.empty()) return TempFailure{"no file name", EINVAL};
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  // Same folder as the target so the rename stays on one file system.
  static std::atomic<unsigned> counter{0};
  *fd = -1;
  for (int attempt = 0; attempt < 100 && *fd < 0; ++attempt) {
    std::string candidate = Join(dir, Str(".", name, kTempTag, ::getpid(), "-", counter++));
    *fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (*fd >= 0)
      *tmp = std::move(candidate);
    else if (errno != EEXIST)
      return TempFailure{"create temporary", errno};
  }
  if (*fd < 0) return TempFailure{"create temporary", EEXIST};
  if (!WriteFully(*fd, bytes)) {
    const int err = errno;
    ::close(*fd);
    ::unlink(tmp->c_str());
    tmp->clear();
    return TempFailure{"write", err};
  }
  return std::nullopt;
}

// Writes a temporary, syncs it and renames it over its target, off the main
// thread, one write after another in the order they came. What it has not
// landed yet is kept here, so reads see it. Removals can queue behind the
// writes too, so the folder sees them in the order they were asked for.
class Writer {
 public:
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    // The log may be gone by now.
    for (const auto& n : notes_) std::fprintf(stderr, "%s\n", n.text.c_str());
  }

  // A write of bytes, or with none a removal.
  void Queue(std::string path, std::optional<std::string> bytes) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextId_++;
    const bool removal = !bytes;
    std::string written = bytes ? *bytes : std::string();
    inFlight_[path] = {id, std::move(bytes)};
    jobs_.push_back({std::move(path), std::move(written), removal, id, false});
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }

  // Reads and removals go through these, under the writer's lock.
  template <class F>
  auto WithPending(F&& fn) {
    std::lock_guard lock(mutex_);
    return fn(inFlight_);
  }

  // Drops what is queued for path; fn (a removal or a rename onto it) runs
  // before any of it could land.
  template <class F>
  auto Cancel(const std::string& path, F&& fn) {
    std::lock_guard lock(mutex_);
    for (auto& j : jobs_)
      if (j.path == path) j.cancelled = true;
    inFlight_.erase(path);
    return fn();
  }

  void Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty(); });
  }

  // Failures the writer met, logged by the main thread.
  void Report() {
    std::vector<Note> notes;
    {
      std::lock_guard lock(mutex_);
      if (notes_.empty()) return;
      notes.swap(notes_);
    }
    for (const auto& n : notes) n.error ? Log::Error(n.text) : Log::Warning(n.text);
  }

 private:
  struct Job {
    std::string path, bytes;
    bool removal;
    std::uint64_t id;
    bool cancelled;
  };
  struct Note {
    bool error;
    std::string text;
  };

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopped, and all landed
      const Job job = jobs_.front();
      if (job.removal) {
        if (!job.cancelled && ::unlink(job.path.c_str()) != 0 && errno != ENOENT)
          notes_.push_back({true, Str("Could not remove ", job.path, ": ", std::strerror(errno))});
        Landed(job);
        continue;
      }
      // Every write lands, in order (a kill finds the files one step apart at
      // most), unless a removal or a write of its own cancelled it.
      if (job.cancelled) {
        Landed(job);
        continue;
      }
      lock.unlock();
      // The temporary is made here, so the frame that asked pays no file
      // creation either (on a busy file system a millisecond or more).
      std::string tmp;
      int fd = -1;
      const auto failed = MakeTemporary(job.path, job.bytes, &tmp, &fd);
      const bool synced = !failed && ::fdatasync(fd) == 0;
      const int syncErr = errno;
      const bool closed = !failed && ::close(fd) == 0;
      const int closeErr = errno;
      lock.lock();
      if (failed) {
        // As for a rename below: a folder removed first took its write with it.
        std::error_code ec;
        if (!jobs_.front().cancelled &&
            (failed->err != ENOENT || fs::is_directory(fs::path(job.path).parent_path(), ec)))
          notes_.push_back({true, Str("Could not write ", job.path, ": ", failed->step, ": ", std::strerror(failed->err))});
        Landed(job);
        continue;
      }
      // Renamed under the lock, so a Remove either comes after the file
      // landed or cancels it first.
      bool landed = false;
      if (jobs_.front().cancelled) {
        ::unlink(tmp.c_str());
      } else if (!synced || !closed) {
        ::unlink(tmp.c_str());
        notes_.push_back({true, Str("Could not write ", job.path, ": ", synced ? "close" : "sync", ": ",
                                    std::strerror(synced ? closeErr : syncErr))});
      } else if (::rename(tmp.c_str(), job.path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        // A folder removed with its writes on the way took them with it.
        std::error_code ec;
        if (err != ENOENT || fs::is_directory(fs::path(job.path).parent_path(), ec))
          notes_.push_back({true, Str("Could not write ", job.path, ": rename: ", std::strerror(err))});
      } else {
        landed = true;
      }
      if (landed) {
        // Readers go to the file from here.
        Forget(job);
        lock.unlock();
        SyncFolderOf(job.path);
        lock.lock();
      }
      Landed(job);
    }
  }

  // Under the lock.
  void Forget(const Job& job) {
    if (auto it = inFlight_.find(job.path); it != inFlight_.end() && it->second.first == job.id) inFlight_.erase(it);
  }
  void Landed(const Job& job) {
    Forget(job);
    jobs_.pop_front();
    if (jobs_.empty()) idle_.notify_all();
  }

  void SyncFolderOf(const std::string& path) {
    fs::path target(path);
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || (::fsync(dfd) != 0 && errno != EINVAL)) {
      const int err = errno;
      std::lock_guard lock(mutex_);
      notes_.push_back({false, Str("Could not sync the folder of ", path, ": ", std::strerror(err))});
    }
    if (dfd >= 0) ::close(dfd);
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;  // the first is the one being landed
  // path -> the newest bytes queued for it (none: a removal)
  std::map<std::string, std::pair<std::uint64_t, std::optional<std::string>>> inFlight_;
  std::vector<Note> notes_;
  std::uint64_t nextId_ = 1;
  bool stop_ = false;
  std::thread thread_;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

// The writer's pid of a ".<name>.cascade-tmp<pid>-<n>" file name, or 0 for any other name.
pid_t TemporaryWriter(std::string_view file) {
  if (file.size() < 2 || file[0] != '.') return 0;
  size_t tmp = file.rfind(kTempTag);
  if (tmp == std::string_view::npos || tmp < 2) return 0;
  std::string_view rest = file.substr(tmp + kTempTag.size());
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string_view pid = rest.substr(0, dash);
  if (!digits(pid) || !digits(rest.substr(dash + 1)) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The temporaries AtomicWrite left when its process was killed mid-write:
// those whose writer is gone, or is this process (single-threaded, its writes
// are all done between calls). Another live process's are left alone.
void RemoveStaleTemporaries(const std::string& dir) {
  TheWriter().Flush();  // this process's own temporaries are all landed then
  const pid_t self = ::getpid();
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    pid_t writer = TemporaryWriter(it->path().filename().string());
    if (writer > 0 && (writer == self || ProcessGone(writer))) stale.push_back(it->path());
  }
  for (const auto& path : stale) {
    std::error_code rmEc;
    if (fs::remove(path, rmEc)) Log::Info(Str("Removed the stale temporary ", path.filename().string()));
  }
}

bool WriteFully(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void SyncFolder(const std::string& dir, const std::string& path) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0 || (::fsync(dfd) != 0 && errno != EINVAL)) {
    Log::Warning(Str("Could not sync the folder of ", path, ": ", std::strerror(errno)));
  }
  if (dfd >= 0) ::close(dfd);
}

}  // namespace

std::string DataFolder() {
  std::string dir = ResolveDataFolder();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    std::error_code statEc;
    if (!fs::is_directory(dir, statEc) && DataWarned() != dir) {
      DataWarned() = dir;
      Log::Warning(Str("Could not create the data folder ", dir, ": ", ec ? ec.message() : "not a folder"));
    }
  }
  // A save killed mid-write leaves its temporary behind; the next run clears it.
  if (Swept() != dir) {
    Swept() = dir;
    RemoveStaleTemporaries(dir);
  }
  return dir;
}

void SetDataFolder(std::string dir, Sweep sweep) {
  DataOverride() = std::move(dir);
  // A start with a folder of its own sweeps it afresh.
  Swept() = sweep == Sweep::Yes ? std::string() : ResolveDataFolder();
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  size_t end = a.size();
  while (end > 1 && a[end - 1] == '/') --end;  // keep a lone "/" (the root)
  size_t start = 0;
  while (start < b.size() && b[start] == '/') ++start;
  std::string out(a.substr(0, end));
  if (out.back() != '/') out += '/';
  out += b.substr(start);
  return out;
}

bool Exists(const std::string& path) {
  TheWriter().Report();
  const auto pending = TheWriter().WithPending([&](auto& inFlight) -> std::optional<bool> {
    auto it = inFlight.find(path);
    if (it == inFlight.end()) return std::nullopt;
    return it->second.second.has_value();
  });
  if (pending) return *pending;
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsSpecialFile(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st);
}

std::optional<std::string> ReadAll(const std::string& path) {
  TheWriter().Report();
  auto pending = TheWriter().WithPending([&](auto& inFlight) -> std::optional<std::optional<std::string>> {
    auto it = inFlight.find(path);
    if (it == inFlight.end()) return std::nullopt;
    return it->second.second;
  });
  if (pending) return *pending;
  // Non-blocking: a FIFO (or a device) where a file belongs would otherwise
  // hold the open until someone writes to it. Only a regular file is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))
      Log::Warning(Str("Not reading ", path, ": not a regular file"));
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {

bool WriteAtomically(const std::string& path, std::string_view bytes, bool behind, Durability durability,
                     Persist persist) {
  TheWriter().Report();
  std::string tmp;
  auto fail = [&](const char* step, int err) {
    if (!tmp.empty()) ::unlink(tmp.c_str());
    Log::Error(Str("Could not write ", path, ": ", step, ": ", std::strerror(err)));
    return false;
  };

  fs::path target(path);
  if (target.filename().empty()) return fail("no file name", EINVAL);
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  // The browser's files land with the persist hook, and there are no threads there.
  if (behind && ThreadsAllowed() && !PersistHook()) {
    TheWriter().Queue(path, std::string(bytes));
    return true;
  }
  int fd = -1;
  if (auto failed = MakeTemporary(path, bytes, &tmp, &fd)) return fail(failed->step, failed->err);
  // The data and the size that reads it back; the rename's folder sync below
  // covers the name.
  const bool synced = durability == Durability::Synced;
  if (synced && ::fdatasync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail("sync", err);
  }
  if (::close(fd) != 0) return fail("close", errno);
  // An older write still behind would land over this one: it goes.
  int renameErr = 0;
  if (TheWriter().Cancel(path, [&] { return ::rename(tmp.c_str(), path.c_str()) == 0 || (renameErr = errno, false); }))
    tmp.clear();
  else
    return fail("rename", renameErr);

  // The new content is in place now; a folder sync that fails only weakens the
  // guarantee across a power cut, so it warns rather than reporting failure.
  if (synced) SyncFolder(dir, path);
  if (persist == Persist::Hook) Persisted();
  return true;
}

}  // namespace

bool AtomicWrite(const std::string& path, std::string_view bytes, Durability durability, Persist persist) {
  return WriteAtomically(path, bytes, false, durability, persist);
}

bool AtomicWriteBehind(const std::string& path, std::string_view bytes) {
  return WriteAtomically(path, bytes, true, Durability::Synced, Persist::Hook);
}

bool SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || ::fdatasync(fd) != 0) {
    Log::Warning(Str("Could not sync ", path, ": ", std::strerror(errno)));
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  fs::path target(path);
  SyncFolder(target.has_parent_path() ? target.parent_path().string() : std::string("."), path);
  return true;
}


void SetPersistHook(std::function<void()> hook) { PersistHook() = std::move(hook); }

void Persisted() {
  if (PersistHook()) PersistHook()();
}

bool Remove(const std::string& path) {
  TheWriter().Report();
  return TheWriter().Cancel(path, [&] {
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
  });
}

bool RemoveBehind(const std::string& path) {
  TheWriter().Report();
  if (!ThreadsAllowed() || PersistHook()) return Remove(path);
  TheWriter().Queue(path, std::nullopt);
  return true;
}

void Flush() {
  TheWriter().Flush();
  TheWriter().Report();
}

std::vector<std::string> List(const std::string& dir) {
  TheWriter().Report();
  std::vector<std::string> out, gone;
  const fs::path folder = (fs::path(dir) / "").lexically_normal();
  // Under the writer's lock, which its renames take too: a file is on disk
  // or still pending, never between.
  TheWriter().WithPending([&](auto& pending) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeEc;
      const std::string name = it->path().filename().string();
      if (it->is_regular_file(typeEc) && TemporaryWriter(name) == 0) out.push_back(name);
    }
    for (const auto& [path, queued] : pending) {
      fs::path p(path);
      if ((p.parent_path() / "").lexically_normal() != folder) continue;
      (queued.second ? out : gone).push_back(p.filename().string());
    }
    return 0;
  });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  std::erase_if(out, [&](const std::string& n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); });
  return out;
}

bool MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

}  // namespace eng::files
