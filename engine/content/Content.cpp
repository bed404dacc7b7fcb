// Content loading. Sections: definitions (the checked form of the files) · the loader (parse,
// name, compile nodes, decode assets) · building trees from definitions · JSON templates · public
// entry points.
#include "engine/content/Content.h"

#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/content/Files.h"
#include "engine/core/Log.h"

namespace engine {
namespace content_detail {

// ---------------------------------------------------------------------------------------------
// Definitions

struct Document {
  std::string path;
  // FieldAssign::value and AssetEntry::body point into this tree, so it must not be changed or
  // moved once definitions are compiled from it.
  json doc;
};

// One field as written in a file, still undecoded. Build reads it later, because a reference to
// another object can be resolved only once that object exists.
struct FieldAssign {
  const FieldInfo* field = nullptr;
  const json* value = nullptr;
  const Document* doc = nullptr;
  // Where the value stands in its document, such as /root/components/0/speed, so that errors found
  // long after parsing still name the place.
  std::string pointer;
  const struct NodeDef* scope = nullptr;  // references resolve from here
};

// A component before it is created. Overrides append to `fields` instead of replacing entries, so
// one field can be listed twice; Build reads the list in order, the template's value first and the
// override after it.
struct ComponentDef {
  const TypeInfo* type = nullptr;
  std::vector<FieldAssign> fields;
  const Document* doc = nullptr;  // where it is declared, for whole-component checks
  std::string pointer;
};

// One object of a tree before it is built. Templates and scenes are both compiled to this form,
// and the addresses of the nodes serve as keys and scopes, so a finished tree must stay where it
// is.
struct NodeDef {
  std::string name;
  bool active = true;
  std::string tag;
  int layer = 0;
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  std::vector<ComponentDef> components;
  std::vector<std::unique_ptr<NodeDef>> children;
  bool synthetic = false;  // a scene's top: holds the scene's roots, is never built

  // With several children of the same name the first one is found; null means there is none.
  const NodeDef* Child(std::string_view n) const {
    for (auto& c : children)
      if (c->name == n) return c.get();
    return nullptr;
  }
  std::vector<std::string> ChildNames() const {
    std::vector<std::string> out;
    for (auto& c : children) out.push_back(c->name);
    return out;
  }
};

// Copies a template's tree for one instance and records old node to new node in `map`. The copied
// fields still carry the scopes of the source tree, so RemapScopes has to run on the result. The
// JSON values themselves are shared, not copied.
std::unique_ptr<NodeDef> Clone(const NodeDef& src, std::unordered_map<const NodeDef*, const NodeDef*>& map) {
  auto n = std::make_unique<NodeDef>();
  n->name = src.name;
  n->active = src.active;
  n->tag = src.tag;
  n->layer = src.layer;
  n->position = src.position;
  n->rotation = src.rotation;
  n->scale = src.scale;
  n->components = src.components;
  map[&src] = n.get();
  for (auto& c : src.children) n->children.push_back(Clone(*c, map));
  return n;
}

// Points the copied fields at the copied nodes. Without it a reference inside an instance would
// resolve to the template's own nodes, which are not part of the build, and Build would report it
// as lying outside. A scope that is not in the map is left alone.
void RemapScopes(NodeDef& n, const std::unordered_map<const NodeDef*, const NodeDef*>& map) {
  for (auto& c : n.components)
    for (auto& f : c.fields)
      if (auto it = map.find(f.scope); it != map.end()) f.scope = it->second;
  for (auto& ch : n.children) RemapScopes(*ch, map);
}

}  // namespace content_detail

using namespace content_detail;

// A template read from a file; its definition is expanded and checked at load.
class JsonTemplate : public Template {
 public:
  JsonTemplate(std::string name, Content* content) : Template(std::move(name)), content_(content) {}
  void SetDefinition(std::unique_ptr<NodeDef> def) { def_ = std::move(def); }
  const NodeDef* definition() const { return def_.get(); }
  void SetContent(Content* c) { content_ = c; }

 protected:
  // Gives null until both a definition and a content are set. The null error list makes Build
  // write problems to the log, as a clone made in play has no caller waiting for them.
  SceneObject* Build(Scene& scene, SceneObject* parent) override {
    if (!def_ || !content_) return nullptr;
    auto roots = content_->Build(scene, parent, {def_.get()}, nullptr);
    return roots.empty() ? nullptr : roots.front();
  }

 private:
  // Not owned. The same Content holds the parsed documents that the definition's fields point
  // into, so it has to outlive this template's use.
  Content* content_;
  std::unique_ptr<NodeDef> def_;
};

namespace {

std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n')
      ++line, col = 1;
    else
      ++col;
  }
  return fmt::format("line {}, column {}", line, col);
}

// The default name of a template, scene or single asset: templates/crate.json gives "crate".
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// obj[key] when it is a text, else `fallback`; a key of another kind is reported.
std::string TextOr(const json& obj, const char* key, std::string fallback, ContentErrors& errors,
                   const std::string& file, const std::string& pointer) {
  if (!obj.is_object() || !obj.contains(key)) return fallback;
  if (obj[key].is_string()) return obj[key].get<std::string>();
  errors.Add(file, pointer + "/" + key, fmt::format("\"{}\" wants a text, got {}", key, obj[key].dump()));
  return fallback;
}

// CompileNode reports a key that is not in this list, so a new node key has to be added here as
// well as read there.
const std::vector<std::string> kNodeKeys = {"name",     "active",     "tag",      "layer",    "position",
                                            "rotation", "scale",      "components", "children", "template",
                                            "overrides"};
// The same for the entries of "overrides". Name, tag and layer are not among them: an override
// reaches placement and components.
const std::vector<std::string> kOverrideKeys = {"path",  "active",     "position",     "rotation",
                                                "scale", "components", "addComponents"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The loader

struct Content::Loader {
  // Working state of a single load. The three references are borrowed and must outlive the loader;
  // what has to survive the load is moved out of it by LoadChecked.
  Loader(Content& c, const TypeRegistry& t, ContentErrors& e) : content(c), types(t), errors(e) {}
  Content& content;
  const TypeRegistry& types;
  ContentErrors& errors;

  struct TemplateEntry {
    Document* doc = nullptr;
    std::unique_ptr<JsonTemplate> object;
    // Compiling marks a template that is somewhere up the present call chain, which is how
    // CompileNode notices one that contains itself. Done keeps it from being compiled again.
    enum { Pending, Compiling, Done } state = Pending;
    // Lets instances of a broken template be dropped quietly, since its errors are already
    // reported in its own file.
    bool failed = false;
  };
  struct AssetEntry {
    Document* doc = nullptr;
    const json* body = nullptr;
    std::string pointer;
    std::unique_ptr<DataAsset> object;
    const TypeInfo* type = nullptr;
  };
  // Map nodes keep their addresses, so references to entries hold while compilation recurses. The
  // transparent comparator allows lookup by string_view.
  std::map<std::string, TemplateEntry, std::less<>> templates;
  std::map<std::string, AssetEntry, std::less<>> assets;
  std::vector<std::pair<Document*, std::unique_ptr<NodeDef>>> scenes;  // synthetic roots
  Document* build = nullptr;
  // In the order of build.json; the start scene is an index into this list.
  std::vector<std::string> buildScenes;

  // Node compilation reads only plain values; references are read when trees are built.
  DecodeContext Context(const Document* doc, std::string pointer) {
    return DecodeContext(types, errors, doc ? doc->path : "", std::move(pointer));
  }
  std::vector<std::string> AssetNames() const {
    std::vector<std::string> out;
    for (auto& [n, _] : assets) out.push_back(n);
    return out;
  }
  std::vector<std::string> TemplateNames() const {
    std::vector<std::string> out;
    for (auto& [n, _] : templates) out.push_back(n);
    return out;
  }

  void Parse(std::vector<ContentFile>& files);
  void NameTemplates();
  void CreateAssets();
  void CompileTemplate(TemplateEntry& t, const std::string& name);
  std::unique_ptr<NodeDef> CompileNode(const json& j, Document* doc, const std::string& pointer, const NodeDef* scope);
  void CompileComponents(const json& list, Document* doc, const std::string& pointer, const NodeDef* scope,
                         NodeDef& node);
  void CompileFields(const json& body, Document* doc, const std::string& pointer, const NodeDef* scope,
                     const TypeInfo* type, ComponentDef& into, std::set<std::string> skip);
  void ApplyPlacement(const json& j, DecodeContext& ctx, NodeDef& node);
  void CompileScenes();
  void DecodeAssets();
  void CheckBuildList();
  void CheckInstantiationCycles();

  // How deep CompileNode runs now, across template instances: a bound keeps a deep file from
  // exhausting the stack here and in every walk over the built tree.
  static constexpr int kMaxDepth = 100;
  int depth = 0;
};

// Parses the files and sorts them by folder. A bad file is reported and skipped and the rest go
// on, so one load shows as many problems as it can. Templates get their entries here; assets and
// scenes are picked up later from the documents.
void Content::Loader::Parse(std::vector<ContentFile>& files) {
  for (auto& f : files) {
    auto doc = std::make_unique<Document>();
    doc->path = f.path;
    try {
      doc->doc = json::parse(f.text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
      const std::string what = e.what();
      // Drops what the parser puts before the actual reason; a message without that phrase is
      // shown whole.
      const size_t reason = what.find("syntax error");
      // The parser counts bytes from 1 while LineAndColumn wants an offset from 0. A count of 0 is
      // kept at 0 instead of wrapping around.
      errors.Add(f.path, "",
                 fmt::format("not valid JSON ({}): {}", LineAndColumn(f.text, e.byte > 0 ? e.byte - 1 : 0),
                             reason == std::string::npos ? what : what.substr(reason)));
      continue;
    } catch (const json::out_of_range& e) {
      // A number no double holds (1e999). The parser gives no place: the number is found in the text.
      const std::string what = e.what();
      // Takes what stands between the first and the last quote of the message as the number. If
      // there is none, or the text does not contain it, the error is given without a place.
      const size_t open = what.find('\''), close = what.rfind('\'');
      const std::string number = open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
      const size_t at = number.empty() ? std::string::npos : f.text.find(number);
      errors.Add(f.path, "",
                 fmt::format("not valid JSON{}: the number {} is too large to read",
                             at == std::string::npos ? "" : " (" + LineAndColumn(f.text, at) + ")", number));
      continue;
    }
    // Taken before the move. The document lives on the heap, so this pointer stays valid while the
    // list grows.
    Document* d = doc.get();
    // The content keeps the documents after the load as well, because trees built in play still
    // read field values out of them.
    content.documents_.push_back(std::move(doc));
    const std::string& p = d->path;
    if (p == "build.json") {
      build = d;
    } else if (p.rfind("assets/", 0) == 0) {
      // Named in CreateAssets.
    } else if (p.rfind("templates/", 0) == 0) {
      if (!d->doc.is_object()) {
        errors.Add(p, "", "a template file holds an object {\"name\": ..., \"root\": {...}}");
        continue;
      }
      std::string name = TextOr(d->doc, "name", Stem(p), errors, p, "");
      // The first file to use a name keeps it, and the later one is reported and left out. Both
      // can collide through their file names too, as a missing "name" falls back on the stem.
      if (auto it = templates.find(name); it != templates.end()) {
        errors.Add(p, "/name", fmt::format("a template named \"{}\" is also in {}", name, it->second.doc->path));
        continue;
      }
      TemplateEntry& t = templates[name];
      t.doc = d;
      t.object = std::make_unique<JsonTemplate>(name, &content);
    } else if (p.rfind("scenes/", 0) != 0) {
      errors.Add(p, "", "content files live in build.json, assets/, templates/ or scenes/");
    }
  }
}

// Makes the asset objects with their names but without their fields. DecodeAssets fills them
// afterwards, so assets can refer to each other in any order, and even in a circle, since each
// target already exists.
void Content::Loader::CreateAssets() {
  for (auto& docPtr : content.documents_) {
    Document* d = docPtr.get();
    if (d->path.rfind("assets/", 0) != 0) continue;
    // A file holds either one asset, with an empty pointer, or a list under "assets", where the
    // second entry gets /assets/1. The rest of the loop treats both alike.
    std::vector<std::pair<const json*, std::string>> bodies;
    if (d->doc.is_object() && d->doc.contains("assets")) {
      if (!d->doc["assets"].is_array()) {
        errors.Add(d->path, "/assets", "\"assets\" is a list of assets");
        continue;
      }
      for (size_t i = 0; i < d->doc["assets"].size(); ++i) bodies.emplace_back(&d->doc["assets"][i], fmt::format("/assets/{}", i));
    } else {
      bodies.emplace_back(&d->doc, "");
    }
    for (auto& [body, pointer] : bodies) {
      if (!body->is_object() || !body->contains("type") || !(*body)["type"].is_string()) {
        errors.Add(d->path, pointer, "an asset is an object with a \"type\"");
        continue;
      }
      const std::string typeName = (*body)["type"].get<std::string>();
      const TypeInfo* type = types.Find(typeName);
      // The registry holds components as well, so finding the name is not enough: the category has
      // to match too.
      if (!type || type->category != TypeInfo::Category::DataAsset) {
        errors.Add(d->path, pointer + "/type",
                   fmt::format("unknown data asset type \"{}\"{}", typeName,
                               DidYouMean(typeName, types.TypeNames(TypeInfo::Category::DataAsset))));
        continue;
      }
      if (type->abstract || !type->makeAsset) {
        errors.Add(d->path, pointer + "/type", fmt::format("\"{}\" is a base type and cannot be created", typeName));
        continue;
      }
      std::string name;
      if (body->contains("name")) {
        if (!(*body)["name"].is_string()) {
          errors.Add(d->path, pointer + "/name", "an asset's name is a text");
          continue;
        }
        name = (*body)["name"].get<std::string>();
      } else if (pointer.empty()) {
        // Only an asset that is the whole file may borrow the file's name; entries of a list would
        // all end up with the same one.
        name = Stem(d->path);
      } else {
        errors.Add(d->path, pointer, "an asset in a list needs a \"name\"");
        continue;
      }
      if (auto it = assets.find(name); it != assets.end()) {
        errors.Add(d->path, pointer + "/name",
                   fmt::format("a data asset named \"{}\" is also in {}", name, it->second.doc->path));
        continue;
      }
      // The entry is made after all checks have passed, so the maps hold no half-made asset.
      // References to a rejected one are then reported as missing.
      AssetEntry& a = assets[name];
      a.doc = d;
      a.body = body;
      a.pointer = pointer;
      a.type = type;
      a.object = type->makeAsset();
      a.object->SetName(name);
    }
  }
}

// Works in two passes: first the fields of all assets are read, then the whole-asset rules run.
// Needs CreateAssets and Parse to have run, as references are looked up in the maps they fill.
void Content::Loader::DecodeAssets() {
  std::vector<AssetEntry*> wellRead;
  for (auto& [name, a] : assets) {
    // Comparing the count afterwards tells whether this asset was read without errors, without
    // having to pass a flag through the readers.
    const size_t errorsBefore = errors.size();
    for (auto& [key, value] : a.body->items()) {
      if (key == "type" || key == "name") continue;
      // A fresh context for each key, so that an error points at that key. The callbacks below
      // capture it by reference and are not to be kept beyond this turn of the loop.
      DecodeContext ctx(types, errors, a.doc->path, a.pointer + "/" + key);
      ctx.object = [&ctx](std::string_view, std::string_view) {
        ctx.Error("data assets cannot refer to scene objects");
        return ResolvedRef{};
      };
      ctx.asset = [this, &ctx](std::string_view n) {
        ResolvedRef r;
        auto it = assets.find(n);
        // The target may not be decoded yet. That does no harm here, because only its address and
        // type are handed out.
        if (it != assets.end()) return ResolvedRef{it->second.object.get(), it->second.type, true};
        ctx.Error(fmt::format("no data asset named \"{}\"{}", n, DidYouMean(n, AssetNames())));
        return r;
      };
      ctx.templ = [this, &ctx](std::string_view n, bool& ok) -> Template* {
        auto it = templates.find(n);
        // `ok` reports separately whether the name was found, so the reader need not judge by the
        // null pointer.
        ok = it != templates.end();
        if (!ok) ctx.Error(fmt::format("no template named \"{}\"{}", n, DidYouMean(n, TemplateNames())));
        return ok ? it->second.object.get() : nullptr;
      };
      const FieldInfo* f = a.type->FindField(key);
      if (!f) {
        ctx.Error(fmt::format("{} has no field \"{}\"{}", a.type->name, key, DidYouMean(key, a.type->FieldNames())));
        continue;
      }
      // The field may be declared by a base type, so the object first goes through the cast of the
      // type that owns the field.
      f->read(f->owner->cast(a.object.get()), value, ctx);
    }
    if (errors.size() == errorsBefore) wellRead.push_back(&a);  // whole-asset rules only over well-read fields
  }
  // After every asset is read, so a rule may look into the assets an asset refers to (a bank's
  // chapters).
  for (AssetEntry* a : wellRead) {
    DecodeContext ctx(types, errors, a->doc->path, a->pointer);
    // Starts at the asset's own type and climbs through its bases, so a rule set on a base type
    // also applies to the types derived from it.
    for (const TypeInfo* t = a->type; t; t = t->base)
      if (t->validate) t->validate(t->cast(a->object.get()), ctx);
  }
}

// Called for each template by LoadChecked and also by CompileNode when it meets an instance. A
// template is thus compiled before the instance that needs it, whatever the order of the names.
void Content::Loader::CompileTemplate(TemplateEntry& t, const std::string& name) {
  if (t.state == TemplateEntry::Done) return;
  if (t.state == TemplateEntry::Compiling) return;  // the caller reports the cycle
  t.state = TemplateEntry::Compiling;
  const json& d = t.doc->doc;
  for (auto& [key, _] : d.items())
    if (key != "name" && key != "root")
      errors.Add(t.doc->path, "/" + key,
                 fmt::format("unknown key \"{}\" in a template file{}", key, DidYouMean(key, {"name", "root"})));
  if (!d.contains("root") || !d["root"].is_object()) {
    errors.Add(t.doc->path, "", "a template needs a \"root\" object");
    t.failed = true;
  } else {
    // The root is its own scope: paths inside the template start at it.
    auto def = CompileNode(d["root"], t.doc, "/root", nullptr);
    if (def) {
      // Applies also when the root is itself an instance of another template: it then takes this
      // template's name, not the one it was cloned with.
      if (!d["root"].contains("name")) def->name = name;
      t.object->SetDefinition(std::move(def));
    } else {
      t.failed = true;
    }
  }
  // Set after a failure too, so that the next instance does not compile the template again and
  // repeat its errors.
  t.state = TemplateEntry::Done;
}

// Touches just the keys that are present. On an instance or an override the absent ones keep the
// template's values, and on a plain node they keep the defaults.
void Content::Loader::ApplyPlacement(const json& j, DecodeContext& ctx, NodeDef& node) {
  if (j.contains("position")) {
    auto s = ctx.Push("position");
    detail::DecodeScalar(j["position"], node.position, ctx);
  }
  if (j.contains("rotation")) {
    auto s = ctx.Push("rotation");
    detail::DecodeScalar(j["rotation"], node.rotation, ctx);
  }
  if (j.contains("scale")) {
    auto s = ctx.Push("scale");
    detail::DecodeScalar(j["scale"], node.scale, ctx);
  }
  if (j.contains("active")) {
    auto s = ctx.Push("active");
    detail::DecodeScalar(j["active"], node.active, ctx);
  }
}

// `scope` is null for a template's root (it becomes its own scope).
std::unique_ptr<NodeDef> Content::Loader::CompileNode(const json& j, Document* doc, const std::string& pointer,
                                                      const NodeDef* scope) {
  DecodeContext ctx = Context(doc, pointer);
  // The count starts at 0, so a hundred nested calls pass and the next is refused. The test comes
  // before the counter goes up, so this early return leaves it balanced.
  if (depth >= kMaxDepth) {
    ctx.Error(fmt::format("objects nest more than {} deep here (counting template instances); nothing deeper is read",
                          kMaxDepth));
    return nullptr;
  }
  // Lowers the counter again on whichever return is taken; there are several below.
  struct Deeper {
    int& d;
    explicit Deeper(int& v) : d(v) { ++d; }
    ~Deeper() { --d; }
  } deeper(depth);
  if (!j.is_object()) {
    ctx.Error(fmt::format("an object node is a JSON object, got {}", j.dump()));
    return nullptr;
  }
  // An unknown key is reported but does not stop the node, so its other mistakes show up in the
  // same run.
  for (auto& [key, _] : j.items())
    if (std::find(kNodeKeys.begin(), kNodeKeys.end(), key) == kNodeKeys.end()) {
      auto s = ctx.Push(key);
      ctx.Error(fmt::format("unknown key \"{}\" in an object node{}", key, DidYouMean(key, kNodeKeys)));
    }

  std::unique_ptr<NodeDef> node;
  if (j.contains("template")) {
    auto s = ctx.Push("template");
    if (!j["template"].is_string()) {
      ctx.Error("\"template\" wants a template name");
      return nullptr;
    }
    const std::string name = j["template"].get<std::string>();
    auto it = templates.find(name);
    if (it == templates.end()) {
      ctx.Error(fmt::format("no template named \"{}\"{}", name, DidYouMean(name, TemplateNames())));
      return nullptr;
    }
    TemplateEntry& t = it->second;
    // The template is still being compiled further up the call chain, so it has come back to
    // itself. Going on would mean cloning a definition that does not exist yet.
    if (t.state == TemplateEntry::Compiling) {
      ctx.Error(fmt::format("the template \"{}\" contains itself", name));
      return nullptr;
    }
    CompileTemplate(t, name);
    // No message here: the template's own compilation has reported the reason.
    if (t.failed || !t.object->definition()) return nullptr;
    std::unordered_map<const NodeDef*, const NodeDef*> map;
    // The instance gets a tree of its own, so the overrides below cannot leak into the template or
    // into other instances.
    node = Clone(*t.object->definition(), map);
    RemapScopes(*node, map);
  } else {
    node = std::make_unique<NodeDef>();
    node->name = "Object";
  }
  // The starting point for references written at this place in the file. Children are handed the
  // same scope, so a whole template or scene shares one; a template's root has no scope given and
  // uses itself.
  const NodeDef* here = scope ? scope : node.get();

  if (j.contains("name")) {
    auto s = ctx.Push("name");
    detail::DecodeScalar(j["name"], node->name, ctx);
  }
  if (j.contains("tag")) {
    auto s = ctx.Push("tag");
    detail::DecodeScalar(j["tag"], node->tag, ctx);
  }
  if (j.contains("layer")) {
    auto s = ctx.Push("layer");
    // The range is tested only after a successful read, so a value of the wrong kind gives one
    // message and not two.
    if (detail::DecodeScalar(j["layer"], node->layer, ctx) && (node->layer < 0 || node->layer > 31)) {
      ctx.Error(fmt::format("a layer is 0 to 31, got {}", node->layer));
    }
  }
  ApplyPlacement(j, ctx, *node);

  // Overrides run before this node's own components and children are added, so their paths reach
  // just what came from the template.
  if (j.contains("overrides")) {
    auto s = ctx.Push("overrides");
    // The entries are still gone through after this error, so that mistakes inside them are
    // reported too.
    if (!j.contains("template")) ctx.Error("\"overrides\" only applies to a template instance");
    if (!j["overrides"].is_array()) {
      ctx.Error("\"overrides\" is a list");
    } else {
      for (size_t i = 0; i < j["overrides"].size(); ++i) {
        const json& o = j["overrides"][i];
        auto si = ctx.Push(i);
        if (!o.is_object()) {
          ctx.Error("an override is an object with a \"path\"");
          continue;
        }
        for (auto& [key, _] : o.items())
          if (std::find(kOverrideKeys.begin(), kOverrideKeys.end(), key) == kOverrideKeys.end()) {
            auto sk = ctx.Push(key);
            ctx.Error(fmt::format("unknown key \"{}\" in an override{}", key, DidYouMean(key, kOverrideKeys)));
          }
        // Without a path, or with one of the wrong kind, the override speaks of the instance's
        // root.
        const std::string path = TextOr(o, "path", ".", errors, doc->path, ctx.pointer);
        NodeDef* target = node.get();
        if (path != "." && !path.empty()) {
          std::string_view rest = path;
          // Takes one name per turn. For "arm/hand" the first turn finds "arm" and leaves "hand",
          // the second finds "hand" and leaves nothing. A missing name makes the target null,
          // which ends the loop and skips the override.
          while (target && !rest.empty()) {
            const size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            NodeDef* next = nullptr;
            for (auto& c : target->children)
              if (c->name == part) next = c.get();
            if (!next) {
              auto sp = ctx.Push("path");
              ctx.Error(fmt::format("the instance has no object \"{}\" under \"{}\"{}", part, target->name,
                                    DidYouMean(part, target->ChildNames())));
            }
            target = next;
          }
        }
        if (!target) continue;
        ApplyPlacement(o, ctx, *target);
        if (o.contains("components")) {
          auto sc = ctx.Push("components");
          if (!o["components"].is_object()) {
            ctx.Error("override \"components\" maps a component type to its fields");
            continue;
          }
          for (auto& [typeName, fields] : o["components"].items()) {
            auto st = ctx.Push(typeName);
            const TypeInfo* type = types.Find(typeName);
            ComponentDef* cd = nullptr;
            // The first component that is of the named type or derived from it is taken, so an
            // override may name a base type.
            if (type)
              for (auto& c : target->components)
                if (!cd && c.type->IsA(type)) cd = &c;
            if (!cd) {
              std::vector<std::string> present;
              for (auto& c : target->components) present.push_back(c.type->name);
              ctx.Error(fmt::format("\"{}\" has no component \"{}\"{}", target->name, typeName,
                                    DidYouMean(typeName, present)));
              continue;
            }
            if (!fields.is_object()) {
              ctx.Error("an override's fields are an object");
              continue;
            }
            // Uses the component's actual type, so fields of a derived type can be set under the
            // base's name. References resolve from `here`, the file that writes the override, not
            // from inside the template.
            CompileFields(fields, doc, ctx.pointer, here, cd->type, *cd, {});
            // Its whole-component checks now speak of this instance, where the values were set.
            cd->doc = doc;
            cd->pointer = ctx.pointer;
          }
        }
        // New components on a node of the instance (a look added to a bare rig, say).
        if (o.contains("addComponents"))
          CompileComponents(o["addComponents"], doc, ctx.pointer + "/addComponents", here, *target);
      }
    }
  }

  // Added after those the template brought, not in place of them; the children below are handled
  // the same way.
  if (j.contains("components")) CompileComponents(j["components"], doc, pointer + "/components", here, *node);
  if (j.contains("children")) {
    if (!j["children"].is_array()) {
      auto s = ctx.Push("children");
      ctx.Error("\"children\" is a list of object nodes");
    } else {
      for (size_t i = 0; i < j["children"].size(); ++i) {
        auto child = CompileNode(j["children"][i], doc, fmt::format("{}/children/{}", pointer, i), here);
        // A child that failed has been reported already; its siblings are kept.
        if (child) node->children.push_back(std::move(child));
      }
    }
  }
  return node;
}

// Appends to whatever the node already has, which lets it serve both a node's own list and
// "addComponents". A bad entry is reported and passed over.
void Content::Loader::CompileComponents(const json& list, Document* doc, const std::string& pointer,
                                        const NodeDef* scope, NodeDef& node) {
  DecodeContext ctx = Context(doc, pointer);
  if (!list.is_array()) {
    ctx.Error("\"components\" is a list of {\"type\": ...} objects");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    auto si = ctx.Push(i);
    const json& c = list[i];
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx.Error("a component is an object with a \"type\"");
      continue;
    }
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = types.Find(typeName);
    if (!type || type->category != TypeInfo::Category::Component) {
      auto st = ctx.Push("type");
      ctx.Error(fmt::format("unknown component type \"{}\"{}", typeName,
                            DidYouMean(typeName, types.TypeNames(TypeInfo::Category::Component))));
      continue;
    }
    // Having the right category is not enough: without a maker function CreateTree could not
    // create the component.
    if (type->abstract || !type->makeComponent) {
      auto st = ctx.Push("type");
      ctx.Error(fmt::format("\"{}\" is a base type and cannot be added", typeName));
      continue;
    }
    ComponentDef cd;
    cd.type = type;
    cd.doc = doc;
    // Kept for rules on the whole component, which have no single field to point at.
    cd.pointer = ctx.pointer;
    // "type" chose the component and is not one of its fields; without the skip it would be looked
    // up as a field.
    CompileFields(c, doc, ctx.pointer, scope, type, cd, {"type"});
    node.components.push_back(std::move(cd));
  }
}

// Matches names to fields and stores them; no value is decoded here. A value of the wrong kind or
// a dangling reference therefore comes to light in the probe builds of LoadChecked.
void Content::Loader::CompileFields(const json& body, Document* doc, const std::string& pointer,
                                    const NodeDef* scope, const TypeInfo* type, ComponentDef& into,
                                    std::set<std::string> skip) {
  for (auto& [key, value] : body.items()) {
    if (skip.count(key)) continue;
    const FieldInfo* f = type->FindField(key);
    if (!f) {
      errors.Add(doc->path, pointer + "/" + key,
                 fmt::format("{} has no field \"{}\"{}", type->name, key, DidYouMean(key, type->FieldNames())));
      continue;
    }
    // The address is that of the element inside the document, which outlives both the loop and the
    // loader.
    into.fields.push_back(FieldAssign{f, &value, doc, pointer + "/" + key, scope});
  }
}

// Compiles the files under scenes/. Templates are compiled by then, so an instance in a scene
// normally just clones a finished definition.
void Content::Loader::CompileScenes() {
  for (auto& docPtr : content.documents_) {
    Document* d = docPtr.get();
    if (d->path.rfind("scenes/", 0) != 0) continue;
    if (!d->doc.is_object()) {
      errors.Add(d->path, "", "a scene file holds an object {\"name\": ..., \"objects\": [...]}");
      continue;
    }
    for (auto& [key, _] : d->doc.items())
      if (key != "name" && key != "objects")
        errors.Add(d->path, "/" + key,
                   fmt::format("unknown key \"{}\" in a scene file{}", key, DidYouMean(key, {"name", "objects"})));
    auto top = std::make_unique<NodeDef>();
    // Scene objects have no common parent, so this node stands in for one. It is the scope of the
    // whole scene, and paths start with the name of one of its children.
    top->synthetic = true;
    top->name = TextOr(d->doc, "name", Stem(d->path), errors, d->path, "");
    if (d->doc.contains("objects")) {
      const json& objs = d->doc["objects"];
      if (!objs.is_array()) {
        errors.Add(d->path, "/objects", "\"objects\" is a list of object nodes");
      } else {
        for (size_t i = 0; i < objs.size(); ++i) {
          auto n = CompileNode(objs[i], d, fmt::format("/objects/{}", i), top.get());
          if (n) top->children.push_back(std::move(n));
        }
      }
    }
    // Kept even when some objects failed, so that CheckBuildList does not also call the scene's
    // name unknown.
    scenes.emplace_back(d, std::move(top));
  }
}

// A pool that preloads its own template (or one that leads back to it) would build clones of
// clones without end when it is created. The edges are the fields marked as instantiated at
// creation; every edge that closes a cycle is reported where it is written.
void Content::Loader::CheckInstantiationCycles() {
  struct Edge {
    std::string to;
    // Points into a finished definition, so the templates must not be compiled or changed while
    // the edges are in use.
    const FieldAssign* where;
  };
  std::map<std::string, std::vector<Edge>, std::less<>> edges;
  for (auto& [name, t] : templates) {
    const NodeDef* def = t.object->definition();
    if (!def) continue;
    // The definition already contains its nested instances in full, so a pool inside one of them
    // counts as an edge of the outer template too.
    std::vector<const NodeDef*> stack{def};
    while (!stack.empty()) {
      const NodeDef* n = stack.back();
      stack.pop_back();
      for (auto& c : n->components)
        for (auto& f : c.fields)
          if (f.field->instantiates && f.value->is_object() && f.value->contains("template") &&
              (*f.value)["template"].is_string())
            edges[name].push_back({(*f.value)["template"].get<std::string>(), &f});
      for (auto& ch : n->children) stack.push_back(ch.get());
    }
  }
  // Depth-first, iterative: the graph is content's and may be long.
  enum Mark { White, Grey, Black };
  // Looking up a name that is not there yet creates it with the zero value, which is White.
  std::map<std::string, Mark, std::less<>> mark;
  std::vector<std::string> path;
  for (auto& [start, _] : edges) {
    if (mark[start] != White) continue;
    struct Frame {
      std::string node;
      size_t next = 0;
    };
    // `frames` and `path` grow and shrink together. The frames remember which edge comes next, the
    // path supplies the names for the message.
    std::vector<Frame> frames{{start}};
    mark[start] = Grey;
    path = {start};
    while (!frames.empty()) {
      Frame& f = frames.back();
      auto it = edges.find(f.node);
      // Reached when all edges of a template have been followed, and at once for a template that
      // has none or does not exist.
      if (it == edges.end() || f.next >= it->second.size()) {
        mark[f.node] = Black;
        frames.pop_back();
        path.pop_back();
        continue;
      }
      // The index moves on before the push below, which may relocate the frames and leave `f`
      // dangling. `e` stays valid, as it lives in the edge lists.
      const Edge& e = it->second[f.next++];
      const Mark m = mark[e.to];
      // Grey means the target is on the current path. With a pool in "a" for "b" and one in "b"
      // for "a", the path is a, b when the edge back to "a" is met, and the text becomes "a -> b
      // -> a". Black targets are passed over, as their edges have been followed already.
      if (m == Grey) {
        std::string cycle;
        for (auto p = std::find(path.begin(), path.end(), e.to); p != path.end(); ++p) cycle += *p + " -> ";
        cycle += e.to;
        errors.Add(e.where->doc->path, e.where->pointer,
                   fmt::format("the template \"{}\" is instantiated here, and its creation leads back to this pool "
                               "({}): every clone would make more clones without end",
                               e.to, cycle));
      } else if (m == White) {
        mark[e.to] = Grey;
        path.push_back(e.to);
        frames.push_back({e.to});
      }
    }
  }
}

void Content::Loader::CheckBuildList() {
  // The file is optional at this level; without it there is no start scene to set and LoadChecked
  // leaves the engine's build list alone.
  if (!build) return;
  const json& b = build->doc;
  if (!b.is_object() || !b.contains("scenes") || !b["scenes"].is_array()) {
    errors.Add(build->path, "", "build.json holds {\"scenes\": [names...], \"start\": name}");
    return;
  }
  std::vector<std::string> known;
  for (auto& [d, top] : scenes) known.push_back(top->name);
  for (size_t i = 0; i < b["scenes"].size(); ++i) {
    const json& s = b["scenes"][i];
    // An entry that is not a text is looked up under an empty name, while the message shows it as
    // it was written.
    const std::string name = s.is_string() ? s.get<std::string>() : std::string();
    if (std::find(known.begin(), known.end(), name) == known.end())
      errors.Add(build->path, fmt::format("/scenes/{}", i),
                 fmt::format("no scene named \"{}\"{}", s.is_string() ? name : s.dump(), DidYouMean(name, known)));
    // Unknown names are kept too, so that choosing one as "start" does not raise a second error
    // about the build list.
    buildScenes.push_back(name);
  }
  if (b.contains("start")) {
    const std::string start = b["start"].is_string() ? b["start"].get<std::string>() : "";
    // The index counts in the build list, not in the scene files: with scenes "menu", "level" and
    // start "level" it becomes 1.
    auto it = std::find(buildScenes.begin(), buildScenes.end(), start);
    if (it == buildScenes.end())
      errors.Add(build->path, "/start",
                 fmt::format("the start scene \"{}\" is not in the build list{}", start, DidYouMean(start, buildScenes)));
    else
      content.startScene_ = static_cast<int>(it - buildScenes.begin());
  }
}

// ---------------------------------------------------------------------------------------------
// Building trees

namespace {

// Follows names down from `scope`. A null result comes with a reason in `error`, and the caller
// adds the place in the file.
const NodeDef* FindPath(const NodeDef* scope, std::string_view path, std::string& error) {
  // The scope itself. For a template that is its root; a scene's top is not an object, so there is
  // nothing to refer to.
  if (path == "." || path.empty()) {
    if (scope->synthetic) error = "a path in a scene starts with a root object's name";
    return scope->synthetic ? nullptr : scope;
  }
  const NodeDef* node = scope;
  while (!path.empty()) {
    // The path is cut at each slash: "hud/score" looks for "hud" under the scope and then for
    // "score" under that.
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const NodeDef* next = node->Child(part);
    if (!next) {
      error = fmt::format("no object \"{}\" under {}{}", part, node->synthetic ? "the scene's top" : "\"" + node->name + "\"",
                          DidYouMean(part, node->ChildNames()));
      return nullptr;
    }
    node = next;
  }
  return node;
}

// Leads from a definition to what was built from it. The keys are addresses, which works because
// each instance has its own cloned nodes, so two instances of a template do not share an entry.
struct BuildMaps {
  std::unordered_map<const NodeDef*, SceneObject*> objects;
  std::unordered_map<const ComponentDef*, Component*> components;
};

// Creates the objects and components without reading any fields, the parent before its children.
// Only the top of a tree is created with the constructing flag.
SceneObject* CreateTree(Scene& scene, SceneObject* parent, const NodeDef& def, bool isRoot, BuildMaps& maps) {
  SceneObject* o = scene.CreateObject(def.name, parent, /*constructing=*/isRoot);
  o->SetTag(def.tag);
  o->SetLayer(def.layer);
  o->transform().SetLocalPosition(def.position);
  o->transform().SetLocalRotation(def.rotation);
  o->transform().SetLocalScale(def.scale);
  if (!def.active) o->SetActive(false);
  maps.objects[&def] = o;
  // Attached in the order of the definition, so an extension's place among its siblings follows
  // the file.
  for (auto& c : def.components) maps.components[&c] = o->Attach(c.type->makeComponent(), *c.type->hooks);
  for (auto& child : def.children) CreateTree(scene, o, *child, false, maps);
  return o;
}

}  // namespace

// Works in three steps: create all trees, read the fields into them, then run the rules if `check`
// is set. The whole set exists before the first field is read, so a reference may point forward,
// backward or into another root. Errors do not stop the build, and the created objects are
// returned either way.
std::vector<SceneObject*> Content::Build(Scene& scene, SceneObject* parent, const std::vector<const NodeDef*>& roots,
                                         ContentErrors* errorsOut, bool check) {
  BuildMaps maps;
  std::vector<SceneObject*> created;
  for (const NodeDef* r : roots) created.push_back(CreateTree(scene, parent, *r, true, maps));

  ContentErrors errors;
  const TypeInfo* sceneObjectType = types_.Find<SceneObject>();
  // An explicit stack, which visits the last root first. The order is free here because the
  // objects already exist.
  std::vector<const NodeDef*> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    const NodeDef* n = stack.back();
    stack.pop_back();
    for (auto& cd : n->components) {
      Component* target = maps.components[&cd];
      for (const FieldAssign& fa : cd.fields) {
        DecodeContext ctx(types_, errors, fa.doc->path, fa.pointer);
        const NodeDef* scope = fa.scope;
        ctx.object = [&, scope](std::string_view path, std::string_view component) -> ResolvedRef {
          std::string why;
          const NodeDef* node = FindPath(scope, path, why);
          if (!node) {
            ctx.Error(why);
            return {};
          }
          auto obj = maps.objects.find(node);
          // The node may exist in the definitions without being among the roots given to this
          // call; then there is no object to hand out.
          if (obj == maps.objects.end()) {
            ctx.Error(fmt::format("\"{}\" lies outside what is being built", path));
            return {};
          }
          // A reference without a component type means the object itself.
          if (component.empty()) return {obj->second, sceneObjectType, true};
          const TypeInfo* want = types_.Find(component);
          if (!want || want->category != TypeInfo::Category::Component) {
            ctx.Error(fmt::format("unknown component type \"{}\"{}", component,
                                  DidYouMean(component, types_.TypeNames(TypeInfo::Category::Component))));
            return {};
          }
          // The first component of the wanted type, or of one derived from it, is taken. Its
          // actual type is passed along with the pointer.
          for (auto& c : node->components)
            if (c.type->IsA(want)) return {maps.components[&c], c.type, true};
          std::vector<std::string> present;
          for (auto& c : node->components) present.push_back(c.type->name);
          ctx.Error(fmt::format("\"{}\" has no {} component{}", node->name, component, DidYouMean(component, present)));
          return {};
        };
        ctx.asset = [&](std::string_view name) -> ResolvedRef {
          auto it = assets_.find(name);
          if (it == assets_.end()) {
            std::vector<std::string> names;
            for (auto& [k, _] : assets_) names.push_back(k);
            ctx.Error(fmt::format("no data asset named \"{}\"{}", name, DidYouMean(name, names)));
            return {};
          }
          return {it->second, types_.TypeOf(*it->second), true};
        };
        ctx.templ = [&](std::string_view name, bool& ok) -> Template* {
          // Looks in the engine this content belongs to, which for a probe build is the scratch
          // engine and its list of names.
          Template* t = engine_.templates().Find(name);
          ok = t != nullptr;
          if (!ok) ctx.Error(fmt::format("no template named \"{}\"", name));
          return t;
        };
        fa.field->read(fa.field->owner->cast(target), *fa.value, ctx);
      }
    }
    for (auto& ch : n->children) stack.push_back(ch.get());
  }
  // Whole-component rules, once every reference of the tree is in place (a member listed by a
  // crowd must belong to it, say).
  if (check && errors.empty()) {
    // A second walk over the same trees, since a rule may look at other components, whose fields
    // have to be filled first. It is skipped after a read error, as rules would then judge
    // half-filled components.
    stack.assign(roots.begin(), roots.end());
    while (!stack.empty()) {
      const NodeDef* n = stack.back();
      stack.pop_back();
      for (auto& cd : n->components) {
        Component* target = maps.components[&cd];
        DecodeContext ctx(types_, errors, cd.doc ? cd.doc->path : "", cd.pointer);
        // Rules of base types apply as well, the component's own type coming first.
        for (const TypeInfo* t = cd.type; t; t = t->base)
          if (t->validate) t->validate(t->cast(target), ctx);
      }
      for (auto& ch : n->children) stack.push_back(ch.get());
    }
  }
  // A caller that passed a list gets the errors added to it; otherwise the log is the one place
  // where they show.
  if (errorsOut) {
    for (auto& e : errors.items()) errorsOut->Add(e.file, e.pointer, e.message);
  } else {
    for (auto& e : errors.items()) Log::Error(e.ToString());
  }
  return created;
}

// ---------------------------------------------------------------------------------------------
// Entry points

Content::Content(Engine& engine, const TypeRegistry& types) : engine_(engine), types_(types) {}
// Defined here because the members that own NodeDef and Document need the complete types, which
// exist in this file alone.
Content::~Content() = default;

// Gathers the .json files below `dir`, subfolders included. All problems are collected first, and
// a single one makes the whole call fail, so a caller does not get a partial set of files.
Result<std::vector<ContentFile>, ContentErrors> Content::ReadFolder(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<ContentFile> files;
  ContentErrors errors;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errors.Add(dir.string(), "", "the content folder does not exist");
    return Fail(std::move(errors));
  }
  // Lexical: resolving links to name an entry would fail on the very links being reported.
  auto relative = [&dir](const fs::path& p) { return p.lexically_relative(dir).generic_string(); };
  // A folder or file that cannot be read is reported as such, not later as bad JSON or as the
  // references into it that are missing; the rest is still read.
  std::vector<fs::path> paths;
  // Folders still to be read; subfolders join the list as they are met, so no recursion is needed.
  std::vector<fs::path> folders{dir};
  while (!folders.empty()) {
    const fs::path folder = folders.back();
    folders.pop_back();
    fs::directory_iterator entries(folder, ec);
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
      const fs::path p = entries->path();
      // Separate from `ec`, which ends the loop over the folder: one unreadable entry must not
      // hide the ones after it.
      std::error_code kind;
      const fs::file_status status = entries->status(kind);
      if (kind) {
        errors.Add(relative(p), "", fmt::format("cannot read: {}", kind.message()));
      } else if (fs::is_directory(status)) {
        folders.push_back(p);
      } else if (p.extension() == ".json") {
        if (fs::is_regular_file(status))
          paths.push_back(p);
        else
          errors.Add(relative(p), "", "cannot read: it is not a regular file (a broken link?)");
      }
    }
    // Covers both a folder that would not open and one that failed midway. The code is cleared so
    // that the next folder starts fresh.
    if (ec) {
      const std::string name = folder == dir ? std::string(".") : relative(folder);
      errors.Add(name + "/", "", fmt::format("cannot read the folder: {}", ec.message()));
      ec.clear();
    }
  }
  std::sort(paths.begin(), paths.end());  // a stable order for stable messages
  for (auto& p : paths) {
    Result<std::string> text = ReadWholeFile(p.string());
    if (!text) {
      errors.Add(relative(p), "", fmt::format("cannot read: {}", text.error()));
      continue;
    }
    // Stored relative to the content folder and with forward slashes, since Parse sorts files by
    // prefixes such as "assets/".
    files.push_back({relative(p), std::move(text).value()});
  }
  if (!fs::exists(dir / "build.json", ec))
    errors.Add("build.json", "", "missing: a content folder lists its scenes in build.json, {\"scenes\": [...]}");
  if (!errors.empty()) return Fail(std::move(errors));
  return files;
}

Result<Content&, ContentErrors> Content::Load(Engine& engine, const TypeRegistry& types,
                                              const std::filesystem::path& dir) {
  auto files = ReadFolder(dir);
  if (!files) return Fail(std::move(files).error());
  return LoadFiles(engine, types, std::move(files).value());
}

// Runs a full load into an engine that ends with this call. The content it returns goes with that
// engine, so nothing but the errors is passed on.
Result<void, ContentErrors> Content::Check(const TypeRegistry& types, std::vector<ContentFile> files) {
  Engine scratch;
  auto loaded = LoadFiles(scratch, types, std::move(files));
  if (!loaded) return Fail(std::move(loaded).error());
  return {};
}

Result<Content&, ContentErrors> Content::LoadFiles(Engine& engine, const TypeRegistry& types,
                                                   std::vector<ContentFile> files) {
  ContentErrors errors;
  Content* content = nullptr;
  // Every reader checks the kind of a value before it reads it; this net only turns a missed
  // check into a reported problem instead of a crash.
  try {
    content = LoadChecked(engine, types, std::move(files), errors);
  } catch (const json::exception& e) {
    errors.Add("", "", fmt::format("unexpected content error: {}", e.what()));
  }
  // Null stands for any failed load, whether through reported errors or through the exception
  // caught above.
  if (!content) return Fail(std::move(errors));
  return *content;
}

// Runs the stages in the order they depend on: names first, then definitions, then values, then
// probe builds. The engine receives nothing until both error checks below have passed, so a failed
// load leaves its assets, templates and build list as they were.
Content* Content::LoadChecked(Engine& engine, const TypeRegistry& types, std::vector<ContentFile> files,
                              ContentErrors& errors) {
  types.Seal();
  auto content = std::unique_ptr<Content>(new Content(engine, types));
  Loader loader(*content, types, errors);
  loader.Parse(files);
  loader.CreateAssets();
  // A template that was compiled on demand for an earlier one returns at once.
  for (auto& [name, t] : loader.templates) loader.CompileTemplate(t, name);
  loader.CheckInstantiationCycles();
  loader.CompileScenes();
  loader.DecodeAssets();
  loader.CheckBuildList();
  // Stops before the probe builds, which would work on incomplete definitions and pile further
  // errors on the first ones.
  if (!errors.empty()) return nullptr;

  // Build every template and scene once, in a scratch engine and without running anything, so
  // references are checked by the same code that builds them in play. Each in an engine of its
  // own, gone before the next is built: at most one level's objects are held at a time, which
  // keeps the peak memory of loading down.
  for (auto& [name, a] : loader.assets) content->assets_[name] = a.object.get();
  // Adds its errors to the shared list, so problems from all templates and scenes are reported
  // together.
  auto probeBuild = [&](const std::vector<const NodeDef*>& roots) {
    Engine scratch;
    for (auto& [name, t] : loader.templates)
      scratch.templates().Add(std::make_unique<CodeTemplate>(name, nullptr));  // names only
    // Declared after the scratch engine it refers to, so it is destroyed before it.
    Content probe(scratch, types);
    // Copies the name table, not the assets, so references resolve to the same asset objects that
    // the engine will later own.
    probe.assets_ = content->assets_;
    probe.Build(scratch.activeScene(), nullptr, roots, &errors, /*check=*/true);
  };
  for (auto& [name, t] : loader.templates)
    if (t.object->definition()) probeBuild({t.object->definition()});
  for (auto& [doc, top] : loader.scenes) {
    std::vector<const NodeDef*> roots;
    for (auto& c : top->children) roots.push_back(c.get());
    probeBuild(roots);
  }
  if (!errors.empty()) return nullptr;

  // All is well: hand everything to the engine.
  for (auto& [name, a] : loader.assets) engine.assets().Add(std::move(a.object));
  for (auto& [name, t] : loader.templates) {
    t.object->SetContent(content.get());
    engine.templates().Add(std::move(t.object));
  }
  std::vector<std::unique_ptr<NodeDef>> sceneTops;
  std::vector<SceneEntry> buildList;
  // Taken before the content moves into the engine. Moving the unique_ptr does not move the
  // object, so the scene builders can keep this pointer.
  Content* raw = content.get();
  // The outer loop follows build.json, so the engine's list has that order. A scene that is not
  // listed has been checked but gets no entry.
  for (const std::string& sceneName : loader.buildScenes) {
    for (auto& [doc, top] : loader.scenes) {
      if (top->name != sceneName) continue;
      const NodeDef* def = top.get();
      buildList.push_back({sceneName, [raw, def](Scene& scene) {
                             // The roots are gathered anew each time the scene is built; the
                             // builder itself holds just the two pointers.
                             std::vector<const NodeDef*> roots;
                             for (auto& c : def->children) roots.push_back(c.get());
                             // Construction is finished after Build returns, when the fields and
                             // references of all the scene's roots have been read.
                             scene.engine().FinishConstruction(raw->Build(scene, nullptr, roots, nullptr));
                           }});
    }
  }
  // The builders above point at these trees, which would otherwise be destroyed together with the
  // loader.
  for (auto& [doc, top] : loader.scenes) content->sceneRoots_.push_back(std::move(top));
  if (loader.build) engine.SetBuildList(std::move(buildList));
  // The engine takes ownership here, and the returned pointer refers to the content it now holds.
  return &engine.Provide(std::move(content));
}

}  // namespace engine
