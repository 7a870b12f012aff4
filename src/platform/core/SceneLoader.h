#pragma once
// Reads scene files (JSON) into the world.
//
// A scene file is {"templates": [entity...], "entities": [entity...]}. An entity is
//   {"name", "tag", "layer", "active", "position": [x,y,z], "rotation": deg or [x,y,z],
//    "scale": s or [x,y(,z)], "keep": survive scene loads,
//    "components": [{"type": "Name", field: value...}], "children": [entity...],
//    "use": "TemplateName"}   (an instance of a template; its own keys override)
// A file may also list "include": ["scenes/other.json"] (inside the asset folder):
// the included templates and entities load as part of it, entities first.
// Reference fields take a path: "@Template/child" (a template), "/Root/child" (from
// the top of the enclosing tree: the scene, or the template being defined),
// "child/grandchild", "." or "../sibling" (from the entity holding the component).
#include <string>

namespace vt {

class SceneLoader {
 public:
  // Loads a file; on a bad file logs one error line naming the file, the entity,
  // the field and what was expected, leaves the world without any of it, and
  // returns false.
  static bool loadFile(const std::string& path);
  static bool loadText(const std::string& text, const std::string& name);
};

}  // namespace vt
