#include "app/OutlineDump.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/App.h"
#include "platform/render/Backend.h"

namespace vt {

std::string outlineDump() {
  namespace fs = std::filesystem;
  nlohmann::json out = nlohmann::json::object();
  const fs::path root = Assets::path("sprites");
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".svg") continue;
    const std::string name = fs::relative(it->path(), root).replace_extension().generic_string();
    double sw = 0, sh = 0;
    std::string error;
    auto doc = gfx::loadSvg(it->path().string(), sw, sh, error);
    if (!doc) continue;
    // The tracing resolution of Sprite::outline: about 2 pixels per SVG unit, at most 256 on a side.
    const double scale = std::min(2.0, 256.0 / std::max(sw, sh));
    const int w = std::max(4, static_cast<int>(std::lround(sw * scale)));
    const int h = std::max(4, static_cast<int>(std::lround(sh * scale)));
    const std::vector<uint32_t> px = gfx::rasterize(*doc, w, h);
    std::string mask(px.size(), '0');
    for (size_t i = 0; i < px.size(); ++i)
      if ((px[i] >> 24) >= 128) mask[i] = '1';
    out[name] = {{"w", w}, {"h", h}, {"mask", std::move(mask)}};
  }
  return out.dump();
}

}  // namespace vt
