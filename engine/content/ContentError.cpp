/*
 * Collects content problems in the order they were added, dropping repeats, and formats them as
 * text. Separately, it picks the candidate name nearest to a misspelled one by case-insensitive
 * edit distance and words it as a suffix for a message.
 */
#include "engine/content/ContentError.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace engine {

std::string ContentError::ToString() const {
  if (pointer.empty()) return fmt::format("{}: {}", file, message);
  return fmt::format("{}: at {}: {}", file, pointer, message);
}

void ContentErrors::Add(std::string file, std::string pointer, std::string message) {
  ContentError e{std::move(file), std::move(pointer), std::move(message)};
  // The formatted text is the duplicate key, so it must be built before the move below empties the
  // entry.
  if (!seen_.insert(e.ToString()).second) return;
  items_.push_back(std::move(e));
}

std::string ContentErrors::ToString() const {
  std::string out;
  for (auto& e : items_) {
    out += e.ToString();
    out += '\n';
  }
  return out;
}

namespace {
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The casts matter: tolower is undefined for negative char values, which non-ASCII bytes can
      // give.
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (same ? 0 : 1)});
    }
    // The finished row is now in prev, which also holds the answer when a is empty.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}
}  // namespace

std::string NearestName(std::string_view name, const std::vector<std::string>& candidates) {
  std::string best;
  size_t bestDistance = SIZE_MAX;
  for (auto& c : candidates) {
    const size_t d = Distance(name, c);
    // Strict comparison, so the earliest candidate wins a tie.
    if (d < bestDistance) bestDistance = d, best = c;
  }
  // Close enough to be a slip: at most a third of the name, and at least one letter.
  const size_t limit = std::max<size_t>(2, name.size() / 3);
  // Names under 9 letters allow 2 edits, 12 letters allow 4; no candidates leaves SIZE_MAX, hence
  // "".
  return bestDistance <= limit ? best : std::string();
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates) {
  std::string n = NearestName(name, candidates);
  return n.empty() ? std::string() : fmt::format(", did you mean \"{}\"?", n);
}

}  // namespace engine
