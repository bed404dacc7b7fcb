/*
 * Turns the command line into AppOptions and refuses combinations that can't work together. CLI11
 * writes most values straight into the result and checks simple ranges while parsing. Values with
 * a syntax of their own (--ads, --events, --window) land in local strings first and are taken
 * apart afterwards. The checks between options come last, since they need every value in place,
 * and the first one that fails prints a message and ends the run with code 2.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {
constexpr int kMaxCount = 1'000'000'000;  // the most frames or levels one run is asked for
}  // namespace

// Returns nothing when the program should go on, or the exit code when it should stop. After a
// failure `out` may be partly filled, because parsing writes into it before the later checks run.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out) {
  CLI::App cli{"Throng: steer a crowd of shooters down the track.\n"
               "Drag (or hold the left mouse button and move) to steer."};
  cli.set_help_flag("-h,--help", "Print this help and exit");
  cli.add_flag("--headless", out.headless, "Run without a window (nothing is drawn)");
  // Ranges written out: CLI11's own positive-number check names the largest double in its message.
  cli.add_option("--frames", out.frames, "Run this many frames, then exit")
      ->check(CLI::Range(1, kMaxCount).description(""));
  cli.add_option("--fixed-dt", out.fixedDt, "Advance every frame by this many seconds (reproducible runs)")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // NaN passes every range test (no comparison holds) and would stop the clock for good.
            float v = 0;
            // The text must convert to a float as a whole and lie within the bounds, both ends
            // included.
            if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < 0.0001f || v > 1.f)
              return "seconds from 0.0001 to 1 wanted, got " + text;
            // An empty string tells CLI11 that the value is accepted; any other text is the error
            // it reports.
            return {};
          },
          "SECONDS in [0.0001, 1]"));
  cli.add_option("--seed", out.seed, "Seed of the engine's random generator");
  cli.add_option("--data-dir", out.dataDir, "Folder of the settings store (created when missing)");
  cli.add_option("--screenshot", out.screenshot,
                 "Save the last frame as a PNG file and exit (after --frames N frames; default 1)");
  cli.add_flag("--demo", out.demo, "Start in the renderer's test scene (ground, crowd, gates, wall, effects)");
  cli.add_flag("--autoplay", out.autoplay,
               "Let the autopilot play: it taps the buttons and steers toward the better gate ahead");
  cli.add_flag("--autoplay-worst", out.autoplayWorst, "With --autoplay: take the worse gate of every pair (to see a loss)");
  cli.add_option("--levels", out.levels, "With --autoplay: stop after this many levels and print a summary")
      ->check(CLI::Range(1, kMaxCount).description(""));
  cli.add_option("--level", out.startLevel, "Start at this level ID (0 is the first level), kept as the player's progress")
      ->check(CLI::Range(0, 10000));
  cli.add_flag("--frame-stats", out.frameStats, "At exit, print the frames run, the seconds they took and the frame rate");
  cli.add_flag("--auto-resolution", out.autoResolution,
               "Draw the 3D image smaller while frames miss the target frame time, and larger again when they have room");
  cli.add_option("--render-scale", out.renderScale, "Draw the 3D image at this fraction of the window (0.1 to 1)")
      ->check(CLI::Range(0.1f, 1.f));
  cli.add_flag("--verbose", out.verbose, "Print the log's information lines too (errors always print)");
  cli.add_option("--record", out.record,
                 "Write the run's input (pointer and keys per frame), seed, frame step and stored values to FILE "
                 "(frames step by --fixed-dt, 1/60 s unless given)");
  cli.add_option("--replay", out.replay, "Play the input recorded in FILE back, from the store it started with");
  cli.add_flag("--watch", out.watch,
               "Watch the content folder: a good edit rebuilds the game in its scene, keeping the level and the "
               "wallet; a bad one is reported and the game keeps its content");
  cli.add_option("--state-hash", out.stateHash, "Print a hash of the simulation's state every N frames")
      ->check(CLI::PositiveNumber);
  cli.add_option("--scene", out.scene, "Start in this scene of the content's build list (default: its start scene)");
  cli.add_option("--content", out.contentDir, "Content folder (default: the one next to the executable)");
  // Shares its field with --content, so the field alone can't tell which of the two was given; the
  // option's count does that after parsing. The folder may be left out.
  auto* check = cli.add_option("--check-content", out.contentDir,
                               "Check every scene, template and asset of a content folder, report every problem, "
                               "and exit (non-zero when there is any)")
                    ->expected(0, 1);
  std::string ads;
  cli.add_option("--ads", ads,
                 "Local ad network, as key=value pairs: fill (0 to 1) and load (seconds) for every format, or "
                 "is.fill, rv.load, banner.fill...; close (seconds before an interstitial can be closed), video "
                 "(seconds of a rewarded video), seed. E.g. --ads fill=0.8,load=2");
  cli.add_flag("--no-ads", out.noAds, "No ad network: no interstitial, rewarded video or banner is ever available");
  std::string events;
  // Read as text because the number may be left out: an empty string then means the default, and a
  // malformed number gets the message below.
  auto* eventsOption =
      cli.add_option("--events", events, "Print the latest N analytics events of the save folder (default 20) and exit")
          ->expected(0, 1);
  std::string window;
  cli.add_option("--window", window, "Window size in pixels, WIDTHxHEIGHT (default 540x960)");
  // Kept so that an empty folder name can be told from an option that wasn't given.
  auto* dataDir = cli.get_option("--data-dir");

  try {
    // The bound variables, local strings included, get their values here, so nothing above may
    // read them.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise asking for help
    // would be reported as a mistake. exit() prints the help text and returns 0.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "throng: %s\nRun 'throng --help' for the options.\n", e.what());
    return 2;
  }
  out.checkContent = check->count() > 0;
  if (eventsOption->count() > 0) {
    out.events = 20;
    char rest = 0;
    // The extra %c catches trailing characters: "20" converts one item and passes, "20x" converts
    // two and is refused, and "x" converts none. Zero and negative numbers fail the second test.
    if (!events.empty() && (std::sscanf(events.c_str(), "%d%c", &out.events, &rest) != 1 || out.events < 1)) {
      std::fprintf(stderr, "throng: --events wants a number of events of 1 or more (got '%s')\n", events.c_str());
      return 2;
    }
  }
  if (!ads.empty()) {
    if (out.noAds) {
      std::fprintf(stderr, "throng: --ads sets up the local ad network and --no-ads switches it off; choose one\n");
      return 2;
    }
    // The parser fills out.ads and returns its complaint, with an empty string meaning success.
    if (const std::string error = engine::ParseLocalAdSettings(ads, out.ads); !error.empty()) {
      std::fprintf(stderr, "throng: --ads %s\n", error.c_str());
      return 2;
    }
    // Records whether the settings text named a seed, as "fill=0.8,seed=7" does.
    out.adsSeeded = ads.find("seed=") != std::string::npos;
  }
  if (out.watch && (!out.replay.empty() || !out.record.empty())) {
    std::fprintf(stderr, "throng: --watch changes the content mid-run; a recorded or replayed run needs it fixed\n");
    return 2;
  }
  // Recorded input and the autopilot would both be steering the same run, and recording a replay
  // is refused too.
  if (!out.replay.empty() && (out.autoplay || !out.record.empty())) {
    std::fprintf(stderr, "throng: --replay plays recorded input; it goes with neither --autoplay nor --record\n");
    return 2;
  }
  // These two only adjust the autopilot, so giving them without it is an error rather than
  // silently having no effect.
  if ((out.levels > 0 || out.autoplayWorst) && !out.autoplay) {
    std::fprintf(stderr, "throng: --levels and --autoplay-worst steer the autopilot; add --autoplay\n");
    return 2;
  }
  if (dataDir->count() > 0 && out.dataDir.empty()) {
    // Without this the game would quietly use the player's real save folder.
    std::fprintf(stderr, "throng: --data-dir wants a folder, got an empty name\n");
    return 2;
  }
  if (!window.empty()) {
    int w = 0, h = 0, used = 0;
    char x = 0;
    // %n stores how many characters were read and isn't counted in the result, hence 3. Comparing
    // it with the length refuses leftovers: "540x960px" stops after 7 of 9 characters. The
    // separator is read as any character and then has to be x or X.
    if (std::sscanf(window.c_str(), "%d%c%d%n", &w, &x, &h, &used) != 3 || used != static_cast<int>(window.size()) ||
        (x != 'x' && x != 'X') || w < 64 || h < 64 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "throng: --window wants WIDTHxHEIGHT between 64 and 8192, e.g. 540x960 (got '%s')\n",
                   window.c_str());
      return 2;
    }
    out.windowWidth = w;
    out.windowHeight = h;
  }
  if (!out.screenshot.empty()) {
    if (out.headless) {
      std::fprintf(stderr, "throng: --screenshot needs drawing, and --headless draws nothing\n");
      return 2;
    }
    // --frames accepts only 1 or more, so a negative count means it wasn't given.
    if (out.frames < 0) out.frames = 1;
    // Found out now, not after every frame has run.
    std::error_code ec;
    // A bare name such as "shot.png" has an empty parent path, which would fail the folder test;
    // made absolute first, its parent is the current directory.
    const std::filesystem::path folder = std::filesystem::absolute(out.screenshot, ec).parent_path();
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      std::fprintf(stderr, "throng: --screenshot %s: the folder %s does not exist\n", out.screenshot.c_str(),
                   folder.string().c_str());
      return 2;
    }
  }
  // Every check has passed and the caller can start the run.
  return std::nullopt;
}
