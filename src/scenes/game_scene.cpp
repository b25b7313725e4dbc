// The game scene "2_Game_Phone": the board, its templates and its managers,
// laid out on the 1080 x 1920 reference (100 px to a world unit).
#include <algorithm>

#include "app/global.hpp"
#include "board/card.hpp"
#include "challenges/challenge_manager.hpp"
#include "board/card_slot.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "board/undo_button.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "progression/card_back.hpp"
#include "progression/card_multiplier_alt.hpp"
#include "progression/currency_manager.hpp"
#include "progression/discard_button.hpp"
#include "progression/explosion.hpp"
#include "progression/level_system.hpp"
#include "progression/multiplier.hpp"
#include "scenes/scenes.hpp"
#include "scenes/scene_data.hpp"
#include "themes/theme_components.hpp"
#include "themes/theme_selector.hpp"
#include "app/level_manager.hpp"
#include "scenes/ui_builder.hpp"
#include "services/language_manager.hpp"
#include "services/social_man.hpp"
#include "platform/i18n/localized_text.hpp"
#include "ui/game_over_manager.hpp"
#include "ui/gui_man.hpp"
#include "ui/popup_manager.hpp"

namespace cascade {

namespace {

using eng::AnimChannel;
using eng::AnimClip;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

constexpr int kBoardLayer = 8;

eng::SpriteRenderer& AddSprite(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 size,
                               int order, eng::Color color = eng::Color::White(), Vec3 at = {}) {
  auto* go = eng::engine().CreateObject(name, &parent.transform());
  go->transform().localPosition = at;
  auto& r = go->AddComponent<eng::SpriteRenderer>();
  r.sprite = sprite;
  r.size = size;
  r.sortingOrder = order;
  r.color = color;
  return r;
}

AnimClip Clip(const SceneData& durations, const std::string& name, std::vector<eng::AnimTrack> tracks,
              std::function<void()> onEnd, float fallback) {
  AnimClip c;
  c.name = name;
  c.duration = durations.Float(name, fallback);
  // Tracks are authored over one second and stretched to the state's length.
  for (auto& t : tracks)
    for (auto& k : t.keys) k.time *= c.duration;
  c.tracks = std::move(tracks);
  c.onEnd = std::move(onEnd);
  return c;
}

eng::AnimTrack Track(AnimChannel ch, std::vector<eng::Keyframe> keys) { return {ch, std::move(keys)}; }

eng::PrefabRef MakeExplosion(const std::string& name, int count, float speed, float lifetime, float size,
                             float gravity) {
  return eng::MakePrefab(name, [=](GameObject& go) {
    auto& ex = go.AddComponent<Explosion>();
    auto* p = eng::engine().CreateObject("Particles", &go.transform());
    auto& ps = p->AddComponent<eng::ParticleSystem>();
    ps.burstCount = count;
    ps.startSpeed = speed;
    ps.startLifetime = lifetime;
    ps.startSize = size;
    ps.gravityModifier = gravity;
    ps.duration = 0.1f;
    ps.playOnAwake = false;
    ex.particle = &ps;
    p->SetActive(false);
  });
}

eng::PrefabRef MakeCardBack(const SceneData& data) {
  SceneData card = data["card"], durations = data["animation"];
  Vec2 size = card.V2("size", {2.1f, 2.8f});
  return eng::MakePrefab("CardBack", [=](GameObject& go) {
    auto& sr = go.AddComponent<eng::SpriteRenderer>();
    sr.sprite = "CardBack";
    sr.size = size;
    auto& back = go.AddComponent<CardBack>();
    back.cardBackSprite = &sr;
    back.body = &sr;
    auto& anim = go.AddComponent<eng::Animator>();
    CardBack* b = &back;
    anim.AddState(Clip(durations, "Card Back Explode",
                       {Track(AnimChannel::RotY, {{0, 90}, {0.4f, 0}}),
                        Track(AnimChannel::Scale, {{0, 1}, {0.5f, 1.08f}, {1, 0.6f}}),
                        Track(AnimChannel::Alpha, {{0, 1}, {0.6f, 1}, {1, 0}})},
                       [b] { b->RemoveCard(); }, 0.3f));
    anim.AddTrigger("Explode", "Card Back Explode");
  });
}

eng::PrefabRef MakeMultiplierLabel(const SceneData& data) {
  SceneData m = data["multiplierLabel"];
  float timer = m.Float("timer", 2);
  Vec2 size = m.V2("size", {1.3f, 0.7f});
  float textSize = m.Float("textSize", 0.42f);
  return eng::MakePrefab("Multiplier", [=](GameObject& go) {
    auto& frame = AddSprite(go, "Frame", "rounded", {size.x + 0.12f, size.y + 0.12f}, 400, eng::Color::White());
    auto& backing = AddSprite(go, "Backing", "rounded", size, 401);
    auto* t = eng::engine().CreateObject("Text", &go.transform());
    auto& text = t->AddComponent<eng::TextMesh>();
    text.fontSize = textSize;
    text.sortingOrder = 402;
    auto& label = go.AddComponent<Multiplier>();
    label.timer = timer;
    label.frame = &frame;
    label.backing = &backing;
  });
}

eng::PrefabRef MakeCardTemplate(const SceneData& data, eng::PrefabRef cardBack) {
  SceneData card = data["card"], durations = data["animation"];
  Vec2 size = card.V2("size", {2.1f, 2.8f});
  Vec2 boxSize = card.V2("boxSize", size);
  Vec3 attach = card.V3("attachOffset", {0, -0.68f, 0});
  float speed = card.Float("cardSpeed", 14);
  int order = card.Int("order", 100);
  Vec2 numberAt = card.V2("numberPosition", {0, 1.0f});
  float numberSize = card.Float("numberSize", 0.58f);
  Vec2 iconAt = card.V2("iconPosition", {0.66f, 1.02f});
  float iconSize = card.Float("iconSize", 0.46f);
  float glowScale = card.Float("glowScale", 1.18f);
  float speedUp = card.Float("animSpeedUp", 0.4f);
  float clearWait = card.Float("clearWaitTime", 0.5f);
  int flips = card.Int("Flips", 2);
  float flipTime = card.Float("FlipTime", 1), zoom = card.Float("ZoomScale", 2), delay = card.Float("ExplosionDelay", 1);

  return eng::MakePrefab("Card", [=](GameObject& go) {
    go.tag = "Card";
    auto& box = go.AddComponent<eng::BoxCollider2D>();
    box.size = boxSize;
    go.AddComponent<eng::Rigidbody2D>();
    auto& c = go.AddComponent<Card>();
    c.box = &box;
    c.boxSize = boxSize;
    c.attachOffset = attach;
    c.cardSpeed = speed;
    c.animSpeedUp = speedUp;
    c.clearWaitTime = clearWait;
    c.Flips = flips;
    c.FlipTime = flipTime;
    c.ZoomScale = zoom;
    c.ExplosionDelay = delay;
    c.collideLayers.SetLayerMask(eng::LayerBit(kBoardLayer));
    c.cardBack = cardBack;
    c.body = &AddSprite(go, "Body", "CardBody", size, 0);
    c.border = &AddSprite(go, "Border", "CardBorder", size, 1);
    auto& glow = AddSprite(go, "Glow", "DropGlow", size * glowScale, 2);
    glow.SetEnabled(false);
    c.cardDropGlow = &glow;
    auto& icon = AddSprite(go, "Icon", "", {iconSize, iconSize}, 2, eng::Color::White(), {iconAt.x, iconAt.y, 0});
    icon.SetEnabled(false);
    c.PowerUpIcon = &icon;
    auto* num = eng::engine().CreateObject("Number", &go.transform());
    num->transform().localPosition = {numberAt.x, numberAt.y, 0};
    auto& text = num->AddComponent<eng::TextMesh>();
    text.fontSize = numberSize;
    text.sortingOrder = 2;
    c.text = &text;
    c.ChangeOrder(order - 3);

    auto& anim = go.AddComponent<eng::Animator>();
    Card* self = &c;
    anim.AddState(Clip(durations, "Card Idle", {}, nullptr, 0));
    anim.AddState(Clip(durations, "Card Flip Spawn",
                       {Track(AnimChannel::RotY, {{0, 90}, {1, 0}}), Track(AnimChannel::Scale, {{0, 0.92f}, {1, 1}})},
                       [self] { self->SpawnDeckReset(); }, 0.18f));
    anim.AddState(Clip(durations, "Card Move Up",
                       {Track(AnimChannel::OffsetY, {{0, 0}, {1, 0.35f}}),
                        Track(AnimChannel::Scale, {{0, 1}, {1, 1.06f}})},
                       [self] { self->PassToCardAbove(); }, 0.12f));
    anim.AddState(Clip(durations, "Card Shrink", {Track(AnimChannel::Scale, {{0, 1}, {1, 0.88f}})},
                       [self] { self->FinishMerge(); }, 0.09f));
    anim.AddState(Clip(durations, "Card Grow", {Track(AnimChannel::Scale, {{0, 0.88f}, {0.6f, 1.12f}, {1, 1}})},
                       [self] { self->CheckMergeAbove(); }, 0.15f));
    anim.AddState(Clip(durations, "Card Flip",
                       {Track(AnimChannel::RotY, {{0, 0}, {1, 90}}), Track(AnimChannel::Scale, {{0, 1}, {1, 1.1f}})},
                       [self] { self->FlipCard(); }, 0.2f));
    anim.AddState(Clip(durations, "Card Place", {Track(AnimChannel::Scale, {{0, 1.06f}, {1, 1}})}, nullptr, 0.1f));
    anim.AddTrigger("Place", "Card Place");
    anim.SetDefaultState("Card Idle");
  });
}

void BuildColumnBase(GameObject& go, int column, const SceneData& data) {
  SceneData board = data["board"], card = data["card"];
  Vec2 size = card.V2("size", {2.1f, 2.8f});
  go.layer = kBoardLayer;
  auto& box = go.AddComponent<eng::BoxCollider2D>();
  box.size = card.V2("boxSize", size);
  auto& c = go.AddComponent<Card>();
  c.value = 0;
  c.column = column;
  c.Index = 0;
  c.order = 0;
  c.box = &box;
  c.boxSize = box.size;
  // The first card covers its slot; each later one hangs below the last.
  c.attachOffset = {0, 0, 0};
  go.AddComponent<CardSlot>();
  ThemeFG(AddSprite(go, "Slot", board.String("slotSprite", "ColumnSlot"), size, 0, board.Color("slotColor", {1, 1, 1, 0.25f})));
  auto& glow = AddSprite(go, "Glow", "OpenSlotGlow", size * card.Float("glowScale", 1.18f), 1);
  glow.SetEnabled(false);
  c.cardDropGlow = &glow;
}

void BuildDiscardPile(GameObject& go, const SceneData& data) {
  SceneData d = data["discard"];
  Vec2 size = d.V2("size", {2.0f, 2.8f});
  go.tag = "Discard";
  go.layer = kBoardLayer;
  auto& box = go.AddComponent<eng::BoxCollider2D>();
  box.size = size;
  auto& pile = go.AddComponent<DiscardButton>();
  pile.discardTime = d.Float("discardTime", 1);
  pile.clickable = d.Bool("clickable", false);
  pile.border = &AddSprite(go, "Border", "DiscardBase", size, 0, {1, 1, 1, 0.5f});
  auto& glow = AddSprite(go, "Glow", "DropGlow", size * 1.15f, 1);
  glow.SetEnabled(false);
  pile.cardDropGlow = &glow;
  int slots = std::max(1, d.Int("slots", 3));
  for (int i = 0; i < slots; ++i) {
    float x = (i - (slots - 1) / 2.0f) * 0.55f;
    auto* slot = eng::engine().CreateObject("Slot " + std::to_string(i), &go.transform());
    slot->transform().localPosition = {x, -0.75f, 0};
    auto& used = slot->AddComponent<eng::SpriteRenderer>();
    used.sprite = "DiscardSlot";
    used.size = {0.42f, 0.42f};
    used.sortingOrder = 2;
    pile.sR.push_back(&used);
    ThemeFG(AddSprite(*slot, "Icon", "DiscardIcon", {0.3f, 0.3f}, 3, {1, 1, 1, 0.7f}));
  }
  ThemeFG(AddSprite(go, "Icon", "DiscardIcon", {0.9f, 0.9f}, 2, {1, 1, 1, 0.8f}, {0, 0.35f, 0}));
  auto* label = eng::engine().CreateObject("Label", &go.transform());
  label->transform().localPosition = {0, -1.7f, 0};
  auto& text = label->AddComponent<eng::TextMesh>();
  text.text = "DISCARD";
  text.fontSize = 0.32f;
  text.color = {1, 1, 1, 0.75f};
  pile.discardText = &text;
}

// The HUD: score and best score on top, the pause button, the second-chance
// offer and the pause/lose menu over a dimmed board.
void BuildHud(GameManager& gm) {
  auto& e = eng::engine();
  e.CreateObject("EventSystem")->AddComponent<eng::EventSystem>();
  auto* hudObj = e.CreateObject("GUIMan");
  auto& hud = hudObj->AddComponent<GUIMan>();
  hud.scoreSmoothDamp = 60;  // reaches the target at 120 frames per second
  GUIMan* h = &hud;
  GameManager* g = &gm;
  eng::Color white = eng::Color::White(), dim{1, 1, 1, 0.65f};
  eng::Color panel{0.14f, 0.17f, 0.25f, 0.97f}, green{0.3f, 0.76f, 0.54f, 1}, slate{0.23f, 0.27f, 0.38f, 1};

  auto* canvas = ui::MakeCanvas("HUD Canvas", 0);
  auto* root = ui::Fill(canvas, "Root");
  ThemeFG(ui::MakeText(root, "ScoreCaption", "SCORE", 34, dim, {{0.5f, 1}, {0, -60}, {400, 50}}));
  hud.scoreText.push_back(&ThemeFG(ui::MakeText(root, "Score", "0", 84, white, {{0.5f, 1}, {0, -125}, {600, 100}})));
  ThemeFG(ui::MakeText(root, "BestCaption", "BEST", 30, dim, {{0.5f, 1}, {0, -195}, {300, 44}}));
  hud.highScoreText.push_back(&ThemeFG(ui::MakeText(root, "Best", "0", 40, dim, {{0.5f, 1}, {0, -232}, {400, 50}})));
  auto& pause = ui::MakeButton(root, "PauseButton", {1, 1, 1, 0.14f}, "Pause", "", {{0, 1}, {110, -110}, {120, 120}},
                               [h] { h->DisplayPauseMenu(true); });
  ThemeFG(*pause.GetComponent<eng::Image>());
  ThemeFG(*pause.transform().Find("Icon")->gameObject()->GetComponent<eng::Image>());

  auto& undoBtn = ui::MakeButton(root, "UndoButton", green, "", "", {{1, 1}, {-110, -110}, {130, 130}}, nullptr);
  auto& undo = undoBtn.gameObject()->AddComponent<UndoButton>();
  undo.undoButton = &undoBtn;
  undo.undoIcon = &ui::MakeImage(undoBtn.gameObject(), "UndoIcon", "UndoIcon", white, {{0.5f, 0.5f}, {0, 8}, {76, 76}});
  undo.undoIcon->raycastTarget = false;
  undo.videoIcon = &ui::MakeImage(undoBtn.gameObject(), "VideoIcon", "Advert", white, {{0.5f, 0.5f}, {0, 8}, {76, 76}});
  undo.videoIcon->raycastTarget = false;
  undo.Count = &ui::MakeText(undoBtn.gameObject(), "Count", "0", 34, white, {{1, 0}, {-18, 20}, {50, 40}});
  gm.UndoButton = &undo;
  BuildLevelUi(gm, root);

  // The offer at a dead end.
  auto* offer = ui::Fill(canvas, "SecondChance");
  ui::MakeImage(offer, "Dim", "white", {0, 0, 0, 0.55f}, {{0.5f, 0.5f}, {0, 0}, {4000, 4000}});
  auto& box = ThemeBG(ui::MakeImage(offer, "Panel", "rounded", panel, {{0.5f, 0.5f}, {0, 0}, {860, 620}}));
  ThemeFG(ui::MakeText(box.gameObject(), "Title", "NO MOVES LEFT", 64, white, {{0.5f, 1}, {0, -90}, {800, 90}}));
  ThemeFG(ui::MakeText(box.gameObject(), "Body", "Clear three cards from every column and keep going?", 40, dim,
                       {{0.5f, 1}, {0, -220}, {760, 140}}));
  ThemeButton(ui::MakeButton(box.gameObject(), "ContinueButton", green, "Play", "CONTINUE",
                             {{0.5f, 0}, {0, 230}, {560, 130}}, [g] { g->UseSecondChanceToken(); }),
              ButtonRole::play);
  ThemeButton(ui::MakeButton(box.gameObject(), "NoThanksButton", slate, "", "NO THANKS",
                             {{0.5f, 0}, {0, 85}, {420, 100}}, [g] { g->EndGame(); }),
              ButtonRole::restart);
  hud.buySecondChanceContainer = offer;
  offer->SetActive(false);

  // Pause and lose share one panel; after a game over its play button starts anew.
  auto* menu = ui::Fill(canvas, "MenuPanel");
  ui::MakeImage(menu, "Dim", "white", {0, 0, 0, 0.6f}, {{0.5f, 0.5f}, {0, 0}, {4000, 4000}});
  auto& levelBG = ThemeBG(ui::MakeImage(menu, "LevelBG", "rounded", panel, {{0.5f, 0.5f}, {0, 120}, {860, 700}}));
  hud.levelBG = &levelBG;
  hud.levelText = &ui::MakeText(menu, "LevelText", "", 56, white, {{0.5f, 0.5f}, {0, 380}, {800, 90}});
  auto& over = menu->AddComponent<GameOverManager>();
  over.LevelBG = &levelBG;
  over.LevelText = hud.levelText.get();
  auto& levelTerm = hud.levelText->gameObject()->AddComponent<eng::LocalizedText>();
  levelTerm.onModifyLocalization = [](std::string& text) { GameOverManager::OnModifyLocalization(text); };
  levelTerm.SetTerm("LevelReached");
  ui::MakeText(menu, "ScoreCaption", "SCORE", 34, dim, {{0.5f, 0.5f}, {-200, 300}, {360, 50}});
  over.score = &ui::MakeText(menu, "LoseScore", "0", 56, white, {{0.5f, 0.5f}, {-200, 245}, {380, 70}});
  ui::MakeText(menu, "BestCaption", "BEST", 34, dim, {{0.5f, 0.5f}, {200, 300}, {360, 50}});
  over.highScore = &ui::MakeText(menu, "LoseBest", "0", 56, white, {{0.5f, 0.5f}, {200, 245}, {380, 70}});
  auto* icons = ui::Fill(canvas, "MenuIcons");
  // The settings row under the panel: a toggle, then the buttons it shows.
  auto settingsButton = [&](const char* name, const char* icon, float x, std::function<void()> click) {
    auto& b = ui::MakeButton(icons, name, slate, icon, "", {{0.5f, 0.5f}, {x, -305}, {130, 130}}, std::move(click));
    ThemeButton(b, ButtonRole::restart);  // the menu's secondary colours
    return &b;
  };
  settingsButton("SettingsButton", "Info", -380, [h] {
    h->MenuVibrate();
    h->ToggleDisplayMenu();
  });
  hud.InfoBtn = settingsButton("InfoButton", "Hand", -190, [h] { h->DisplayTutorial(true); });
  hud.SoundBtn = settingsButton("SoundButton", "SoundOn", 0, [h] { h->ToggleSound(); });
  hud.soundBtn = hud.SoundBtn;
  hud.vibrationBtn = settingsButton("VibrationButton", "VibrationHigh", 190, [h] { h->CycleVibration(); });
  hud.LeaderboardBtn = settingsButton("LeaderboardButton", "Leaderboard", 380, [h] { h->DisplayLeaderBoard(); });
  hud.GdprBtn = settingsButton("ConsentButton", "Consent", 380, [h] { h->DisplayGDPR(); });
  // Help: how to play, over everything, closed by a tap anywhere.
  auto* help = ui::Fill(canvas, "TutorialPanel");
  ui::MakeButton(help, "TutorialClose", {0, 0, 0, 0.75f}, "", "", {{0.5f, 0.5f}, {0, 0}, {4000, 4000}},
                 [h] { h->DisplayTutorial(false); });
  auto& helpBox = ThemeBG(ui::MakeImage(help, "Panel", "rounded", panel, {{0.5f, 0.5f}, {0, 0}, {900, 900}}));
  helpBox.raycastTarget = false;
  ThemeFG(ui::MakeText(help, "Title", "HOW TO PLAY", 60, white, {{0.5f, 0.5f}, {0, 360}, {820, 90}}));
  ThemeFG(ui::MakeText(help, "Body",
                       "Drag the front card onto a column. Equal cards merge into one of double value, and the "
                       "merge runs on up the column.\n\nA 2048 clears its column and raises your score "
                       "multiplier for good.\n\nThe discard pile takes a card you cannot use. Undo takes back "
                       "your last moves.",
                       40, dim, {{0.5f, 0.5f}, {0, -40}, {800, 640}}));
  hud.tutorialPanel = help;
  ThemeButton(ui::MakeButton(icons, "ResumeButton", green, "Play", "PLAY", {{0.5f, 0.5f}, {0, 120}, {560, 150}},
                             [h] { h->DisplayPauseMenu(false); }),
              ButtonRole::play);
  ThemeButton(ui::MakeButton(icons, "RestartButton", slate, "Restart", "RESTART",
                             {{0.5f, 0.5f}, {0, -70}, {560, 130}}, [g] { g->RestartGame(); }),
              ButtonRole::restart);
  hud.menuPanel = menu;
  hud.MenuIcons = icons;
  BuildThemeUi(gm, hud, root);
}

}  // namespace

void BuildAppRoot() {
  if (Global::instance) return;  // the first app root stays for the whole run
  auto* root = eng::engine().CreateObject("Global");
  root->AddComponent<Global>();
  auto& sound = root->AddComponent<SoundSystem>();
  sound.sfxSource = &root->AddComponent<eng::AudioSource>();
  sound.bgmSource = &root->AddComponent<eng::AudioSource>();
  root->AddComponent<VibrationManager>();
  root->AddComponent<CurrencyManager>();
  root->AddComponent<LanguageManager>();
  auto& social = root->AddComponent<SocialMan>();
  social.AndroidLeaderBoardID = "cascade_best";
  social.IOSLeaderBoardID = "cascade_best";
  root->GetComponent<Global>()->socialMan = &social;
  auto& challenges = root->AddComponent<ChallengeManager>();
  challenges.LoadCatalogue();
  root->GetComponent<Global>()->challenges = &challenges;
}

void BuildGameScene(eng::Scene&) {
  auto& e = eng::engine();
  SceneData data = SceneData::Load("game");
  BuildAppRoot();
  e.CreateObject("ThemeSelector")->AddComponent<ThemeSelector>();

  auto* camObj = e.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->transform().localPosition = data["camera"].V3("position", {0, 0, -10});
  camObj->AddComponent<eng::Camera>().orthographicSize = data["camera"].Float("orthographicSize", 9.6f);
  camObj->AddComponent<eng::GradientBackground>().SetEnabled(false);  // themes with a gradient turn it on
  e.CreateObject("LevelManager")->AddComponent<LevelManager>();

  auto& levels = e.CreateObject("LevelSystem")->AddComponent<LevelSystem>();
  e.CreateObject("PopupManager")->AddComponent<PopupManager>();

  Templates::Register("CardExplosion", MakeExplosion("CardExplosion", 18, 5, 0.5f, 0.16f, 0.6f));
  Templates::Register("WildCardExplosion", MakeExplosion("WildCardExplosion", 30, 7, 0.7f, 0.2f, 0.4f));
  Templates::Register("BombExplosion", MakeExplosion("BombExplosion", 44, 9, 0.8f, 0.24f, 0.8f));
  auto cardBack = MakeCardBack(data);
  auto cardTemplate = MakeCardTemplate(data, cardBack);

  auto* gmObj = e.CreateObject("GameManager");
  auto& gm = gmObj->AddComponent<GameManager>();
  gm.cardTemplate = cardTemplate;
  gm.multiplierTemplate = MakeMultiplierLabel(data);
  gm.lvlSys = &levels;

  SceneData board = data["board"];
  auto xs = board.json().value("columnX", std::vector<float>{-3.6f, -1.2f, 1.2f, 3.6f});
  float y = board.Float("columnY", 5.2f);
  for (int i = 0; i < GameManager::kColumns; ++i) {
    auto* base = e.CreateObject("Column " + std::to_string(i));
    base->transform().localPosition = {i < static_cast<int>(xs.size()) ? xs[i] : 0.0f, y, 0};
    BuildColumnBase(*base, i, data);
    gm.slots[i] = base->GetComponent<Card>();
  }
  gm.MaxColumnSize = board.Int("MaxColumnSize", 10);

  SceneData deckData = data["deck"];
  auto* deckObj = e.CreateObject("Spawn Deck 0");
  deckObj->transform().localPosition = deckData.V3("position", {-2.6f, -6.6f, 0});
  auto& deck = deckObj->AddComponent<Deck>();
  deck.limit = deckData.Int("limit", 2);
  deck.pushDir = deckData.V3("pushDir", {1.5f, 0, 0});
  deck.body = &AddSprite(*deckObj, "Body", "ColumnSlot", deckData.V2("bodySize", {2.3f, 3.0f}), 0);
  auto& deckAnim = deckObj->AddComponent<eng::Animator>();
  Deck* deckPtr = &deck;
  deckAnim.AddState(Clip(data["animation"], "Flip Spawn", {Track(AnimChannel::Scale, {{0, 1}, {0.5f, 0.96f}, {1, 1}})},
                         [deckPtr] { deckPtr->CallSpawnCard(); }, 0.05f));

  auto* pileObj = e.CreateObject("Discard Pile");
  pileObj->transform().localPosition = data["discard"].V3("position", {3.9f, -6.6f, 0});
  BuildDiscardPile(*pileObj, data);

  SceneData badge = data["multiplierBadge"];
  auto* badgeObj = e.CreateObject("Multiplier Badge");
  badgeObj->transform().localPosition = badge.V3("position", {3.9f, 8.2f, 0});
  auto& alt = badgeObj->AddComponent<CardMultiplierAlt>();
  alt.body = &AddSprite(*badgeObj, "Badge", "rounded", badge.V2("size", {1.4f, 0.9f}), 300);
  auto* scoreObj = e.CreateObject("Text", &alt.body->gameObject()->transform());
  auto& badgeText = scoreObj->AddComponent<eng::TextMesh>();
  badgeText.fontSize = 0.5f;
  badgeText.sortingOrder = 301;
  alt.score = &badgeText;
  gm.cardMultiplierSlotAlt = &alt;

  SceneData dealing = data["dealing"];
  auto chances = dealing.json().value("spawnChances", std::vector<int>{});
  for (std::size_t i = 0; i < gm.spawnChances.size() && i < chances.size(); ++i) gm.spawnChances[i] = chances[i];
  gm.spawnEqual = dealing.Int("spawnEqual", -1);
  gm.spawnHighCards = dealing.Bool("spawnHighCards", true);
  gm.highCardsTrigger = dealing.Int("highCardsTrigger", 4);
  auto range = dealing.json().value("highCardsRange", std::vector<int>{7, 10});
  if (range.size() == 2) gm.highCardsRange = {range[0], range[1]};
  gm.spawnCards = dealing.Bool("spawnCards", false);
  gm.EnablePowerUpPopups = dealing.Bool("EnablePowerUpPopups", false);

  SceneData play = data["play"];
  gm.holdTime = play.Float("holdTime", 0.1f);
  gm.pointerOffset = play.Float("pointerOffset", 2);
  gm.moveCards = play.Bool("moveCards", false);
  auto tr = play.json().value("timeRange", std::vector<float>{0, 0});
  if (tr.size() == 2) gm.timeRange = {tr[0], tr[1]};
  gm.waitTime = play.Float("waitTime", 2);
  gm.secondChanceDestroyNo = play.Int("secondChanceDestroyNo", 3);
  gm.MaxUndo = play.Int("MaxUndo", 2);
  gm.SaveFileVersion = play.Int("SaveFileVersion", 1);
  gm.MergeExplosions = play.Bool("MergeExplosions", true);
  gm.PowerUpExplosions = play.Bool("PowerUpExplosions", true);
  gm.VFX2048MergeWithScore = play.Bool("VFX2048MergeWithScore", false);

  BuildHud(gm);
}

void RegisterScenes(eng::Engine& e) {
  e.RegisterScene(kMainMenuScene, BuildMainMenuScene);
  e.RegisterScene(kGameScene, BuildGameScene);
}

}  // namespace cascade
