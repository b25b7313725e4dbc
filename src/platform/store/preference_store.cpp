/*
 * Passes typed reads and writes of preferences to an SQLite or JSON-file backend, and decides when
 * the writes land. A write first makes sure a backend exists, falling back to memory, then joins a
 * batch that a call queued on the engine commits; reads go straight to the backend, and so see
 * writes not yet committed. The store owns the batch record, while the queued call and the pause
 * subscription hold it weakly and do nothing once it is gone. Closing commits, then syncs, and
 * only then drops the batch and the backend.
 */
#include "platform/store/preference_store.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/target.hpp"
#include "platform/files/files.hpp"
#include "platform/store/preference_store_backend.hpp"

namespace eng {

namespace {

using Kind = PreferenceBackend::Kind;

// A function-local static is built on the first call, so a store constructed during static
// initialisation can already ask for it.
std::optional<PreferenceStore::Format>& ChosenFormat() {
  static std::optional<PreferenceStore::Format> format;
  return format;
}

PreferenceStore::Format Available(PreferenceStore::Format format) {
  return kHasSqlite ? format : PreferenceStore::Format::File;
}

std::unique_ptr<PreferenceBackend> OpenBackend(PreferenceStore::Format format, const std::string& path,
                                               std::string& reason) {
#if CASCADE_HAS_SQLITE
  if (format == PreferenceStore::Format::Sqlite) return OpenSqliteBackend(path, reason);
#else
  (void)format;
#endif
  return OpenFileBackend(path, reason);
}

}  // namespace

// For prefs.db this tries prefs.db.broken, then prefs.db.broken.1 and so on; the search ends at
// prefs.db.broken.99, which is returned unchecked.
std::string BrokenName(const std::string& path) {
  std::string moved = path + ".broken";
  for (int n = 1; files::Exists(moved) && n < 100; ++n) moved = Str(path, ".broken.", n);
  return moved;
}

PreferenceStore::Format PreferenceStore::DefaultFormat() {
  if (ChosenFormat()) return Available(*ChosenFormat());
  const char* env = std::getenv("CASCADE_PREFS");
  const std::string_view wanted = env ? env : "";
  if (wanted == "file") return Format::File;
  if (!wanted.empty() && wanted != "sqlite") {
    // Default-constructing a store comes through here for its initial format, so the last bad
    // value is remembered and a repeat of it logs nothing.
    static std::string warned;
    if (warned != wanted) {
      warned = wanted;
      Log::Warning(Str("CASCADE_PREFS=", wanted, " is neither \"sqlite\" nor \"file\"; using the default store"));
    }
  }
  return Available(Format::Sqlite);
}

void PreferenceStore::SetFormat(Format format) { ChosenFormat() = format; }
void PreferenceStore::ClearFormat() { ChosenFormat().reset(); }

const char* PreferenceStore::FileName(Format format) {
  return Available(format) == Format::Sqlite ? "prefs.db" : "prefs.json";
}

// The frame's open batch of writes. The engine's commit call holds it weakly,
// so a store closed (or moved) first is no matter.
struct PreferenceStore::Batch {
  PreferenceBackend* backend = nullptr;  // while a batch is open
  PreferenceBackend* store = nullptr;    // the open store's, for the pause
  const Engine* engine = nullptr;
  std::uint64_t frame = 0;
  int pauseSubscription = 0;
  void Commit() {
    if (!backend) return;
    backend->Commit();
    // Cleared so that an explicit commit and the engine's queued one can both run: the later finds
    // nothing to do.
    backend = nullptr;
  }
  // The app going to the background may be the last it does: all of it to disk.
  void Land() {
    Commit();
    if (store) store->Sync();
  }
};

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { Close(); }

// The backend and the batch keep their addresses in a move, so the raw pointers in the batch and
// the calls already queued stay valid.
PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept
    : backend_(std::move(other.backend_)),
      format_(other.format_),
      path_(std::move(other.path_)),
      batch_(std::move(other.batch_)) {
  other.path_.clear();
}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
  if (this != &other) {
    Close();
    backend_ = std::move(other.backend_);
    format_ = other.format_;
    path_ = std::move(other.path_);
    batch_ = std::move(other.batch_);
    other.path_.clear();
  }
  return *this;
}

bool PreferenceStore::Open(const std::string& path, Format format) {
  Close();
  // Set before opening, since the memory fallback opens the same kind.
  format_ = Available(format);
  std::string reason;
  if ((backend_ = OpenBackend(format_, path, reason))) {
    path_ = path;
    batch_ = std::make_shared<Batch>();
    batch_->store = backend_.get();
    batch_->pauseSubscription = Engine::PauseStored().Subscribe([batch = std::weak_ptr<Batch>(batch_)] {
      if (auto b = batch.lock()) b->Land();
    });
    return true;
  }
  Log::Error(Str("Preference store could not be opened, keeping preferences in memory this run: ", path, ": ",
                 reason));
  OpenMemory();
  return false;
}

bool PreferenceStore::OpenMemory() const {
  std::string reason;
  backend_ = OpenBackend(format_, ":memory:", reason);
  if (backend_) return true;
  Log::Error(Str("Preference store has no storage at all: ", reason));
  return false;
}

// The warning comes once if the fallback opens, since backend_ is then set; if it does not, reads
// give their default and writes are dropped.
bool PreferenceStore::Ready() const {
  if (backend_) return true;
  // Play goes on without persistence rather than crashing.
  Log::Warning("Preference store used before Open; keeping preferences in memory");
  return OpenMemory();
}

void PreferenceStore::Commit() {
  if (batch_) batch_->Commit();
}

void PreferenceStore::Land() {
  Commit();
  if (backend_) backend_->Sync();
}

// Needs backend_ to be set, which is why the setters call Ready first.
void PreferenceStore::BeginWrite() {
  // With the same engine, a batch opened at frame 10 takes writes up to frame 11; a write at frame
  // 12 commits it and opens another.
  if (batch_ && batch_->backend) {
    // Still this frame's (or, written after its commit ran, the next one's).
    if (Engine::Exists() && batch_->engine == &Engine::Get() && Engine::Get().time().frameCount <= batch_->frame + 1)
      return;
    batch_->Commit();  // its engine went away before committing it
  }
  if (!Engine::Exists()) return;  // each write lands by itself
  if (!backend_->Begin()) return;
  if (!batch_) batch_ = std::make_shared<Batch>();  // the in-memory fallback's
  Engine& e = Engine::Get();
  // Set only after Begin succeeded; while it is null, the next write tries Begin again.
  batch_->backend = backend_.get();
  batch_->engine = &e;
  batch_->frame = e.time().frameCount;
  // A write after an explicit Commit in the same frame queues a second call; the first to run
  // commits the new batch and the other finds none open.
  e.Invoke([batch = std::weak_ptr<Batch>(batch_)] {
    if (auto b = batch.lock()) b->Commit();
  }, 0);
}

void PreferenceStore::Close() {
  if (!backend_) return;
  Commit();
  backend_->Sync();  // a quit, as a pause
  // A batch made for the memory fallback never subscribed, so its id is still 0.
  if (batch_ && batch_->pauseSubscription) Engine::PauseStored().Unsubscribe(batch_->pauseSubscription);
  batch_.reset();
  backend_.reset();
  path_.clear();
}

void PreferenceStore::Save() {
  Commit();
  if (backend_) backend_->Save();
}

namespace {
// A value of another kind is dropped here, so a key set to the int 3 reads as GetFloat's default,
// not as a float with bit pattern 3.
template <class T>
std::optional<PreferenceBackend::Value> Lookup(const T& backend, const std::string& key, Kind kind) {
  auto v = backend->Get(key);
  if (v && v->kind != kind) v.reset();
  return v;
}
}  // namespace

int PreferenceStore::GetInt(const std::string& key, int def) const {
  if (!Ready()) return def;
  auto v = Lookup(backend_, key, Kind::Int);
  return v ? static_cast<int>(v->number) : def;
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
  if (!Ready()) return def;
  auto v = Lookup(backend_, key, Kind::Float);
  // 1.0f is stored as its bits, the number 1065353216; a plain numeric conversion would return
  // that huge value instead of 1.
  return v ? FloatFromBits(static_cast<std::uint32_t>(v->number)) : def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  if (!Ready()) return def;
  auto v = Lookup(backend_, key, Kind::String);
  return v ? std::move(v->text) : def;
}

// Ignores the kind, so it can be true for a key that a getter of another type reads as its
// default.
bool PreferenceStore::HasKey(const std::string& key) const { return Ready() && backend_->Get(key).has_value(); }

void PreferenceStore::SetInt(const std::string& key, int value) {
  if (!Ready()) return;
  BeginWrite();
  backend_->Set(key, Kind::Int, value, {});
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
  if (!Ready()) return;
  BeginWrite();
  backend_->Set(key, Kind::Float, FloatBits(value), {});
}

void PreferenceStore::SetString(const std::string& key, std::string_view value) {
  if (!Ready()) return;
  BeginWrite();
  backend_->Set(key, Kind::String, 0, value);
}

void PreferenceStore::DeleteKey(const std::string& key) {
  if (!Ready()) return;
  BeginWrite();
  backend_->Delete(key);
}

void PreferenceStore::DeleteAll() {
  if (!Ready()) return;
  // In a batch, the clearing lands together with values set later in the frame, so a kill in
  // between leaves the old ones.
  BeginWrite();
  backend_->DeleteAll();
}

}  // namespace eng
