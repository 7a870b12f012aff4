/*
 * Reads the two image enums from their JSON names and registers the fields of Image under the
 * names used in data.
 */
#include "platform/ui/Image.h"

#include <nlohmann/json.hpp>

namespace vt {

void Codec<ImageType>::read(const json& j, ImageType& v, LoadContext& c) {
  // A value that is not a string takes the same path as an unknown name: it matches nothing, v
  // keeps what it held, and c.fail gets the expected names and the JSON type found.
  std::string s = j.is_string() ? j.get<std::string>() : "";
  if (s == "simple") v = ImageType::Simple;
  else if (s == "sliced") v = ImageType::Sliced;
  else c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
}

void Codec<FillMethod>::read(const json& j, FillMethod& v, LoadContext& c) {
  std::string s = j.is_string() ? j.get<std::string>() : "";
  if (s == "none") v = FillMethod::None;
  else if (s == "horizontal") v = FillMethod::Horizontal;
  else if (s == "vertical") v = FillMethod::Vertical;
  else c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
}

VT_REGISTER(Image) {
  t.field("sprite", &Image::sprite)
      .field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      .field("preserveAspect", &Image::preserveAspect)
      .field("imageType", &Image::imageType)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount);
}

}  // namespace vt
