#pragma once
// --watch: content edits picked up while the game runs. The watcher looks at the content folder
// at most twice a second; a change is read and put through every --check-content check first.
// A bad edit is reported (in the log, and on screen by the banner below) and the game keeps
// the content it runs on; a good one asks the app to rebuild the game on the new content, in
// the scene it was in, with the settings store (the level ID, the wallet) as it was.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Signal.h"

namespace engine {
class Engine;
}

class ContentWatcher {
 public:
  enum class Outcome { Unchanged, Good, Bad };

  explicit ContentWatcher(std::filesystem::path dir);

  // Looks again when `interval` seconds have passed since the last look (by `nowSeconds`, any
  // steady clock); Good or Bad once per change.
  Outcome Poll(double nowSeconds, double interval = 0.5);
  // The last bad edit's problems, one per line, naming the file and the place; empty after a good one.
  const std::string& problems() const { return problems_; }

 private:
  using Signature = std::map<std::string, std::pair<std::int64_t, std::uintmax_t>>;  // path: mtime, size
  Signature Scan() const;

  std::filesystem::path dir_;
  Signature seen_;
  double lastLook_ = -1e300;
  std::string problems_;
};

// Shows a refused edit's first problems in a red strip at the top of the screen while it is
// connected (the app keeps it until the next good edit).
engine::Connection ShowRefusedEdit(engine::Engine& engine, const std::string& problems);
