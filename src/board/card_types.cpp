/*
 * Holds the fixed table of power-up rows and the lookups over it. A type's number doubles as its
 * row's position, so lookups by type pass through one range check, while a lookup by name scans
 * the rows. The two builders return fresh rule tables by value, so changing one leaves the rows
 * alone.
 */
#include "board/card_types.hpp"

#include <algorithm>
#include <cctype>

namespace cascade {

const std::array<CardTypeInfo, kPowerUpTypes> kCardTypes = {{
    {CardType::Undo, "Undo", "Undo", "undo", true, false, 2, "", "UNDO", "LevelUpUndo", "UndoCard", "TutUndoCard",
     "UndoIntroduced"},
    {CardType::Wild, "Wild", "Wild", "wild", true, true, 3, "", "WILD CARD", "LevelUpWild", "WildCard", "TutWildCard",
     "WildIntroduced"},
    {CardType::Rocky, "Rocky", "Rocky", nullptr, false, false, 0, "", "ROCKY", nullptr, nullptr, nullptr, nullptr},
    {CardType::Bomby, "Bomby", "Bomby", "bomb", true, false, 4, "", "BOMBY", "LevelUpBomby", "BombCard", "TutBombCard",
     "BombIntroduced"},
    {CardType::Diamond, "Diamond", "Diamond", "diamond", false, false, 10, "", "DIAMOND", "LevelUpDiamond", nullptr, nullptr,
     nullptr, true},
}};

std::optional<std::size_t> PowerUpIndex(CardType type) {
  const int i = ToInt(type);
  // Normal is -1 and stops here, before the cast could turn it into a huge index; Bomby, 3, passes
  // and picks the fourth row.
  if (i < 0 || i >= static_cast<int>(kPowerUpTypes)) return std::nullopt;
  return static_cast<std::size_t>(i);
}

const CardTypeInfo* InfoOf(CardType type) {
  auto i = PowerUpIndex(type);
  return i ? &kCardTypes[*i] : nullptr;
}

const char* CardTypeName(CardType type) {
  const CardTypeInfo* info = InfoOf(type);
  return info ? info->name : "Normal";
}

std::optional<CardType> CardTypeNamed(std::string_view name) {
  auto same = [&](std::string_view other) {
    // With both ends given, lengths must agree too: "wil" or an empty name does not match "Wild".
    return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
  };
  // Normal has no row, so the scan below would miss it.
  if (same("Normal")) return CardType::Normal;
  for (const CardTypeInfo& info : kCardTypes)
    if (same(info.name)) return info.type;
  return std::nullopt;
}

PowerUpTable DefaultPowerUps() {
  PowerUpTable out;
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
    out[i].unlockLevel = kCardTypes[i].unlockLevel;
    out[i].icon = kCardTypes[i].icon;
  }
  return out;
}

PowerUpTable NoPowerUps() {
  PowerUpTable out;
  for (PowerUpRules& r : out) r.enabled = false;
  return out;
}

}  // namespace cascade
