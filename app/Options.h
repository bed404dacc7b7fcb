#pragma once
// The game executable's command line.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/services/LocalAdNetwork.h"

struct AppOptions {
  bool headless = false;
  int frames = -1;                 // run this many frames, then exit (-1: until closed)
  std::optional<float> fixedDt;    // seconds per frame instead of the wall clock
  std::optional<std::uint64_t> seed;
  std::string dataDir;             // save folder; default: SDL's per-user folder
  int windowWidth = 540, windowHeight = 960;
  std::string screenshot;          // save the last frame drawn as a PNG here
  bool autoplay = false;           // the autopilot plays
  bool autoplayWorst = false;      // the autopilot takes the worse gates
  int levels = 0;                  // with autoplay: levels to play (0: until the frames run out)
  std::optional<int> startLevel;   // the level ID to store as the player's progress before starting
  std::string scene;               // a scene of the build list to start in
  std::string contentDir;          // default: the content folder next to the executable
  bool checkContent = false;       // validate the content and exit
  bool demo = false;               // start in the renderer's test scene in place of the game
  bool frameStats = false;         // print the achieved frame rate at exit
  bool autoResolution = false;     // the render scale follows the frame time
  float renderScale = 1;           // the 3D image's fraction of the window in each direction
  engine::LocalAdSettings ads;     // the local ad network (--ads)
  bool adsSeeded = false;          // --ads gave the seed of its fill draws
  bool noAds = false;              // no ad network at all
  int events = 0;                  // print this many of the latest analytics events and exit (0: play)
  bool verbose = false;            // print the log's information lines as well as its errors
  std::string record;              // write the run's input here (with the seed, step and store)
  std::string replay;              // play a recorded run's input back
  bool watch = false;              // rebuild the game when its content changes on disk
  int stateHash = 0;               // print a hash of the simulation every this many frames (0: never)
};

// Parses argv. Returns an exit code when the program should stop now (help printed: 0; bad
// arguments: 2, with one clear message on stderr).
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out);
