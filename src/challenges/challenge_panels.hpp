#pragma once
// The challenge list, the info panel, the result popup and the progress bar
// shown in place of the level bar during a challenge.
#include <string>
#include <vector>

#include "app/challenge_list.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"
#include "popups/popup.hpp"

namespace eng {
class Text;
class Image;
class Button;
class Slider;
class RectTransform;
class GridLayoutGroup;
class LocalizedText;
class GameObject;
}  // namespace eng

namespace cascade {

class Challenge;
class ChallengeInfoPanel;
class ChallengeUIItem;
class LevelManager;

// The goal and the budget in the player's language: "Score 5,000 with 60 cards".
std::string ChallengeGoalText(const Challenge& challenge);
// The challenge's name in the player's language (the term "ChallengeName"
// with its text's number, "ChallengeName04"), else as the catalogue writes it.
std::string ChallengeNameText(const Challenge& challenge);

class ChallengesPanel : public ChallengeList {
 public:
  eng::Ref<::cascade::ChallengeInfoPanel> ChallengeInfoPanel;
  eng::Ref<eng::Text> UnlockText;
  eng::Ref<eng::RectTransform> Content;
  eng::PrefabRef ItemTemplate;
  std::vector<eng::Ref<ChallengeUIItem>> ChallengeUIItems;
  eng::Ref<eng::GridLayoutGroup> ItemGrid;
  bool m_challanegesOpen = false;

  void Update() override;
  void InitializeChallenges(std::vector<Challenge>* challenges);
  void DeleteUIContent();
  void Add(Challenge& challenge);
  void AdjustContentSize();
  void Show() override;
  void Hide() override;
  void OnChallengeClicked(ChallengeUIItem& item);

  // ChallengeList
  void InitializeAll() override;
  void ShowInfo(::cascade::Challenge* challenge) override;
};

class ChallengeUIItem : public eng::Component {
 public:
  eng::Ref<eng::Image> Border;
  eng::Ref<eng::Image> Star;
  eng::Ref<eng::Text> Number;
  eng::Ref<eng::Image> Badge;
  eng::Ref<eng::Text> Name;
  eng::Ref<eng::Text> Kind;
  eng::Ref<eng::Text> Goal;
  eng::Ref<eng::Text> Reward;
  ::cascade::Challenge* Challenge = nullptr;  // a catalogue record: it outlives the item
  bool Done = false;

  void Start() override;
  void UpdateItem(int number);
};

class ChallengeInfoPanel : public eng::Component {
 public:
  eng::Ref<LevelManager> levelManager;
  ::cascade::Challenge* Challenge = nullptr;
  eng::Ref<eng::LocalizedText> challengeText;
  // What the goal and the budget say, beside the description.
  eng::Ref<eng::Text> goalText;
  // "Challenge 4": the challenge's place in the catalogue.
  eng::Ref<eng::Text> numberText;

  void Show(::cascade::Challenge* challenge);
  void Close();
  void StartChallenge();
};

class ChallengesPopupPanel : public ChallengePopup {
 public:
  eng::Ref<eng::GameObject> completed;
  eng::Ref<eng::GameObject> failed;
  eng::Ref<eng::Button> callToAction;
  eng::Ref<eng::Button> closeWindow;
  std::string playSprite = "Play";
  std::string restartSprite = "Restart";
  // The call-to-action's caption follows its sprite: next after a win, retry after a loss.
  eng::Ref<eng::LocalizedText> callToActionText;
  std::string nextTerm = "ChallengeNext";
  std::string retryTerm = "ChallengeRetry";
  Challenge* challenge = nullptr;
  bool challengeCompleted = false;
  // The part that is shown and hidden (this object by default).
  eng::Ref<eng::GameObject> Container;
  eng::Ref<eng::Text> scoreText;

  void Awake() override;
  void Update() override;
  void SetChallenge(::cascade::Challenge* completedChallenge) override { challenge = completedChallenge; }
  void Show() override;
  void Hide() override;
  void OnClose();
  void OnCTAPress();
  bool shown() const { return shown_; }

 private:
  void ShowScore();
  // The win or the loss: its panel, call-to-action sprite and caption, close control.
  void ShowOutcome(bool won);
  bool shown_ = false;
};

class ChallengeProgressPanel : public eng::Component {
 public:
  eng::Ref<eng::Image> ProgressFill;
  eng::Ref<eng::Image> ProgressBackground;
  eng::Ref<eng::Image> LeftSquare;
  eng::Ref<eng::Slider> ProgressSlider;
  float damping = 2;
  float target = 0;
  bool updating = false;
  // The goal at the bar's end, the current challenge's target score.
  eng::Ref<eng::Text> goalText;

  void Start() override;
  void Update() override;
  void SetProgress(float progress);
  void UpdateColors(eng::Color fill);
};

}  // namespace cascade
