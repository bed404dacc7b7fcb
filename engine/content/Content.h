#pragma once
// Content files: the build list, data assets, templates and scenes, read from JSON (comments
// allowed) under one folder:
//
//   build.json            {"scenes": ["Game", ...], "start": "Game"}   (build index = position)
//   assets/*.json         one asset {"type": T, "name": N, fields...} or {"assets": [ ... ]}
//   templates/*.json      {"name": N, "root": NODE}                    (name defaults to the file's)
//   scenes/*.json         {"name": N, "objects": [NODE, ...]}
//
//   NODE   {"name", "active", "tag", "layer", "position", "rotation" (Euler degrees), "scale",
//           "components": [{"type": T, fields...}], "children": [NODE...]}
//   or an instance of a template, with overrides:
//          {"template": T, "name", "active", "position", "rotation", "scale",
//           "overrides": [{"path": "Body/Arm", "active": false, "components": {T: {fields}},
//                          "addComponents": [{"type": T, fields...}]}],
//           "components": [...], "children": [...]}      (added to the instance's root)
//
// References: {"asset": name}, {"template": name}, {"object": path, "component": T}. Paths run
// from the file's top: a scene's root objects ("Level/EnemyCrowd"), or a template's root ("." is
// the root itself, "Muzzle" its child). They resolve after the whole tree exists and before any
// creation call runs.
//
// Loading checks everything first and changes the engine only when there is no problem: the
// errors name the file, the place (JSON pointer) and what is wrong.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ContentError.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"

namespace engine {

struct ContentFile {
  std::string path;  // relative to the content folder, e.g. "assets/Levels.json"
  std::string text;
};

namespace content_detail {
struct NodeDef;
struct Document;
}  // namespace content_detail

class Content {
 public:
  ~Content();

  // Reads every file under `dir` and, when all is well, adds the assets (not yet enabled) and
  // templates to the engine and sets its build list; the engine owns the content. Otherwise
  // every problem found, with the engine untouched (also when the folder is missing).
  static Result<Content&, ContentErrors> Load(Engine& engine, const TypeRegistry& types,
                                              const std::filesystem::path& dir);
  // The same from files in memory (tests, fuzzing).
  static Result<Content&, ContentErrors> LoadFiles(Engine& engine, const TypeRegistry& types,
                                                   std::vector<ContentFile> files);
  // Reads and checks without changing the engine (the content checker).
  static Result<void, ContentErrors> Check(const TypeRegistry& types, std::vector<ContentFile> files);
  // The .json files under `dir`, in a stable order.
  static Result<std::vector<ContentFile>, ContentErrors> ReadFolder(const std::filesystem::path& dir);

  int startScene() const { return startScene_; }

 private:
  friend class JsonTemplate;
  struct Loader;
  Content(Engine& engine, const TypeRegistry& types);
  static Content* LoadChecked(Engine& engine, const TypeRegistry& types, std::vector<ContentFile> files,
                              ContentErrors& errors);
  // Builds the trees of `roots` under `parent` in `scene`, in construction mode (the caller
  // finishes it); returns the created roots. Problems go to `errors`, or to the log when null.
  // `check` also runs the whole-component checks (the loader's trial build, never in play).
  std::vector<SceneObject*> Build(Scene& scene, SceneObject* parent,
                                  const std::vector<const content_detail::NodeDef*>& roots, ContentErrors* errors,
                                  bool check = false);

  Engine& engine_;
  const TypeRegistry& types_;
  std::vector<std::unique_ptr<content_detail::Document>> documents_;
  std::vector<std::unique_ptr<content_detail::NodeDef>> sceneRoots_;  // one synthetic root per scene
  std::map<std::string, DataAsset*, std::less<>> assets_;
  int startScene_ = 0;
};

}  // namespace engine
