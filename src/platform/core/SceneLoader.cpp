/*
 * Turns a scene's JSON into entities in two stages: trees are built with their reference fields
 * only noted down, then each noted path is looked up and its handle written, so a reference may
 * name something defined later. Includes are gathered first, templates built next and scene
 * entities last, because an entity may be a copy of a template. loadText uses one loader object
 * per load: commit activates the scene's trees once run returns, and discard removes the trees
 * made so far when it throws.
 */
#include "platform/core/SceneLoader.h"

#include <fstream>
#include <list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace vt {
namespace {

// A reference waiting for its target. Relative paths start at base, the entity being filled when
// the field was read; where is stored because the loader has moved on by the time the lookup can
// fail.
struct Fixup {
  Handle* slot;
  std::string path;
  ComponentMatcher matcher;
  std::string typeName;
  Entity* base;
  std::string where;
};

}  // namespace

class SceneLoaderImpl : public LoadContext {
 public:
  explicit SceneLoaderImpl(std::string file) : file_(std::move(file)) {}

  void run(const json& doc) {
    std::vector<const json*> templates, entities;
    gather(doc, "", templates, entities);
    for (const json* tp : templates) {
      const json& t = *tp;
      std::string n = t["name"].get<std::string>();
      if (!templateDefs_.emplace(n, &t).second) failAt("template " + n, "two templates have this name");
    }
    // A template first builds those it uses, so the name order of the map does not matter, and
    // names already built come straight from built_.
    for (auto& [n, def] : templateDefs_) buildTemplate(n);
    for (const json* e : entities) sceneRoots_.push_back(buildEntity(*e, nullptr, false));
    // Waits until all scene roots exist, so "/Canvas/Home" may name an entity listed after the one
    // that refers to it.
    resolveFrom(0);
  }

  // Collects the templates and entities of a document and of the files it
  // includes ("include": ["scenes/other.json"], paths inside the asset folder);
  // included entities come before the including file's own.
  void gather(const json& doc, const std::string& from, std::vector<const json*>& templates,
              std::vector<const json*>& entities) {
    const std::string at = from.empty() ? std::string() : "included file " + from;
    if (!doc.is_object()) failAt(at, "expected a JSON object at the top, got " + jsonTypeName(doc));
    // "name" is accepted here, but the loader does not read it.
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "templates" && it.key() != "entities" && it.key() != "name" && it.key() != "include")
        failAt(at, "unknown top-level member \"" + it.key() + "\"");
    if (doc.contains("include")) {
      const json& inc = doc["include"];
      if (!inc.is_array()) failAt(at, "\"include\" must be a list of file names");
      for (const json& f : inc) {
        if (!f.is_string()) failAt(at, "\"include\" must be a list of file names");
        const std::string rel = f.get<std::string>();
        if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos)
          failAt(at, "included file \"" + rel + "\" must be a path inside the asset folder");
        // Holds only the chain of files now open, and each name is erased when its file is done,
        // so two files may include the same third one. If main includes b and b includes main,
        // main is entered once more and its second include of b fails here.
        if (!including_.insert(rel).second) failAt("included file " + rel, "the file includes itself");
        std::ifstream in(Assets::path(rel), std::ios::binary);
        if (!in) failAt("included file " + rel, "cannot be read");
        std::stringstream ss;
        ss << in.rdbuf();
        try {
          included_.push_back(json::parse(ss.str()));
        } catch (const json::exception& e) {
          failAt("included file " + rel, std::string("not valid JSON: ") + e.what());
        }
        gather(included_.back(), rel, templates, entities);
        including_.erase(rel);
      }
    }
    if (doc.contains("templates")) {
      const json& ts = doc["templates"];
      if (!ts.is_array()) failAt(at, "\"templates\" must be a list");
      for (size_t i = 0; i < ts.size(); ++i) {
        const json& t = ts[i];
        if (!t.is_object() || !t.contains("name") || !t["name"].is_string())
          failAt((at.empty() ? "" : at + ", ") + "templates[" + std::to_string(i) + "]",
                 "a template needs a \"name\" string");
        templates.push_back(&t);
      }
    }
    if (doc.contains("entities")) {
      const json& es = doc["entities"];
      if (!es.is_array()) failAt(at, "\"entities\" must be a list");
      for (const json& e : es) entities.push_back(&e);
    }
  }

  // Runs only after every reference is resolved, so no tree is activated with a path still
  // waiting. Template roots are not in sceneRoots_ and so are not activated.
  void commit() {
    for (Entity* r : sceneRoots_) {
      if (r->keep_) World::get().keepOnLoad(r);
      World::get().activate(r);
    }
  }

  // Undoes a load that failed. created_ also holds the template roots, so these go as well as the
  // scene's half-built trees; the flush at the end carries out the removals before the error
  // returns to the caller.
  void discard() {
    World& w = World::get();
    for (Entity* r : created_)
      if (!r->removing_) {
        w.markRemoval(r);
        w.removals_.push_back(r);
      }
    w.flushRemovals();
  }

  // Keeps the address of the field, which must not move until resolveFrom writes to it. Components
  // are held by pointer, so a growing component list does not move them, and the list reader sizes
  // its vector before reading the elements.
  void deferRef(Handle& slot, const std::string& path, ComponentMatcher matcher,
                const std::string& typeName) override {
    fixups_.push_back(Fixup{&slot, path, matcher, typeName, current_, where});
  }

  [[noreturn]] void failAt(const std::string& at, const std::string& what) const {
    throw LoadError(at.empty() ? what : at + ": " + what);
  }

 private:
  // Builds a template on first use and returns the same root afterwards; null means that no
  // template has this name. building_ holds the templates now under construction, so one that uses
  // itself, directly or through others, is caught instead of recursing without end.
  Entity* buildTemplate(const std::string& name) {
    if (auto it = built_.find(name); it != built_.end()) return it->second;
    auto def = templateDefs_.find(name);
    if (def == templateDefs_.end()) return nullptr;
    if (!building_.insert(name).second) failAt("template " + name, "the template contains itself");
    if (building_.size() > static_cast<size_t>(kMaxDepth))
      failAt("template " + name, "templates used inside each other deeper than " + std::to_string(kMaxDepth) + " levels");
    size_t firstFixup = fixups_.size();
    Entity* root = buildEntity(*def->second, nullptr, true);
    building_.erase(name);
    // Entered before its references are resolved, so two templates can refer to each other with
    // "@" paths: the lookup finds this root instead of starting to build it again.
    built_[name] = root;
    resolveFrom(firstFixup);  // before any copy of it is made
    return root;
  }

  std::string label(Entity* e) const {
    Entity* r = e->root();
    return (r->isTemplate() ? "template " + r->name + ", entity " : std::string("entity ")) + e->path();
  }

  Entity* buildEntity(const json& j, Entity* parent, bool asTemplate) {
    static const std::set<std::string> keys = {"name", "tag", "layer", "active", "position", "rotation",
                                               "scale", "keep", "components", "children", "use"};
    std::string at = parent ? label(parent) + " > child" : std::string("top-level entity");
    if (!j.is_object()) failAt(at, "expected an entity object, got " + jsonTypeName(j));
    if (j.contains("name") && !j["name"].is_string()) failAt(at, "field name: expected a string");
    if (j.contains("name")) {  // name the entity by its path before it exists
      const std::string n = j["name"].get<std::string>();
      at = parent ? label(parent) + "/" + n : "entity /" + n;
    }
    World& w = World::get();
    Entity* e = nullptr;
    if (j.contains("use")) {
      if (!j["use"].is_string()) failAt(at, "field use: expected a template name");
      std::string tname = j["use"].get<std::string>();
      // With this check passed, buildTemplate cannot return null for the copy below.
      if (!templateDefs_.count(tname)) failAt(at, "field use: no template named \"" + tname + "\"");
      if (building_.count(tname)) failAt("template " + tname, "the template contains itself");
      Entity* tmpl = buildTemplate(tname);
      e = w.cloneTree(*tmpl, parent, asTemplate);
    } else {
      e = w.newEntity("Entity", parent, asTemplate);
    }
    // Recorded at once, so that a failure in any later member still lets discard find the tree.
    // Children are not listed; they belong to their root.
    if (!parent) created_.push_back(e);
    if (j.contains("name")) e->name = j["name"].get<std::string>();
    std::string here = label(e);
    // Set after the "use" branch, since building a template there moves current_ to the template's
    // own entities.
    current_ = e;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!keys.count(it.key())) failAt(here, "unknown entity member \"" + it.key() + "\"");
    where = here;
    if (j.contains("tag")) { where = here + ", field tag"; Codec<std::string>::read(j["tag"], e->tag, *this); }
    if (j.contains("layer")) {
      where = here + ", field layer";
      Codec<int>::read(j["layer"], e->layer, *this);
      if (e->layer < 0 || e->layer > 31) fail("expected a layer from 0 to 31");
    }
    if (j.contains("active")) { where = here + ", field active"; Codec<bool>::read(j["active"], e->active_, *this); }
    if (j.contains("keep")) { where = here + ", field keep"; Codec<bool>::read(j["keep"], e->keep_, *this); }
    if (j.contains("position")) { where = here + ", field position"; Codec<Vec3>::read(j["position"], e->localPos_, *this); }
    if (j.contains("rotation")) {
      where = here + ", field rotation";
      const json& r = j["rotation"];
      if (r.is_number()) e->localEuler_ = {0, 0, r.get<float>()};
      else Codec<Vec3>::read(r, e->localEuler_, *this);
    }
    if (j.contains("scale")) {
      where = here + ", field scale";
      const json& s = j["scale"];
      // A single number scales all three axes: 2 gives {2, 2, 2}. For a list of two the z is put
      // back to 1 after reading, so [2, 3] gives {2, 3, 1}.
      if (s.is_number()) { float k = s.get<float>(); e->localScale_ = {k, k, k}; }
      else {
        Vec3 v{1, 1, 1};
        Codec<Vec3>::read(s, v, *this);
        if (s.size() == 2) v.z = 1;
        e->localScale_ = v;
      }
    }
    if (j.contains("components")) {
      const json& cs = j["components"];
      if (!cs.is_array()) failAt(here, "field components: expected a list");
      for (const json& cj : cs) {
        current_ = e;
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          failAt(here, "each component needs a \"type\" string");
        std::string tname = cj["type"].get<std::string>();
        const TypeInfo* ti = Registry::find(tname);
        if (!ti) failAt(here, "unknown component type \"" + tname + "\"");
        Component* c = nullptr;
        // The first component of the same type is reused and the listed fields are read over the
        // copied values; a type the template lacks is added as new. Without "use", each listed
        // component is a new one, even when its type repeats.
        if (j.contains("use"))  // an override of a component the template already has
          for (auto& existing : e->components_)
            if (&existing->type() == ti) { c = existing.get(); break; }
        if (!c) {
          auto made = ti->create();
          made->entity_ = e;
          c = made.get();
          e->components_.push_back(std::move(made));
        }
        where = here + ", component " + tname;
        readFields(ti->fields, c, cj, *this, "component " + tname);
      }
    }
    where.clear();
    if (j.contains("children")) {
      const json& ch = j["children"];
      if (!ch.is_array()) failAt(here, "field children: expected a list");
      // Counts the open levels of children; a template built from inside a child goes on from the
      // current depth instead of starting at zero.
      if (++depth_ > kMaxDepth) failAt(here, "children nested deeper than " + std::to_string(kMaxDepth) + " levels");
      // These are always new entities, added to what the template brought; a child is not matched
      // by name with one already there.
      for (const json& cj : ch) buildEntity(cj, e, asTemplate);
      --depth_;
    }
    e->refreshActive(parent ? parent->activeInHierarchy_ : true);
    return e;
  }

  // Finds the entity a path names, or null. "@Wood/Blade" splits at the slash into template "Wood"
  // and path "Blade" below it; "/Canvas/Home" into root "Canvas" and path "Home"; other paths
  // start at the entity holding the reference.
  Entity* lookup(const Fixup& f) {
    const std::string& p = f.path;
    if (p.empty()) return nullptr;
    if (p[0] == '@') {
      size_t slash = p.find('/');
      std::string tname = p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      Entity* t = buildTemplate(tname);
      if (!t) return nullptr;
      return slash == std::string::npos ? t : t->Find(p.substr(slash + 1));
    }
    if (p[0] == '/') {
      std::string rest = p.substr(1);
      size_t slash = rest.find('/');
      std::string first = rest.substr(0, slash);
      std::string sub = slash == std::string::npos ? "" : rest.substr(slash + 1);
      Entity* treeRoot = f.base->root();
      // Inside a template only its own root can match, never the scene's. Otherwise the first root
      // with the name decides: new roots come before kept ones, and a later root of the same name
      // is not tried when the rest of the path is missing.
      if (treeRoot->isTemplate()) return treeRoot->name == first ? treeRoot->Find(sub) : nullptr;
      for (Entity* r : sceneRoots_)
        if (r->name == first) return r->Find(sub);
      for (Entity* r : World::get().roots())  // entities kept from an earlier scene
        if (r->name == first) return r->Find(sub);
      return nullptr;
    }
    return f.base->Find(p);
  }

  void resolveFrom(size_t first) {
    for (size_t i = first; i < fixups_.size(); ++i) {
      // A copy, because lookup may build a template, which appends to fixups_ and can move its
      // storage. The loop uses an index and reads the size again each time for the same reason.
      Fixup f = fixups_[i];
      Entity* target = lookup(f);
      if (!target) failAt(f.where, "no entity at path \"" + f.path + "\"");
      if (f.matcher) {
        Component* c = f.matcher(target);
        if (!c) failAt(f.where, "entity \"" + f.path + "\" has no " + f.typeName + " component");
        *f.slot = c->handle();
      } else {
        *f.slot = target->handle();
      }
    }
  }

  std::string file_;
  static constexpr int kMaxDepth = 200;  // entity trees and template uses; deeper is a bad file
  int depth_ = 0;
  // A list, because the gathered templates and entities are pointers into these documents and
  // adding another must not move the earlier ones.
  std::list<json> included_;  // documents of included files, alive while loading
  std::set<std::string> including_;
  std::map<std::string, const json*> templateDefs_;
  std::map<std::string, Entity*> built_;
  std::set<std::string> building_;
  std::vector<Entity*> sceneRoots_;
  std::vector<Entity*> created_;
  std::vector<Fixup> fixups_;
  Entity* current_ = nullptr;
};

bool SceneLoader::loadText(const std::string& text, const std::string& name) {
  json doc;
  try {
    // Parsed before a loader exists, so text that is not JSON leaves nothing to discard.
    doc = json::parse(text);
  } catch (const json::exception& e) {
    Log::error("Scene file " + name + ": not valid JSON: " + e.what());
    return false;
  }
  SceneLoaderImpl loader(name);
  try {
    loader.run(doc);
  } catch (const LoadError& e) {
    Log::error("Scene file " + name + ": " + e.what());
    loader.discard();
    return false;
  } catch (const std::exception& e) {  // a value the readers did not foresee
    Log::error("Scene file " + name + ": " + loader.where + ": " + e.what());
    loader.discard();
    return false;
  }
  loader.commit();
  return true;
}

bool SceneLoader::loadFile(const std::string& path) {
  // The path is opened as given, while included files are looked up through Assets::path.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::error("Scene file " + path + ": cannot be read");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return loadText(ss.str(), path);
}

}  // namespace vt
