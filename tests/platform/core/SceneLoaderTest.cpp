// Scene data: bad files stop loading with one line naming what is wrong;
// spawning a template deep-copies it and remaps references inside the copy.
#include <gtest/gtest.h>

#include "Recorder.h"
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;
using vt::test::Recorder;

namespace {

// Loads each broken scene in a fresh world and requires a false return, exactly one log line and
// no entities left. mustName lists the fragments that line has to contain: for the label given as
// 5 on the nested entity B, these are the file, the full path /A/B, the field and the expected
// type, "a string".
TEST(SceneLoader, BadFilesNameTheFileEntityFieldAndProblem) {
  struct Case {
    const char* what;
    const char* scene;
    std::vector<std::string> mustName;
  };
  const Case cases[] = {
      {"unknown component type", R"({"entities": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       {"bad.json", "/A", "Nope"}},
      {"unknown field", R"({"entities": [{"name": "A", "components": [{"type": "Recorder", "colour": 1}]}]})",
       {"bad.json", "/A", "Recorder", "colour"}},
      {"wrong value type", R"({"entities": [{"name": "A", "children": [{"name": "B",
         "components": [{"type": "Recorder", "label": 5}]}]}]})",
       {"bad.json", "/A/B", "label", "a string"}},
      {"reference to nothing", R"({"entities": [{"name": "A", "components": [{"type": "Recorder", "other": "../Ghost"}]}]})",
       {"bad.json", "/A", "other", "Ghost"}},
      {"template that contains itself", R"({"templates": [{"name": "T", "children": [{"name": "C", "use": "T"}]}],
         "entities": [{"name": "A", "use": "T"}]})",
       {"bad.json", "contains itself"}},
      {"unknown template", R"({"entities": [{"name": "A", "use": "Missing"}]})", {"bad.json", "/A", "Missing"}},
      {"not JSON", R"({"entities": [)", {"bad.json", "JSON"}},
      {"wrong member type", R"({"entities": [{"name": "A", "position": "up"}]})", {"bad.json", "/A", "position"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::TestWorld w;
    // The second argument is the name the error reports for this in-memory text, which is why each
    // mustName list starts with bad.json.
    EXPECT_FALSE(w.loadScene(k.scene, "bad.json"));
    ASSERT_EQ(Log::captured().size(), 1u) << w.log();
    const std::string& line = Log::captured()[0];
    // rfind with start position 0 can match only at index 0, so this is a starts-with check.
    EXPECT_EQ(line.rfind("error Scene file ", 0), 0u) << line;
    for (const auto& s : k.mustName) EXPECT_NE(line.find(s), std::string::npos) << line << " should name " << s;
    EXPECT_EQ(World::get().entityCount(), 0u) << "nothing of a bad file is left in the world";
  }
}

// "Knife" is a path from the entity that holds the reference and "@Apple" names a template, so
// others has one reference inside the tree being copied and one outside it. Instantiate must point
// the first at the new child and keep the second as it was.
TEST(SceneLoader, SpawnedTemplateRemapsReferencesInsideTheCopy) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(R"({
    "templates": [{"name": "Level", "components": [{"type": "Recorder", "label": "lvl",
        "other": "Knife", "others": ["Knife", "@Apple"]}],
      "children": [{"name": "Knife", "tag": "kin", "position": [0, -3, 0]}]},
      {"name": "Apple"}],
    "entities": [
                 {"name": "Holder", "components": [{"type": "Recorder", "label": "h", "other": "@Level"}]}]})"))
      << w.log();
  Entity* holder = w.entity("Holder");
  Entity* tmpl = holder->GetComponent<Recorder>()->other.get();
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->isTemplate());

  Entity* copy = Instantiate(tmpl);
  // Made from the same template, to show below that two copies do not share a Knife.
  Entity* copy2 = Instantiate(tmpl);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isTemplate());
  auto* r = copy->GetComponent<Recorder>();
  Entity* knife = copy->GetChild(0);
  EXPECT_EQ(r->other.get(), knife) << "a reference inside the copy points into the copy";
  EXPECT_EQ(r->others[0].get(), knife);
  ASSERT_NE(r->others[1].get(), nullptr);
  EXPECT_EQ(r->others[1]->name, "Apple");
  EXPECT_TRUE(r->others[1]->isTemplate()) << "a reference outside the copy is kept";
  EXPECT_NE(copy2->GetComponent<Recorder>()->other.get(), knife) << "each copy has its own";
  EXPECT_EQ(knife->tag, "kin");
  EXPECT_FLOAT_EQ(knife->position().y, -3);
  EXPECT_EQ(tmpl->GetChild(0)->isTemplate(), true) << "the template itself is untouched";
  // Ticks are counted in Update, so the copy and its template have to go through a frame before
  // their counts can be compared.
  w.frames(1);
  EXPECT_GT(r->ticks, 0) << "the copy ticks like any live entity";
  EXPECT_EQ(tmpl->GetComponent<Recorder>()->ticks, 0) << "templates never tick";
}

}  // namespace

namespace {

// Builds a small asset folder on disk, because includes are read from files under the asset root,
// then tries one good include and three bad ones against it.
TEST(SceneLoader, IncludedFilesBringTheirTemplatesAndEntities) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("vt-include-" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  // The temporary stream ends with the statement, so the file is flushed and closed before a scene
  // includes it.
  std::ofstream(root / "scenes/levels.json") << R"({"templates": [{"name": "Level1", "tag": "lvl"}],
      "entities": [{"name": "FromInclude"}]})";
  // Include paths count from the asset root, not from the including file, so a file in scenes
  // names itself as scenes/loop.json.
  std::ofstream(root / "scenes/loop.json") << R"({"include": ["scenes/loop.json"]})";
  // The root is shared by the whole process, so it is saved here and put back at the end.
  const std::string oldRoot = Assets::root();
  Assets::setRoot(root.string());

  {
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(R"({"include": ["scenes/levels.json"],
      "entities": [{"name": "M", "components": [{"type": "Recorder", "other": "@Level1"}]}]})"))
        << w.log();
    EXPECT_NE(w.entity("FromInclude"), nullptr);
    Entity* t = w.entity("M")->GetComponent<Recorder>()->other.get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tag, "lvl");
  }
  struct Case {
    const char* scene;
    const char* mustName;
  };
  // The last case climbs out of the asset root with ".." and must be refused for that.
  const Case bad[] = {
      {R"({"include": ["scenes/missing.json"]})", "scenes/missing.json"},
      {R"({"include": ["scenes/loop.json"]})", "includes itself"},
      {R"({"include": ["../etc/passwd"]})", "inside the asset folder"},
  };
  for (const Case& k : bad) {
    SCOPED_TRACE(k.scene);
    test::TestWorld w;
    EXPECT_FALSE(w.loadScene(k.scene, "main.json"));
    ASSERT_EQ(Log::captured().size(), 1u) << w.log();
    EXPECT_NE(Log::captured()[0].find(k.mustName), std::string::npos) << Log::captured()[0];
  }
  Assets::setRoot(oldRoot);
  fs::remove_all(root);
}

}  // namespace
