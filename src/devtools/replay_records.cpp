/*
 * Turns a saved record into one line of key=value words and reads such a line back. RecordText
 * writes the words, RecordWords splits a line into a map, and ParseRecord fills a record from that
 * map. Writer and parser must use the same keys, and a value must hold no whitespace, since the
 * line is split on it.
 */
#include "devtools/replay_records.hpp"

#include <sstream>

namespace cascade {

std::string RecordText(const MainSave& s) {
  std::ostringstream o;
  o << "score=" << s.score << " multiplier=" << s.multiplier << " hcc=" << s.hCCounter << " discard=" << s.discard
    << " undo=" << s.UndoCount << " level=" << s.CurrentLevel << " xp=" << s.XPCount << " version=" << s.Version
    << " powerups=";
  for (std::size_t i = 0; i < s.PowerupPoints.size(); ++i) o << (i ? "," : "") << s.PowerupPoints[i];
  // An unset optional writes no word, so a reader can tell it from one that is set.
  auto opt = [&](const std::string& key, const std::optional<std::string>& v) {
    if (v) o << " " << key << "=" << *v;
  };
  for (int i = 0; i < 4; ++i) opt("s" + std::to_string(i), s.slots[i]);
  for (int i = 0; i < 4; ++i) opt("t" + std::to_string(i), s.SlotsCardTypes[i]);
  for (int i = 0; i < 2; ++i) opt("d" + std::to_string(i), s.spawn[i]);
  opt("dt", s.SpawnCardTypes);
  return o.str();
}

std::map<std::string, std::string> RecordWords(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  // Splits at the first '=', so "a=b=c" gives a the value "b=c". A repeated key keeps its last
  // value.
  for (std::string w; in >> w;)
    if (auto eq = w.find('='); eq != std::string::npos) out[w.substr(0, eq)] = w.substr(eq + 1);
  return out;
}

std::optional<MainSave> ParseRecord(const std::string& text) {
  auto w = RecordWords(text);
  MainSave s;
  auto num = [&](const char* key, int& into) {
    auto v = w.count(key) ? ParseInt(w[key]) : std::nullopt;
    if (v) into = *v;
    return v.has_value();
  };
  bool ok = num("score", s.score) && num("multiplier", s.multiplier) && num("hcc", s.hCCounter) &&
            num("discard", s.discard) && num("undo", s.UndoCount) && num("level", s.CurrentLevel) &&
            num("xp", s.XPCount) && num("version", s.Version);
  // One missing or unreadable number rejects the record, whereas power-ups and cards may be
  // absent.
  if (!ok) return std::nullopt;
  auto points = SplitPieces("," + w["powerups"]);
  for (std::size_t i = 0; i < s.PowerupPoints.size() && i + 1 < points.size(); ++i)
    s.PowerupPoints[i] = ParseInt(points[i + 1]).value_or(0);
  auto opt = [&](const std::string& key, std::optional<std::string>& into) {
    if (auto it = w.find(key); it != w.end()) into = it->second;
  };
  for (int i = 0; i < 4; ++i) opt("s" + std::to_string(i), s.slots[i]);
  for (int i = 0; i < 4; ++i) opt("t" + std::to_string(i), s.SlotsCardTypes[i]);
  for (int i = 0; i < 2; ++i) opt("d" + std::to_string(i), s.spawn[i]);
  opt("dt", s.SpawnCardTypes);
  return s;
}

}  // namespace cascade
