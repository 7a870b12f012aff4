// SVG documents in the browser, drawn by the browser's own canvas at the size
// asked for. The page decodes every SVG of the assets into an image before the
// program starts (images decode asynchronously; a frame cannot wait for one), so
// a rasterisation here is one synchronous draw and read-back.
#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/render/internal/Backend.h"

namespace vt::gfx {
namespace {
EM_JS(int, vt_svg_known, (const char* path), {
  const images = Module["svgImages"];
  return images && images.has(UTF8ToString(path)) ? 1 : 0;
});

// Writes w*h RGBA bytes (not premultiplied, as canvases give them) at out.
EM_JS(int, vt_svg_draw, (const char* path, int w, int h, uint8_t* out), {
  const img = Module["svgImages"] && Module["svgImages"].get(UTF8ToString(path));
  if (!img) return 0;
  let c = Module["svgCanvas"];
  if (!c) {
    c = Module["svgCanvas"] = document.createElement("canvas");
    Module["svgContext"] = c.getContext("2d", {willReadFrequently: true});
  }
  if (c.width < w) c.width = w;
  if (c.height < h) c.height = h;
  const g = Module["svgContext"];
  g.clearRect(0, 0, w, h);
  g.drawImage(img, 0, 0, w, h);
  HEAPU8.set(g.getImageData(0, 0, w, h).data, out);
  return 1;
});

// A length attribute of the root element in pixels (plain numbers or px), 0 when absent or relative.
double lengthAttr(const std::string& tag, const char* name) {
  std::smatch m;
  const std::regex re(std::string("\\s") + name + "\\s*=\\s*[\"']\\s*([0-9.eE+-]+)\\s*(px)?\\s*[\"']");
  if (!std::regex_search(tag, m, re)) return 0;
  return std::atof(m[1].str().c_str());
}
}  // namespace

struct SvgDoc {
  std::string file;
  double width = 0, height = 0;
};

std::shared_ptr<SvgDoc> loadSvg(const std::string& file, double& width, double& height, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return nullptr;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("<svg");
  const size_t end = at == std::string::npos ? at : text.find('>', at);
  if (end == std::string::npos) {
    error = "is not an SVG document (no svg element)";
    return nullptr;
  }
  const std::string tag = text.substr(at, end - at);
  double w = lengthAttr(tag, "width"), h = lengthAttr(tag, "height");
  if (!(w > 0) || !(h > 0)) {
    std::smatch m;
    if (std::regex_search(tag, m, std::regex("viewBox\\s*=\\s*[\"']\\s*[0-9.eE+-]+[\\s,]+[0-9.eE+-]+[\\s,]+([0-9.eE+-]+)[\\s,]+([0-9.eE+-]+)"))) {
      w = std::atof(m[1].str().c_str());
      h = std::atof(m[2].str().c_str());
    }
  }
  if (!(w > 0) || !(h > 0)) {
    error = "has no size (give the svg element a width and height or a viewBox)";
    return nullptr;
  }
  if (!vt_svg_known(file.c_str())) {
    error = "was not decoded by the page (it decodes the SVGs of the assets before the start)";
    return nullptr;
  }
  auto doc = std::make_shared<SvgDoc>();
  doc->file = file;
  doc->width = width = w;
  doc->height = height = h;
  return doc;
}

std::vector<uint32_t> rasterize(const SvgDoc& doc, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  if (w <= 0 || h <= 0) return px;
  std::vector<uint8_t> rgba(px.size() * 4);
  if (!vt_svg_draw(doc.file.c_str(), w, h, rgba.data())) return px;
  for (size_t i = 0; i < px.size(); ++i) {
    const uint32_t a = rgba[i * 4 + 3];
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    px[i] = a << 24 | pm(rgba[i * 4]) << 16 | pm(rgba[i * 4 + 1]) << 8 | pm(rgba[i * 4 + 2]);
  }
  return px;
}

}  // namespace vt::gfx
