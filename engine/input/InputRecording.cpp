/*
 * Writes a run's input to a text file, reads it back, and supplies the two sources that capture
 * and replay it. Save leaves out a frame that equals the one before, and Load fills each gap by
 * copying the last frame it has, so the two must agree on what a frame line carries. Words are
 * split at whitespace, which is why free text goes through hex and empty text through "-".
 * RecordingInput appends to a recording as frames are polled; ReplayInput walks one by index.
 */
#include "engine/input/InputRecording.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

constexpr const char* kMagic = "throng-input";
constexpr int kVersion = 2;  // 2 added the focus; 1 is still read (always focused)

// Two digits per byte, high half first: "Fire1" becomes 4669726531. The loop takes unsigned chars
// because a negative char would index outside `digits`. An empty result becomes "-", as reading
// with >> would skip an empty word and take the next one in its place.
std::string Hex(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
  return out.empty() ? "-" : out;  // never an empty word
}

// The inverse of Hex. An odd length is refused, and so is a pair like "4g", where strtol stops at
// the g and `end` does not reach the terminator. On failure `out` may hold the bytes decoded so
// far.
bool Unhex(const std::string& hex, std::string& out) {
  out.clear();
  if (hex == "-") return true;
  if (hex.size() % 2) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    out += static_cast<char>(v);
  }
  return true;
}

// Widening a float to double loses nothing and %a writes the binary value in full, so ParseFloat
// gets the same float back: 0.5 is written as 0x1p-1.
std::string HexFloat(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", v);
  return buffer;
}

// The whole word must be a number. The empty test is needed because strtof on "" leaves `end` at
// the terminator, which would look like success. `out` is written even when this returns false.
bool ParseFloat(const std::string& word, float& out) {
  char* end = nullptr;
  out = std::strtof(word.c_str(), &end);
  return !word.empty() && *end == 0;
}

// Must compare every field that Save writes in a frame line: a change in a field missing here
// would be dropped with the skipped line. Buttons compare in order, so the same buttons in another
// order count as a different frame.
bool SameFrame(const InputSnapshot& a, const InputSnapshot& b) {
  return a.pointerHeld == b.pointerHeld && a.pointerWentDown == b.pointerWentDown && a.pointerWentUp == b.pointerWentUp &&
         a.pointerPosition == b.pointerPosition && a.scrollDelta == b.scrollDelta && a.screenWidth == b.screenWidth &&
         a.screenHeight == b.screenHeight && a.focused == b.focused && a.buttonsHeld == b.buttonsHeld;
}

}  // namespace

Result<void> InputRecording::Save(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return Fail("cannot write " + file.string());
  out << kMagic << ' ' << kVersion << '\n';
  out << "seed " << seed << '\n';
  out << "dt " << HexFloat(fixedDeltaTime) << '\n';
  out << "content " << (contentFingerprint.empty() ? "-" : contentFingerprint) << '\n';
  out << "store " << store.size() << '\n';
  for (const auto& [key, value] : store) {
    if (const int* i = std::get_if<int>(&value)) out << "i " << Hex(key) << ' ' << *i << '\n';
    else if (const float* f = std::get_if<float>(&value)) out << "f " << Hex(key) << ' ' << HexFloat(*f) << '\n';
    else out << "s " << Hex(key) << ' ' << Hex(std::get<std::string>(value)) << '\n';
  }
  out << "frames " << frames.size() << '\n';
  for (size_t n = 0; n < frames.size(); ++n) {
    const InputSnapshot& s = frames[n];
    if (n > 0 && SameFrame(s, frames[n - 1])) continue;
    out << n << ' ' << s.pointerHeld << ' ' << s.pointerWentDown << ' ' << s.pointerWentUp << ' '
        << HexFloat(s.pointerPosition.x) << ' ' << HexFloat(s.pointerPosition.y) << ' ' << HexFloat(s.scrollDelta) << ' '
        << s.screenWidth << ' ' << s.screenHeight << ' ' << s.focused << ' ' << s.buttonsHeld.size();
    for (const std::string& b : s.buttonsHeld) out << ' ' << Hex(b);
    out << '\n';
  }
  // Pushes buffered text out now, so that a write error shows in the stream's state while it can
  // still be reported; the destructor would drop it.
  out.flush();
  if (!out) return Fail("cannot write " + file.string());
  return {};
}

Result<InputRecording> InputRecording::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return Fail("cannot read " + file.string());
  InputRecording r;
  std::string line;
  int lineNo = 0;
  const auto bad = [&](const std::string& what) {
    return Fail(file.string() + ":" + std::to_string(lineNo) + ": " + what);
  };
  // Gives each line a fresh stream, so that neither leftover words nor a failed read carries over
  // to the next line. `lineNo` moves along with it for the messages of `bad`.
  const auto next = [&](std::istringstream& words) {
    if (!std::getline(in, line)) return false;
    ++lineNo;
    words = std::istringstream(line);
    return true;
  };
  std::istringstream w;
  std::string word, key, value;
  int version = 0;
  if (!next(w) || !(w >> word >> version) || word != kMagic) return bad("not an input recording");
  if (version < 1 || version > kVersion)
    return bad("recording format " + std::to_string(version) + ", this build reads 1 to " + std::to_string(kVersion));
  if (!next(w) || !(w >> word >> r.seed) || word != "seed") return bad("expected the seed");
  // Written as !(step > 0) rather than step <= 0 so that a NaN is refused too.
  if (!next(w) || !(w >> word >> value) || word != "dt" || !ParseFloat(value, r.fixedDeltaTime) || !(r.fixedDeltaTime > 0))
    return bad("expected the frame step");
  if (!next(w) || !(w >> word >> r.contentFingerprint) || word != "content") return bad("expected the content fingerprint");
  if (r.contentFingerprint == "-") r.contentFingerprint.clear();
  size_t count = 0;
  if (!next(w) || !(w >> word >> count) || word != "store") return bad("expected the stored values");
  for (size_t i = 0; i < count; ++i) {
    std::string kind, hexKey;
    if (!next(w) || !(w >> kind >> hexKey >> value) || !Unhex(hexKey, key)) return bad("expected a stored value");
    if (kind == "i") {
      char* end = nullptr;
      const long v = std::strtol(value.c_str(), &end, 10);
      if (*end) return bad("not a whole number");
      r.store.emplace_back(key, static_cast<int>(v));
    } else if (kind == "f") {
      float f = 0;
      if (!ParseFloat(value, f)) return bad("not a number");
      r.store.emplace_back(key, f);
    } else if (kind == "s") {
      std::string text;
      if (!Unhex(value, text)) return bad("not a hex string");
      r.store.emplace_back(key, text);
    } else {
      return bad("unknown stored value kind " + kind);
    }
  }
  size_t frameCount = 0;
  if (!next(w) || !(w >> word >> frameCount) || word != "frames") return bad("expected the frame count");
  r.frames.reserve(frameCount);
  while (next(w)) {
    if (line.empty()) continue;
    size_t n = 0;
    InputSnapshot s;
    std::string x, y, scroll;
    size_t buttons = 0;
    // The three floats are read as words and go through ParseFloat, because stream extraction does
    // not dependably read hex floats. A version 1 line skips the focus column, and `s.focused`
    // keeps its default of true.
    if (!(w >> n >> s.pointerHeld >> s.pointerWentDown >> s.pointerWentUp >> x >> y >> scroll >> s.screenWidth >>
          s.screenHeight) ||
        (version >= 2 && !(w >> s.focused)) || !(w >> buttons) ||
        !ParseFloat(x, s.pointerPosition.x) || !ParseFloat(y, s.pointerPosition.y) || !ParseFloat(scroll, s.scrollDelta))
      return bad("expected a frame");
    if (n < r.frames.size() || n >= frameCount || (r.frames.empty() && n > 0))
      return bad("frame " + std::to_string(n) + " is out of order");
    for (size_t b = 0; b < buttons; ++b) {
      std::string name;
      if (!(w >> word) || !Unhex(word, name)) return bad("expected a button name");
      s.buttonsHeld.push_back(std::move(name));
    }
    // Frames the file leaves out are like the one before them.
    while (r.frames.size() < n) r.frames.push_back(r.frames.back());
    r.frames.push_back(std::move(s));
  }
  // Guards the back() below. Frames after the last line repeat it: with a count of 4 and a last
  // line of 1, frames 2 and 3 are copies of 1.
  if (r.frames.empty() && frameCount > 0) return bad("no frames");
  while (r.frames.size() < frameCount) r.frames.push_back(r.frames.back());
  return r;
}

// The inner source goes first, so the copy kept is the finished frame that the caller sees, edges
// included.
void RecordingInput::Poll(InputSnapshot& state) {
  inner_->Poll(state);
  recording_.frames.push_back(state);
}

// A recorded frame replaces the whole state. Past the end, only the pointer flags, scroll and
// buttons are reset; position, screen size and focus stay as the caller passed them, and a pointer
// still held ends without an up edge.
void ReplayInput::Poll(InputSnapshot& state) {
  if (finished()) {
    state.pointerHeld = state.pointerWentDown = state.pointerWentUp = false;
    state.scrollDelta = 0;
    state.buttonsHeld.clear();
    return;
  }
  state = recording_.frames[next_++];
}

}  // namespace engine
