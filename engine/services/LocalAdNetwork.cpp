/*
 * Plays the part of an ad network inside the game: timers and random draws imitate loading, and an
 * overlay canvas draws the ads. A show call passes through BeginShow, which needs a free screen
 * and a loaded ad, starts the next load and queues a notification for either outcome. OnFrameStart
 * advances the ad on screen, retries a wanted banner and hands the queue to the listener. The
 * overlay's close buttons lead to Close, which hides the ad and queues the last notification.
 * Timing uses the engine's unscaled clock, so the game's time scale does not stretch an ad.
 */
#include "engine/services/LocalAdNetwork.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Palette.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a format is added; the last return covers a value outside the enum.
const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded video";
    case AdFormat::Banner: return "banner";
  }
  return "?";
}

// ---------------------------------------------------------------------------------------------
// Settings text

namespace {

// The whole text must be one finite number: "0.5s" fails because parsing stops at the s, an empty
// text fails at once, and "inf" parses but is turned down by isfinite.
bool ReadFloat(std::string_view text, float& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

// Returns an empty string on success, otherwise the error. Work happens on a copy, so a bad pair
// leaves `out` untouched, and keys not mentioned keep the values `out` came with. Pairs apply from
// left to right: "fill=0.5,rv.fill=1" ends with 1 for rewarded and 0.5 for the others, while the
// reverse order gives 0.5 to all three.
std::string ParseLocalAdSettings(std::string_view text, LocalAdSettings& out) {
  LocalAdSettings s = out;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    // A trailing comma leaves nothing to read and is accepted; an empty pair between two commas
    // has no '=' and is an error. Spaces are not trimmed, so " load" is an unknown key.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return fmt::format("'{}' is not key=value", pair);
    const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
    float v = 0;
    if (!ReadFloat(value, v)) return fmt::format("{}: '{}' is not a number", pair, value);

    const size_t dot = key.find('.');
    const std::string_view scope = dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
    const std::string_view name = dot == std::string_view::npos ? key : key.substr(dot + 1);
    std::vector<LocalAdFormatSettings*> formats;
    // Without a prefix, fill and load go to all three formats. The pointers lead into the copy,
    // not into `out`.
    if (scope.empty()) formats = {&s.interstitial, &s.rewarded, &s.banner};
    else if (scope == "is") formats = {&s.interstitial};
    else if (scope == "rv") formats = {&s.rewarded};
    else if (scope == "banner") formats = {&s.banner};
    else return fmt::format("{}: unknown format '{}' (is, rv or banner)", pair, scope);

    if (name == "fill") {
      if (v < 0 || v > 1) return fmt::format("{}: fill is a share between 0 and 1", pair);
      for (auto* f : formats) f->fill = v;
    } else if (name == "load") {
      if (v < 0 || v > 3600) return fmt::format("{}: load is seconds between 0 and 3600", pair);
      for (auto* f : formats) f->loadSeconds = v;
    } else if (scope.empty() && (name == "close" || name == "video")) {
      if (v < 0 || v > 3600) return fmt::format("{}: {} is seconds between 0 and 3600", pair, name);
      (name == "close" ? s.closeAfter : s.videoSeconds) = v;
    } else if (scope.empty() && name == "seed") {
      if (v < 0) return fmt::format("{}: seed is a whole number of 0 or more", pair);
      s.seed = static_cast<std::uint64_t>(v);
    } else {
      // Also reached by a known key with a prefix it does not take, such as "is.close".
      return fmt::format("{}: unknown key '{}' (fill, load, close, video, seed)", pair, key);
    }
  }
  out = s;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Overlay parts

namespace {

// The overlay's buttons: a tap runs the action.
class AdButton : public Component, public ui::IPointerClickHandler {
 public:
  std::function<void()> onClick;
  void OnPointerClick(const ui::PointerEventData&) override {
    if (onClick) onClick();
  }
};

// An element under `parent`: anchors, size beyond them, offset from them.
SceneObject* Element(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                     Vector2 position = {0, 0}) {
  SceneObject* o = parent.scene().CreateObject(name, &parent);
  ui::RectTransform& r = ui::RequireRect(*o);
  r.SetAnchorMin(anchorMin);
  r.SetAnchorMax(anchorMax);
  r.SetSizeDelta(size);
  r.SetAnchoredPosition(position);
  return o;
}

// Anchors at opposite corners with no extra size keep the element as large as its parent.
SceneObject* Stretch(SceneObject& parent, const char* name) { return Element(parent, name, {0, 0}, {1, 1}, {0, 0}); }

// Images ignore the pointer unless `catches` is set, so decoration does not take taps meant for
// something else.
ui::Image* Fill(SceneObject& o, Color color, float cornerRadius = 0, bool catches = false) {
  auto* image = o.AddComponent<ui::Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  image->raycastTarget = catches;
  return image;
}

ui::Text* Label(SceneObject& parent, const char* name, std::string text, float size, Color color,
                Vector2 anchorMin = {0, 0}, Vector2 anchorMax = {1, 1}, Vector2 boxSize = {0, 0},
                Vector2 position = {0, 0}) {
  SceneObject* o = Element(parent, name, anchorMin, anchorMax, boxSize, position);
  auto* label = o->AddComponent<ui::Text>();
  label->SetText(std::move(text));
  label->fontSize = size;
  label->color = color;
  return label;
}

SceneObject* Button(SceneObject& parent, const char* name, const char* text, Color color, Vector2 anchor,
                    Vector2 position, std::function<void()> onClick) {
  SceneObject* o = Element(parent, name, anchor, anchor, {560, 170}, position);
  // The radius of 85 is half the button's height of 170, which rounds its ends fully.
  Fill(*o, color, 85, /*catches=*/true);
  o->AddComponent<AdButton>()->onClick = std::move(onClick);
  Label(*o, "Label", text, 72, ui::palette::kPaper);
  return o;
}

constexpr Color kBackdrop{0.05f, 0.06f, 0.09f, 0.96f};
// A 320 by 50 banner becomes 960 by 150 units.
constexpr float kUnitsPerDp = 3;  // the overlay's 1080 reference units span a phone's ~360 points

}  // namespace

// ---------------------------------------------------------------------------------------------
// LocalAdNetwork

LocalAdNetwork::LocalAdNetwork(Engine& engine, LocalAdSettings settings)
    : engine_(engine), settings_(settings), draws_(settings.seed) {
  // Full-screen ads load from the start; a banner loads only when the game asks through
  // LoadBanner.
  StartLoad(AdFormat::Interstitial);
  StartLoad(AdFormat::Rewarded);
}

LocalAdNetwork::~LocalAdNetwork() = default;

const LocalAdFormatSettings& LocalAdNetwork::SettingsOf(AdFormat format) const {
  switch (format) {
    case AdFormat::Interstitial: return settings_.interstitial;
    case AdFormat::Rewarded: return settings_.rewarded;
    case AdFormat::Banner: break;
  }
  return settings_.banner;
}

// Replaces the whole load state, so an ad that was ready is dropped and the wait starts again from
// now.
void LocalAdNetwork::StartLoad(AdFormat format) {
  LoadOf(format) = Load{false, engine_.time().unscaledTime + SettingsOf(format).loadSeconds};
}

// One fill draw per finished load at most, so how often the game asks changes nothing.
bool LocalAdNetwork::Poll(AdFormat format) {
  Load& load = LoadOf(format);
  const double now = engine_.time().unscaledTime;
  // A load is settled at the first poll after its time, not by a timer. With a load time of 2 s
  // begun at 10 s, a poll at 12.5 s draws; a miss moves the next draw to 14.5 s. Once ready, it
  // stays ready until StartLoad.
  if (!load.ready && now >= load.readyAt) {
    const float fill = SettingsOf(format).fill;
    // The draw excludes 1, so a fill of 1 succeeds. A fill of 0 skips the draw and leaves the
    // random sequence where it was.
    if (fill > 0 && std::uniform_real_distribution<float>(0, 1)(draws_) < fill)
      load.ready = true;
    else
      load.readyAt = now + std::max(SettingsOf(format).loadSeconds, 0.f);
  }
  return load.ready;
}

bool LocalAdNetwork::IsReady(AdFormat format, std::string_view) {
  // Only one full-screen ad fits at a time, but a banner may be ready beneath it.
  if (format != AdFormat::Banner && showing_ != Showing::None) return false;
  return Poll(format);
}

void LocalAdNetwork::Queue(std::function<void(AdListener&)> notification) { queued_.push_back(std::move(notification)); }

bool LocalAdNetwork::BeginShow(AdFormat format, std::string_view placement) {
  // Copied because the queued notification runs after this call, when the caller's view may no
  // longer be valid.
  const std::string where(placement);
  const bool interstitial = format == AdFormat::Interstitial;
  // With an ad on screen Poll is not reached, so a show that is bound to fail uses up no draw.
  if (showing_ != Showing::None || !Poll(format)) {
    const std::string why = showing_ != Showing::None ? "an ad is already on screen"
                            : interstitial            ? "no interstitial loaded"
                                                      : "no rewarded video loaded";
    Queue([where, why, interstitial](AdListener& l) {
      interstitial ? l.OnInterstitialShowFailed(where, why) : l.OnRewardedShowFailed(where, why);
    });
    return false;
  }
  // Must come before the caller touches the overlay's objects, which are null until the first
  // build.
  Build();
  // Uses up the loaded ad at once, so the next one loads while this one is being watched.
  StartLoad(format);
  showing_ = interstitial ? Showing::Interstitial : Showing::Rewarded;
  placement_ = where;
  shownFor_ = 0;
  Log::InfoF("Local ads: {} on screen", AdFormatName(format));
  Queue([where, interstitial](AdListener& l) {
    interstitial ? l.OnInterstitialOpened(where) : l.OnRewardedOpened(where);
  });
  return true;
}

void LocalAdNetwork::ShowInterstitial(std::string_view placement) {
  if (!BeginShow(AdFormat::Interstitial, placement)) return;
  // No real countdown has the value -1, so the text is written even if the previous ad stopped at
  // the same number.
  countdownShown_ = -1;
  SetCountdown(static_cast<int>(std::ceil(settings_.closeAfter)));
  // With no waiting time the button is there from the first moment; otherwise OnFrameStart reveals
  // it.
  interstitialClose_->SetActive(settings_.closeAfter <= 0);
  interstitial_->SetActive(true);
}

void LocalAdNetwork::ShowRewarded(std::string_view placement) {
  if (!BeginShow(AdFormat::Rewarded, placement)) return;
  // Clears what the previous video left: the earned flag, the full bar and the status text.
  rewarded_ = false;
  progressFill_->SetAnchorMax({0, 1});
  rewardStatus_->SetText("Watch to the end for your reward");
  rewardedScreen_->SetActive(true);
}

// Does nothing when no ad is showing. A tap is routed before this system's frame hook, so the
// closed notification goes out in the same frame. By then any reward is already queued or
// delivered, which keeps it ahead of the closing.
void LocalAdNetwork::Close() {
  const std::string where = placement_;
  const Showing was = showing_;
  showing_ = Showing::None;
  if (was == Showing::Interstitial) {
    interstitial_->SetActive(false);
    Log::Info("Local ads: interstitial closed");
    Queue([where](AdListener& l) { l.OnInterstitialClosed(where); });
  } else if (was == Showing::Rewarded) {
    rewardedScreen_->SetActive(false);
    Log::Info(rewarded_ ? "Local ads: rewarded video closed after its end" : "Local ads: rewarded video closed early");
    Queue([where](AdListener& l) { l.OnRewardedClosed(where); });
  }
}

void LocalAdNetwork::LoadBanner(const BannerRequest& request) {
  bannerRequest_ = request;
  bannerRequested_ = true;
  // With a load time above 0 a banner on screen disappears here, and comes back with the new size
  // and colour once the new load is ready.
  StartLoad(AdFormat::Banner);
  Build();
  RefreshBanner();
}

void LocalAdNetwork::ShowBanner(std::string_view) {
  // The wish is remembered even if nothing has been loaded yet; the banner then appears when its
  // load succeeds.
  bannerWanted_ = true;
  RefreshBanner();
}

void LocalAdNetwork::HideBanner(std::string_view) {
  // The loaded banner is kept, so showing it again needs neither a wait nor another draw.
  bannerWanted_ = false;
  RefreshBanner();
}

bool LocalAdNetwork::closeShown() const {
  // The interstitial's button starts hidden during the countdown, whereas the rewarded video's is
  // there throughout.
  if (showing_ == Showing::Interstitial) return interstitialClose_ && interstitialClose_->activeSelf();
  return showing_ == Showing::Rewarded;
}

bool LocalAdNetwork::bannerShown() const { return banner_ && banner_->activeInHierarchy(); }

void LocalAdNetwork::SetCountdown(int seconds) {
  // Called each frame of an interstitial, so the text is rebuilt only when the whole second
  // changes.
  if (seconds == countdownShown_ || !countdown_) return;
  countdownShown_ = seconds;
  countdown_->SetText(seconds > 0 ? fmt::format("You can close this ad in {}", seconds) : std::string("Thanks for watching"));
}

void LocalAdNetwork::RefreshBanner() {
  if (!banner_) return;
  // Poll comes last so that a banner nobody requested or wants costs no fill draw.
  const bool show = bannerRequested_ && bannerWanted_ && Poll(AdFormat::Banner);
  if (show && !banner_->activeSelf()) {
    const BannerRequest& b = bannerRequest_;
    const Vector2 size = b.sizeDp * kUnitsPerDp;
    const float y = b.atTop ? 1.f : 0.f;
    // A strip across the edge in the background colour, the banner itself centred on it.
    bannerRect_->SetAnchorMin({0, y});
    // Both anchors and the pivot sit on the chosen edge, so the strip spans the width and grows
    // inwards: down from the top, up from the bottom.
    bannerRect_->SetAnchorMax({1, y});
    bannerRect_->SetPivot({0.5f, y});
    bannerRect_->SetSizeDelta({0, size.y});
    banner_->GetComponent<ui::Image>()->color = b.background;
    // Depends on the child name given in BuildBanner; rename both together.
    ui::RectTransform& creative = ui::RequireRect(*banner_->FindChild("Creative"));
    creative.SetSizeDelta({size.x > 0 ? size.x : 1080, size.y});
  }
  if (show != banner_->activeSelf()) {
    banner_->SetActive(show);
    Log::Info(show ? "Local ads: banner shown" : "Local ads: banner hidden");
  }
}

void LocalAdNetwork::OnFrameStart() {
  const float dt = engine_.time().unscaledDeltaTime;
  if (showing_ == Showing::Interstitial) {
    shownFor_ += dt;
    const float left = settings_.closeAfter - shownFor_;
    // Rounded up, so 3.5 s left reads as 4 and 0 appears only when the wait is over.
    SetCountdown(left > 0 ? static_cast<int>(std::ceil(left)) : 0);
    if (left <= 0 && !interstitialClose_->activeSelf()) interstitialClose_->SetActive(true);
  } else if (showing_ == Showing::Rewarded) {
    shownFor_ += dt;
    const float length = std::max(settings_.videoSeconds, 0.f);
    // 2.5 s into a 10 s video gives 0.25. A length of 0 counts as finished, which also avoids
    // dividing by zero.
    const float progress = length > 0 ? std::min(shownFor_ / length, 1.f) : 1.f;
    progressFill_->SetAnchorMax({progress, 1});
    // Progress stays at 1 until the player closes the video, so the flag keeps the reward to one
    // per showing.
    if (progress >= 1 && !rewarded_) {
      rewarded_ = true;
      rewardStatus_->SetText("Reward earned! Tap CLOSE to collect it");
      Log::Info("Local ads: rewarded video watched to its end");
      AdReward reward{"Reward", 1, placement_};
      Queue([reward](AdListener& l) { l.OnRewarded(reward); });
    }
  }
  // This retry brings up a banner whose load finishes after the game's last call.
  if (bannerRequested_ && bannerWanted_ && banner_ && !banner_->activeSelf()) RefreshBanner();

  // Handlers may show the next ad: what they queue waits for the next frame.
  delivering_.swap(queued_);
  // The listener is read again for each notification, so a handler that clears it stops the rest.
  // With no listener they are dropped, not saved for later.
  for (auto& notify : delivering_)
    if (AdListener* l = listener()) notify(*l);
  // Leaves an empty vector for the next swap, so nothing is delivered twice.
  delivering_.clear();
}

// ---------------------------------------------------------------------------------------------
// Building the overlay (once, at the first ad)

void LocalAdNetwork::Build() {
  // The root doubles as the built flag, so every ad call may come through here.
  if (root_) return;
  SceneObject* root = engine_.persistentScene().CreateObject(kRootName);
  root->SetHidden(true);
  ui::RequireRect(*root);
  root->AddComponent<ui::Canvas>()->sortingOrder = settings_.sortingOrder;
  root_ = root;
  BuildBanner(*root);
  BuildInterstitial(*root);
  BuildRewarded(*root);
}

void LocalAdNetwork::BuildInterstitial(SceneObject& root) {
  SceneObject* screen = Stretch(root, "Interstitial");
  // Covers the whole screen, not just the card.
  Fill(*screen, kBackdrop, 0, /*catches=*/true);  // nothing behind the ad takes a tap
  SceneObject* card = Element(*screen, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 1300});
  Fill(*card, ui::palette::kSurface, 48);
  Label(*card, "Title", "Advertisement", 88, ui::palette::kInk, {0, 1}, {1, 1}, {0, 160}, {0, -140});
  SceneObject* art = Element(*card, "Art", {0.5f, 0.5f}, {0.5f, 0.5f}, {760, 520}, {0, 110});
  Fill(*art, ui::palette::kPrimary, 32);
  Label(*art, "Text", "Your game here", 80, ui::palette::kPaper);
  countdown_ = Label(*card, "Countdown", "", 52, ui::palette::kMuted, {0, 0}, {1, 0}, {-80, 90}, {0, 330});
  interstitialClose_ = Button(*card, "Close", "CLOSE", ui::palette::kDanger, {0.5f, 0}, {0, 150}, [this] { Close(); });
  interstitial_ = screen;
  // Built complete but inactive; ShowInterstitial switches it on.
  screen->SetActive(false);
}

void LocalAdNetwork::BuildRewarded(SceneObject& root) {
  SceneObject* screen = Stretch(root, "Rewarded");
  Fill(*screen, kBackdrop, 0, /*catches=*/true);
  Label(*screen, "Title", "Advertisement - rewarded video", 60, ui::palette::kPaper, {0, 1}, {1, 1}, {0, 120}, {0, -200});
  SceneObject* video = Element(*screen, "Video", {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 640}, {0, 200});
  Fill(*video, Color(0.18f, 0.20f, 0.27f, 1), 24);
  Label(*video, "Text", "VIDEO AD", 96, ui::palette::kPaper);
  SceneObject* bar = Element(*screen, "Progress", {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 36}, {0, -170});
  Fill(*bar, Color(1, 1, 1, 0.2f), 18);
  // Both anchors start at the bar's left edge, giving no width. OnFrameStart moves the right
  // anchor to the progress, so 0.25 fills 240 of the bar's 960 units.
  SceneObject* fill = Element(*bar, "Fill", {0, 0}, {0, 1}, {0, 0});
  fill->GetComponent<ui::RectTransform>()->SetPivot({0, 0.5f});
  Fill(*fill, ui::palette::kAccent, 18);
  progressFill_ = fill->GetComponent<ui::RectTransform>();
  rewardStatus_ = Label(*screen, "Status", "", 52, ui::palette::kPaper, {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 100}, {0, -280});
  // Available from the start, so the player can leave early; the reward is then never queued.
  Button(*screen, "Close", "CLOSE", ui::palette::kDanger, {0.5f, 0}, {0, 260}, [this] { Close(); });
  rewardedScreen_ = screen;
  screen->SetActive(false);
}

void LocalAdNetwork::BuildBanner(SceneObject& root) {
  // Only a starting layout: RefreshBanner sets edge, height and colour from the request before the
  // strip is shown.
  SceneObject* strip = Element(root, "Banner", {0, 0}, {1, 0}, {0, 150});
  strip->GetComponent<ui::RectTransform>()->SetPivot({0.5f, 0});
  Fill(*strip, Color::Clear(), 0, /*catches=*/true);  // a tap on the banner is the ad's, not the game's
  SceneObject* creative = Element(*strip, "Creative", {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 150});
  Fill(*creative, Color(1.00f, 0.97f, 0.88f, 1), 12);
  SceneObject* badge = Element(*creative, "Badge", {0, 0.5f}, {0, 0.5f}, {90, 60}, {70, 0});
  Fill(*badge, ui::palette::kAccent, 10);
  Label(*badge, "Text", "Ad", 40, ui::palette::kInk);
  Label(*creative, "Text", "Local test banner", 52, ui::palette::kInk);
  bannerRect_ = strip->GetComponent<ui::RectTransform>();
  banner_ = strip;
  strip->SetActive(false);
}

}  // namespace engine
