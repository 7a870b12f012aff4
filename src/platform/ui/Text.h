#pragma once
// A text label on a UI rectangle, in DejaVu Sans (Bold). fontSize is in canvas
// units. Lines wrap at the rectangle's width; with bestFit the text stays on
// one line and its size shrinks as far as it must to fit the rectangle's
// width (counters that grow). The rendered text is cached and
// rendered again only when the text, its size or its style change.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/render/Tinted.h"

namespace vt {

namespace gfx {
struct Texture;
}

// Where text sits in its rectangle: horizontal -1 left, 0 centre, 1 right;
// vertical 1 top, 0 middle, -1 bottom.
struct TextAlignment {
  int h = 0, v = 0;
  bool operator==(const TextAlignment&) const = default;
};

// "center", "left", "right", "top", "bottom", "top-left", "top-right",
// "bottom-left", "bottom-right" ("upper"/"lower" and "middle" work too).
template <>
struct Codec<TextAlignment> {
  static constexpr const char* kind = "an alignment such as \"center\", \"left\" or \"top-right\"";
  static void read(const json& j, TextAlignment& v, LoadContext& c);
  static bool parse(const std::string& s, TextAlignment& out);
};

class Text : public Component, public Tinted {
  VT_COMPONENT(Text)
  std::string text;
  int fontSize = 40;
  Color color{0.2f, 0.2f, 0.2f, 1};
  Color& tint() override { return color; }
  TextAlignment alignment{};
  bool bold = false;
  bool wrap = true;
  bool bestFit = false;  // one line, shrunk to the rectangle's width when it is wider
  bool raycastTarget = false;
  Color shadowColor{0, 0, 0, 0};  // a drop shadow when its alpha is above 0
  Vec2 shadowOffset{0, -4};       // canvas units

  // Renderer side: the texture of the text at a pixel size, rendered again only on change.
  const gfx::Texture* texture(int pixelSize, int wrapWidth);
  // The largest pixel size up to pixelSize at which the text fits widthPx on one line.
  int fittedSize(int pixelSize, int widthPx);

 private:
  struct Cache {
    std::string text;
    int pixelSize = 0, wrapWidth = 0, h = 0;
    bool bold = false;
    std::shared_ptr<gfx::Texture> tex;
    uint64_t generation = 0;
  };
  std::shared_ptr<Cache> cache_;
  struct Fit {
    std::string text;
    int pixelSize = 0, widthPx = 0, result = 0;
    bool bold = false;
  } fit_;
};

// How many times text has been rendered into a texture (tests of the cache).
size_t textRenderCount();

}  // namespace vt
