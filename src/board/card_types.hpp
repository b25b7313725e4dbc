#pragma once
// Each card type's rules as one record: its names, the texts and art of its
// panels, and how the level system unlocks and deals it. kCardTypes holds one
// row per CardType; the level system and a challenge each hold a PowerUpRules
// per type, read from the JSON keys named after the row's prefixes. A new
// power-up card is a row here, its artwork and its terms.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board/card_type.hpp"

namespace cascade {

struct CardTypeInfo {
  CardType type;
  const char* name;  // as the state, the driver (in any case) and the replays write it
  // Scene data keys: "<key>UnlockLevel", "<key>SpawnInPoints", "<key>Percentage", "<key>Icon".
  const char* key;
  // A challenge's keys: "enable<Challenge>Card", "<challenge>SpawnProbability", "<challenge>SpawnScore".
  const char* challengeKey;
  bool dealt;           // the level system deals it from its pool (Undo, Wild, Bomby)
  bool wholeFace;       // its icon is the card's whole face, with no number (the Wild)
  int unlockLevel;      // the first level that deals it, or whose level-up presents it; 0: none
  const char* icon;     // the level-up panel's sprite until the scene data names one
  const char* panelTitle;  // the level-up panel's caption
  const char* panelTerm;   // its body text; none: the panel keeps the one before
  // The introduction the first time it is dealt, and the preference that marks it seen; none: never introduced.
  const char* introTitle;
  const char* introBody;
  const char* introducedKey;
  // Dealt by the level system only while diamonds earn and buy (the Diamond).
  bool dealtForDiamonds = false;
};

// In the order of CardType from Undo on: Undo, Wild, Rocky, Bomby, Diamond.
extern const std::array<CardTypeInfo, kPowerUpTypes> kCardTypes;

// Where a power-up type sits in kCardTypes and in every per-type array (the
// saved pools among them); none for Normal or a value no type has.
std::optional<std::size_t> PowerUpIndex(CardType type);
// Its row; none for Normal.
const CardTypeInfo* InfoOf(CardType type);
// "Normal", "Undo", "Wild", ...
const char* CardTypeName(CardType type);
// A type by name in any case; none for a name no type has.
std::optional<CardType> CardTypeNamed(std::string_view name);

// How a power-up comes into play: the tuning the scene data, a challenge or
// the developer panel sets, and the pool the experience feeds.
struct PowerUpRules {
  bool enabled = true;    // dealt at all (EnableBombCard, a challenge's enable flags)
  int unlockLevel = 999;
  int spawnInPoints = 0;  // points the pool must hold per unit of score multiplier before it can come
  float percentage = 0;   // chance per dealt card once the pool holds enough
  std::string icon;       // the level-up panel's sprite
  int points = 0;         // the pool the experience feeds from the unlock level on
  bool operator==(const PowerUpRules&) const = default;
};
using PowerUpTable = std::array<PowerUpRules, kPowerUpTypes>;
// The pools, one per type in kCardTypes's order, as the saved game holds them.
using PowerUpPoints = std::array<int, kPowerUpTypes>;

// Each type's rules as the table gives them before any scene data.
PowerUpTable DefaultPowerUps();
// Every type switched off: a challenge's until its catalogue entry switches one on.
PowerUpTable NoPowerUps();

}  // namespace cascade
