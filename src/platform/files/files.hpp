#pragma once
// Small file helpers: the user's data folder, whole-file reads and crash-safe writes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::files {

// The folder for saves and preferences. Resolved on each call: SetDataFolder,
// then $XDG_DATA_HOME/cascade, then $HOME/.local/share/cascade, then "./data".
// Created when first handed out; a failure to create it is logged as a warning.
// The first hand-out of a folder in a run also sweeps it of stale temporaries.
std::string DataFolder();
// Overrides DataFolder (the --data flag); an empty dir clears the override.
// Either way the next hand-out counts as the first, and sweeps, unless the
// folder is only to be looked at (--check-data).
enum class Sweep { Yes, No };
void SetDataFolder(std::string dir, Sweep sweep = Sweep::Yes);

// "a/" + "/b" -> "a/b"; an empty side gives the other.
std::string Join(std::string_view a, std::string_view b);

bool Exists(const std::string& path);
// A regular file, following links: what may be opened without blocking.
bool IsRegularFile(const std::string& path);
// Something there that is neither a regular file nor a folder: a FIFO, a
// socket or a device, where opening could block.
bool IsSpecialFile(const std::string& path);
// The whole file; nullopt when it is absent, a folder or unreadable.
std::optional<std::string> ReadAll(const std::string& path);
// Writes beside the target, syncs, then renames over it, so a crash or a failed
// write never leaves a half-written file. False (logged) leaves the old file whole.
// The temporary is ".<name>.cascade-tmp<pid>-<n>" in the target's folder; one
// a kill left in the data folder goes at the folder's next first hand-out
// (other programs' temporaries stay).
// Calls the persist hook when it succeeds. Unsynced, the rename still makes it
// whole after a kill, but only SyncFile makes it last a power cut: for writes
// so frequent that a disk sync each would stall frames.
// A writer off the game thread leaves the persist hook to the game thread.
enum class Durability { Synced, Unsynced };
enum class Persist { Hook, NoHook };
bool AtomicWrite(const std::string& path, std::string_view bytes, Durability durability = Durability::Synced,
                 Persist persist = Persist::Hook);
// Syncs the file's data and its folder; false (logged) when it cannot.
bool SyncFile(const std::string& path);
// The same, with the whole write (the temporary, the sync and the rename) on
// a writer thread where threads run and no persist hook is set, in the order
// written: the caller's frame pays a copy of the bytes, not a file's creation
// (a millisecond on a busy disk) nor the disk's flush (5 to 10 ms).
// For files read back only through ReadAll, Exists, Remove, RemoveBehind and List: until
// the write lands they answer with it (Remove drops it). False only for a
// path with no file name; a write that fails later leaves the old file whole
// and is logged at the next call here. The writer finishes its queue when
// the program exits; a kill leaves the old file or the new one.
bool AtomicWriteBehind(const std::string& path, std::string_view bytes);
// Waits until every write handed to the writer has landed (before a folder
// goes, or before reading one by other means).
void Flush();
// The names of the regular files in dir, with those whose write has not
// landed yet; no temporaries.
std::vector<std::string> List(const std::string& dir);

// Called after every successful AtomicWrite and whenever the preference store
// lands writes on disk: where the file system is only a cache (the browser's),
// this is when to flush it. None by default; an empty function clears it.
void SetPersistHook(std::function<void()> hook);
// Runs the hook, if any.
void Persisted();
// True when nothing is at path afterwards.
bool Remove(const std::string& path);
// Remove, queued behind the writes AtomicWriteBehind has not landed, so the
// folder sees it in its place among them; true once it is queued.
bool RemoveBehind(const std::string& path);
// mkdir -p; true when path is a folder afterwards.
bool MakeDirs(const std::string& path);

}  // namespace eng::files
