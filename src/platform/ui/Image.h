#pragma once
// A picture on a UI rectangle: a sprite (or a plain colour), tinted by color.
// Sliced drawing keeps the sprite's borders unscaled (rounded panels, buttons);
// a fill method shows only fillAmount of it (bars).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/render/Sprite.h"
#include "platform/render/Tinted.h"

namespace vt {

enum class ImageType { Simple, Sliced };
enum class FillMethod { None, Horizontal, Vertical };

template <>
struct Codec<ImageType> {
  static constexpr const char* kind = "\"simple\" or \"sliced\"";
  static void read(const json& j, ImageType& v, LoadContext& c);
};
template <>
struct Codec<FillMethod> {
  static constexpr const char* kind = "\"none\", \"horizontal\" or \"vertical\"";
  static void read(const json& j, FillMethod& v, LoadContext& c);
};

class Image : public Component, public Tinted {
  VT_COMPONENT(Image)
  Sprite sprite;
  Color color{1, 1, 1, 1};
  Color& tint() override { return color; }
  bool raycastTarget = true;
  bool preserveAspect = false;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0..1, from the left (horizontal) or the bottom (vertical)
};

}  // namespace vt
