/*
 * Detects content edits by comparing snapshots of the folder, checks the changed files apart from
 * the running game, and draws the problems of a refused edit over the picture. Poll drives the
 * watcher: it scans, compares, then checks, and keeps the error text for problems().
 */
#include "app/HotReload.h"

#include <system_error>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"
#include "game/Game.h"

// The first scan is the baseline, so files already there don't count as a change. It reads dir_,
// which must therefore stay declared before seen_.
ContentWatcher::ContentWatcher(std::filesystem::path dir) : dir_(std::move(dir)), seen_(Scan()) {}

ContentWatcher::Signature ContentWatcher::Scan() const {
  Signature s;
  std::error_code ec;
  // The error code keeps a missing or unreadable folder from throwing; the walk just ends with
  // what it has gathered.
  for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const auto time = it->last_write_time(ec).time_since_epoch().count();
    s[it->path().lexically_relative(dir_).string()] = {static_cast<std::int64_t>(time), it->file_size(ec)};
  }
  return s;
}

ContentWatcher::Outcome ContentWatcher::Poll(double now, double interval) {
  if (now - lastLook_ < interval) return Outcome::Unchanged;
  lastLook_ = now;
  Signature current = Scan();
  if (current == seen_) return Outcome::Unchanged;
  // Stored before the check, so a bad edit is reported once and not looked at again until the
  // files change.
  seen_ = std::move(current);
  // The same checks as --check-content, on a registry of their own: the running game is untouched.
  engine::TypeRegistry types;
  engine::RegisterEngineTypes(types);
  RegisterGameTypes(types);
  auto files = engine::Content::ReadFolder(dir_);
  if (files) {
    if (auto checked = engine::Content::Check(types, std::move(files).value()); checked) {
      problems_.clear();
      engine::Log::InfoF("Content changed in {}: the game is rebuilt on it.", dir_.string());
      return Outcome::Good;
    } else {
      problems_ = checked.error().ToString();
    }
  } else {
    problems_ = files.error().ToString();
  }
  engine::Log::ErrorF("Content edit refused; the game keeps the content it runs on:\n{}", problems_);
  return Outcome::Bad;
}

engine::Connection ShowRefusedEdit(engine::Engine& engine, const std::string& problems) {
  std::string text = "Content edit refused (the game keeps its content):\n" + problems;
  // The drawer runs on later frames, so it captures its own copy of the text.
  return engine.Get<engine::RenderWorld>().AddOverlayDrawer([text](engine::Overlay& o) {
    const float height = static_cast<float>(o.height()) * 0.18f;
    const engine::Rect strip{0, static_cast<float>(o.height()) - height, static_cast<float>(o.width()), height};
    o.FillRect(strip, engine::Color(0.55f, 0.05f, 0.05f, 0.92f));
    engine::TextStyle style;
    // A window 540 wide gives size 15; below 504 the floor of 14 holds.
    style.size = std::max(14.f, static_cast<float>(o.width()) / 36.f);
    style.align = engine::TextAlign::Left;
    style.verticalAlign = engine::VerticalAlign::Top;
    style.wrap = true;
    const engine::Rect box{strip.x + 12, strip.y + 8, strip.width - 24, strip.height - 16};
    o.PushClip(strip);
    o.DrawText(text, box, style);
    o.PopClip();
  });
}
