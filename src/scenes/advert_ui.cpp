/*
 * Builds the advert overlay once from scene data, then drives it while an advert runs. Present
 * stores the publisher, paints the art in the current theme's colours and shows the container.
 * Update reads the publisher's remaining seconds for the ring and the number, and bobs the cards.
 * Dismiss hides the container and clears from_, the pointer that also tells Update whether there
 * is work to do. Close only asks the publisher to end the advert; it hides nothing itself.
 */
#include "scenes/advert_ui.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/global.hpp"
#include "board/board_look.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/scene_data.hpp"
#include "scenes/ui_builder.hpp"
#include "themes/theme.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

namespace {

struct AdvertCard {
  int value = 1;
  eng::Vec2 position;
  float rotation = 0;
  eng::Vec2 size{200, 266};
};
SCENE_DATA_STRUCT(AdvertCard, value, position, rotation, size)

eng::Color Faded(eng::Color c, float a) { return {c.r, c.g, c.b, a}; }

// Dark ink on a light colour, white on a dark one.
eng::Color InkOn(eng::Color c) {
  // Green weighs most and blue least, as the eye sees them. The fallback accent (0.95, 0.65, 0.25)
  // gives 0.284 + 0.382 + 0.029 = 0.69, over 0.6, so it gets dark ink.
  float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return luma > 0.6f ? eng::Color{0.11f, 0.13f, 0.2f, 1} : eng::Color::White();
}

template <class List>
eng::Color PerValue(const List& list, int value, eng::Color fallback) {
  // Values count from 1, so value 1 reads entry 0. For value 0 the index wraps to a huge number,
  // and the tests below turn it away before the list is read. A clear entry counts as unset and
  // gives the fallback too.
  auto i = static_cast<std::size_t>(value - 1);
  return value >= 1 && i < list.size() && !IsClear(list[i]) ? list[i] : fallback;
}

}  // namespace

void AdvertScreen::Present(eng::LocalPublisher& from) {
  from_ = &from;
  shownFor_ = 0;
  if (ThemeSelector* themes = Global::Themes()) Paint(themes->GetCurrentTheme());
  if (Container) Container->SetActive(true);
  // Run at once, so the ring, the number and the cards hold this advert's values and not those
  // left by the last one.
  Update();
}

void AdvertScreen::Dismiss() {
  from_ = nullptr;
  if (Container) Container->SetActive(false);
}

void AdvertScreen::Close() {
  // from_ is a raw pointer, so Installed is asked before it is followed. It stays set here, and
  // Update keeps running until Dismiss clears it.
  if (from_ && eng::PublisherSdk::Installed(from_)) from_->CloseAdvert();
}

void AdvertScreen::Paint(const Theme& theme) {
  eng::Color accent = IsClear(theme.AdIconBG) ? eng::Color{0.95f, 0.65f, 0.25f, 1} : theme.AdIconBG;
  eng::Color ink = IsClear(theme.SecondaryColor) ? eng::Color::White() : theme.SecondaryColor;
  eng::Color back = IsClear(theme.PrimaryColor) ? eng::Color{0.11f, 0.13f, 0.2f, 1} : theme.PrimaryColor;
  // A soft halo of the theme's ink behind the cards; the accent is kept for what counts.
  if (Glow) Glow->color = Faded(ink, 0.035f);
  if (GlowInner) GlowInner->color = Faded(ink, 0.045f);
  if (Badge) Badge->color = accent;
  if (BadgeText) BadgeText->color = InkOn(accent);
  if (Ring) Ring->color = accent;
  if (RingTrack) RingTrack->color = Faded(ink, 0.16f);
  if (Title) Title->color = IsClear(theme.LogoTitleColor) ? ink : theme.LogoTitleColor;
  if (CloseRing) CloseRing->color = ink;
  if (CloseFill) CloseFill->color = back;
  if (CloseIcon) CloseIcon->color = ink;
  for (auto& c : Cards) {
    if (c.body) {
      c.body->color = PerValue(theme.CardColors, c.value, accent);
      // A theme without its own card body leaves the sprite already on the card.
      if (!theme.CardBody.empty()) c.body->sprite = theme.CardBody;
    }
    if (c.border) c.border->color = PerValue(theme.CardBorderColor, c.value, eng::Color::White());
    if (c.face) c.face->color = PerValue(theme.cardFontColor, c.value, back);
  }
}

void AdvertScreen::Update() {
  if (!from_) return;
  if (!eng::PublisherSdk::Installed(from_)) {
    Dismiss();
    return;
  }
  // The game's clock stands still under the advert: everything here runs unscaled.
  shownFor_ += eng::time().unscaledDeltaTime;
  // A length of zero or less is replaced by 1, so the division for the ring has a usable divisor.
  // With 30 seconds in all and 12 left the ring is filled to 0.4.
  float total = from_->advertSeconds > 0 ? from_->advertSeconds : 1;
  float left = from_->AdvertSecondsLeft();
  if (Ring) Ring->fillAmount = std::clamp(left / total, 0.0f, 1.0f);
  // Rounded up, so 4.2 seconds left reads 5, and 0 appears only when no time is left.
  if (Seconds) Seconds->text = std::to_string(static_cast<int>(std::ceil(std::max(left, 0.0f))));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    auto* rt = Cards[i].body ? Cards[i].body->rectTransform() : nullptr;
    if (!rt) continue;
    // The cards share one speed but stand 1.3 radians apart, so they rise one after another. At
    // 2.2 radians a second a full bob takes about 2.9 seconds.
    float phase = shownFor_ * 2.2f + static_cast<float>(i) * 1.3f;
    // Measured from home and not from the current position, so the offsets never add up and the
    // cards cannot drift.
    rt->anchoredPosition = Cards[i].home + eng::Vec2{0, std::sin(phase) * bob};
  }
}

void BuildAdvertUi() {
  const SceneData d = SceneData::Load("advert");
  // Returning here means no AdvertScreen component is added, and so none registers itself as the
  // presenter.
  if (!d.Has("root")) {
    eng::Log::Warning("Scene data: no advert screen; adverts run without one");
    return;
  }
  auto* canvas = ui::MakeCanvas(d["canvas"]);
  auto& screen = canvas->AddComponent<AdvertScreen>();
  ui::Nodes nodes;
  ui::BuildNodes(canvas, d["root"], nodes);
  screen.Container = &nodes.Object("AdvertContainer");
  screen.Glow = &nodes.Get<eng::Image>("AdvertGlow");
  screen.GlowInner = &nodes.Get<eng::Image>("AdvertGlowInner");
  screen.Badge = &nodes.Get<eng::Image>("AdvertBadge");
  screen.BadgeText = &nodes.Get<eng::Text>("AdvertBadgeText");
  screen.Title = &nodes.Get<eng::Text>("AdvertTitle");
  screen.Ring = &nodes.Get<eng::Image>("AdvertRing");
  screen.Ring->fillMethod = eng::FillMethod::Radial360;
  screen.Ring->fillOrigin = 2;  // from the top, running clockwise
  screen.RingTrack = &nodes.Get<eng::Image>("AdvertRingTrack");
  screen.Seconds = &nodes.Get<eng::Text>("AdvertSeconds");
  auto& close = nodes.Get<eng::Image>("AdvertClose");
  screen.CloseRing = &close;
  if (auto* fill = close.transform().Find("Fill")) screen.CloseFill = fill->gameObject()->GetComponent<eng::Image>();
  if (auto* icon = close.transform().Find("Icon")) screen.CloseIcon = icon->gameObject()->GetComponent<eng::Image>();
  AdvertScreen* s = &screen;
  nodes.OnClick("AdvertClose", [s] { s->Close(); });
  d.Override("bob", screen.bob);

  eng::GameObject* fan = &nodes.Object("AdvertCards");
  for (const auto& c : d.Get<std::vector<AdvertCard>>("cards")) {
    std::string name = "AdvertCard " + std::to_string(c.value);
    auto& body = ui::MakeImage(fan, name, "CardBody", eng::Color::White(), {{0.5f, 0.5f}, c.position, c.size});
    body.raycastTarget = false;
    body.transform().SetLocalEulerAngles({0, 0, c.rotation});
    auto& border = ui::MakeImage(body.gameObject(), "Border", "CardBorder", eng::Color::White(),
                                 {{0.5f, 0.5f}, {0, 0}, c.size});
    border.raycastTarget = false;
    // Side cards show their number off-centre, away from the card that overlaps them.
    float side = c.position.x > 0 ? 1.0f : c.position.x < 0 ? -1.0f : 0.0f;
    // The value is an exponent: 3 shows as 8. The text starts at 34% of the card's width, 68 for
    // the default 200, and bestFit may adjust it to the box.
    auto& face = ui::MakeText(body.gameObject(), "Face", std::to_string(1 << c.value), c.size.x * 0.34f,
                              eng::Color::White(),
                              {{0.5f, 0.5f}, {side * c.size.x * 0.1f, 0}, {c.size.x * 0.8f, c.size.y * 0.5f}});
    face.bestFit = true;
    face.wrap = false;
    // The position from the data is kept as home, the point Update bobs the card around.
    screen.Cards.push_back({c.value, &body, &border, &face, c.position});
  }
  screen.Container->SetActive(false);
}

}  // namespace cascade
