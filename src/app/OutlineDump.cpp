/*
 * Walks the sprites folder recursively and gathers a thresholded alpha mask from each SVG that
 * loads into one JSON string.
 */
#include "app/OutlineDump.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/App.h"
#include "platform/render/Sprite.h"

namespace vt {

std::string outlineDump() {
  namespace fs = std::filesystem;
  nlohmann::json out = nlohmann::json::object();
  const fs::path root = Assets::path("sprites");
  std::error_code ec;
  // Opening and advancing report through ec: a missing folder yields "{}", an error midway keeps
  // the sprites gathered so far.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".svg") continue;
    // The key is the path below root: "a/b.svg" gives "a/b".
    const std::string name = fs::relative(it->path(), root).replace_extension().generic_string();
    const Sprite sprite = Sprite::load(name);
    if (!sprite.valid()) continue;
    int w = 0, h = 0;
    const std::vector<uint8_t> alpha = sprite.tracedAlpha(w, h);
    std::string mask(alpha.size(), '0');
    for (size_t i = 0; i < alpha.size(); ++i)
      if (alpha[i] >= 128) mask[i] = '1';
    out[name] = {{"w", w}, {"h", h}, {"mask", std::move(mask)}};
  }
  return out.dump();
}

}  // namespace vt
