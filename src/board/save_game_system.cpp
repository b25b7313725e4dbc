/*
 * Turns a MainSave into a serialised NRBF object and back, and keeps the bytes as one file per
 * name in the data folder. SaveGame encodes and then writes; LoadGame reads and then decodes, and
 * hands back a whole record or nothing. Save, load, existence check and delete get their path from
 * GetSavePath, so they agree on the file as long as the daily deal's day does not change between
 * calls. The member names in Encode and Decode must stay matched, since a lost integer makes a
 * save unreadable.
 */
#include "board/save_game_system.hpp"

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/store/nrbf.hpp"
#include "services/daily_deal.hpp"

namespace cascade {

namespace {

constexpr const char* kClass = "MainSave";
// Written into each save, but Decode compares the class name alone.
constexpr const char* kLibrary = "Cascade, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The seven integer properties are stored under their backing-field names.
std::string Prop(const char* name) { return std::string("<") + name + ">k__BackingField"; }

template <std::size_t N>
eng::nrbf::StringArray ToArray(const std::array<std::optional<std::string>, N>& a) {
  return {a.begin(), a.end()};
}

// False means a wrong length only. An array that is null, missing or of another type arrives here
// as nothing and leaves out as it was.
template <std::size_t N>
bool FromArray(const std::optional<eng::nrbf::StringArray>& in, std::array<std::optional<std::string>, N>& out) {
  if (!in) return true;  // a null array reads as absent strings
  if (in->size() != N) return false;
  for (std::size_t i = 0; i < N; ++i) out[i] = (*in)[i];
  return true;
}

}  // namespace

// The day is read on each call, so one name stands for two files: "a" gives "a.sav" while no daily
// deal is set, and the same with kSlot in front during one.
std::string SaveGameSystem::GetSavePath(const std::string& name) {
  // A daily deal keeps files of its own beside the regular game's.
  const std::string slot = DailyDeal::day.empty() ? "" : DailyDeal::kSlot;
  return eng::files::Join(eng::files::DataFolder(), slot + name + ".sav");
}

std::string SaveGameSystem::Encode(const MainSave& s) {
  using eng::nrbf::Value;
  eng::nrbf::Object o;
  o.className = kClass;
  o.libraryName = kLibrary;
  o.members = {
      {Prop("score"), Value::Int(s.score)},
      {Prop("multiplier"), Value::Int(s.multiplier)},
      {Prop("hCCounter"), Value::Int(s.hCCounter)},
      {Prop("discard"), Value::Int(s.discard)},
      {Prop("UndoCount"), Value::Int(s.UndoCount)},
      {Prop("CurrentLevel"), Value::Int(s.CurrentLevel)},
      {Prop("XPCount"), Value::Int(s.XPCount)},
      {"slots", Value::StrArray(ToArray(s.slots))},
      {"SlotsCardTypes", Value::StrArray(ToArray(s.SlotsCardTypes))},
      {"SpawnCardTypes", Value::Str(s.SpawnCardTypes)},
      {"spawn", Value::StrArray(ToArray(s.spawn))},
      {"PowerupPoints", Value::IntArray(eng::nrbf::Int32Array(s.PowerupPoints.begin(), s.PowerupPoints.end()))},
      {"Version", Value::Int(s.Version)},
  };
  return eng::nrbf::Write(o);
}

std::optional<MainSave> SaveGameSystem::Decode(const std::string& bytes) {
  auto o = eng::nrbf::Read(bytes);
  if (!o) return std::nullopt;
  if (o->className != kClass) {
    eng::Log::Warning("Save file holds a " + o->className + ", not a MainSave");
    return std::nullopt;
  }
  MainSave s;
  struct IntField {
    const char* name;
    int* field;
  };
  // Each name is paired with the address of its member in s, so the loop below fills the record in
  // place. These seven are required: if one is missing under both spellings, the whole load fails.
  IntField ints[] = {{"score", &s.score},         {"multiplier", &s.multiplier},     {"hCCounter", &s.hCCounter},
                     {"discard", &s.discard},     {"UndoCount", &s.UndoCount},       {"CurrentLevel", &s.CurrentLevel},
                     {"XPCount", &s.XPCount}};
  for (auto& f : ints) {
    auto v = o->GetInt(Prop(f.name));
    if (!v) v = o->GetInt(f.name);  // a writer that names the members plainly
    if (!v) {
      eng::Log::Warning(std::string("Save file lacks ") + f.name);
      return std::nullopt;
    }
    *f.field = *v;
  }
  // Encode writes Version under its plain name, so that spelling is tried first here, the reverse
  // of the seven above. A save without one still loads, as version 0.
  auto version = o->GetInt("Version");
  if (!version) version = o->GetInt(Prop("Version"));
  s.Version = version.value_or(0);
  const eng::nrbf::Value* slots = o->Find("slots");
  const eng::nrbf::Value* types = o->Find("SlotsCardTypes");
  const eng::nrbf::Value* spawn = o->Find("spawn");
  auto arrayOf = [](const eng::nrbf::Value* v) -> std::optional<eng::nrbf::StringArray> {
    if (!v || !v->AsStrArray()) return std::nullopt;
    return *v->AsStrArray();
  };
  if (!FromArray(arrayOf(slots), s.slots) || !FromArray(arrayOf(types), s.SlotsCardTypes) ||
      !FromArray(arrayOf(spawn), s.spawn)) {
    eng::Log::Warning("Save file has arrays of the wrong length");
    return std::nullopt;
  }
  s.SpawnCardTypes = o->GetString("SpawnCardTypes");
  // Copies only as far as both lists reach: with 2 stored values, the entries from index 2 on keep
  // their initial value, and surplus stored values are dropped.
  if (auto pts = o->GetIntArray("PowerupPoints"))
    for (std::size_t i = 0; i < s.PowerupPoints.size() && i < pts->size(); ++i) s.PowerupPoints[i] = (*pts)[i];
  return s;
}

bool SaveGameSystem::SaveGame(const MainSave& saveGame, const std::string& name) {
  return eng::files::AtomicWriteBehind(GetSavePath(name), Encode(saveGame));
}

std::optional<MainSave> SaveGameSystem::LoadGame(const std::string& name) {
  auto bytes = eng::files::ReadAll(GetSavePath(name));
  if (!bytes) return std::nullopt;
  return Decode(*bytes);
}

bool SaveGameSystem::DoesSaveGameExist(const std::string& name) { return eng::files::Exists(GetSavePath(name)); }

bool SaveGameSystem::DeleteSave(const std::string& name) { return eng::files::RemoveBehind(GetSavePath(name)); }

}  // namespace cascade
