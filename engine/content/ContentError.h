#pragma once
// Problems found in content files: the file, the place inside it (a JSON pointer) and what is
// wrong, with the nearest valid name where one was misspelled.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

struct ContentError {
  std::string file;
  std::string pointer;  // JSON pointer, "" for the whole file
  std::string message;
  std::string ToString() const;
};

class ContentErrors {
 public:
  // A problem already listed (same file, place and words) is not listed twice: a template's
  // rules are checked again wherever it is instantiated.
  void Add(std::string file, std::string pointer, std::string message);
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const std::vector<ContentError>& items() const { return items_; }
  std::string ToString() const;  // one line per problem

 private:
  std::vector<ContentError> items_;
  std::unordered_set<std::string> seen_;
};

// The candidate closest to `name` by edit distance, or "" when none is close enough to suggest.
std::string NearestName(std::string_view name, const std::vector<std::string>& candidates);
// ", did you mean \"x\"?" or "".
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace engine
