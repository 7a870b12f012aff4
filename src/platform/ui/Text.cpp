/*
 * Parses text alignments and renders a label into a cached texture. texture() renders again only
 * when something in its cache key differs, while fittedSize() searches for a smaller size and
 * remembers its last answer apart from that cache. The render count is kept in the current
 * UiService.
 */
#include "platform/ui/Text.h"

#include <nlohmann/json.hpp>

#include "platform/render/Gfx.h"
#include "platform/ui/UiService.h"

namespace vt {
namespace {
size_t& renders() { return UiService::current().textRenders; }
}  // namespace

size_t textRenderCount() { return renders(); }

bool Codec<TextAlignment>::parse(const std::string& s, TextAlignment& out) {
  // Filled in locally and copied to out only at the end, so a failed parse leaves out unchanged.
  TextAlignment a;
  bool any = false;
  size_t i = 0;
  // With <= an empty string, or one ending in a separator, still yields an empty word, which is
  // refused below.
  while (i <= s.size()) {
    size_t j = s.find_first_of("- _", i);
    if (j == std::string::npos) j = s.size();
    std::string w = s.substr(i, j - i);
    for (auto& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Each word sets one axis and a later one wins. The centre words set nothing, so "top-center"
    // gives v = 1 and h = 0.
    if (w == "left") a.h = -1;
    else if (w == "right") a.h = 1;
    else if (w == "top" || w == "upper") a.v = 1;
    else if (w == "bottom" || w == "lower") a.v = -1;
    else if (w != "center" && w != "centre" && w != "middle") return false;
    any = true;
    i = j + 1;
  }
  if (!any) return false;
  out = a;
  return true;
}

void Codec<TextAlignment>::read(const json& j, TextAlignment& v, LoadContext& c) {
  if (!j.is_string() || !parse(j.get<std::string>(), v)) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
}

VT_REGISTER(Text) {
  t.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold)
      .field("wrap", &Text::wrap)
      .field("bestFit", &Text::bestFit)
      .field("raycastTarget", &Text::raycastTarget)
      .field("shadowColor", &Text::shadowColor)
      .field("shadowOffset", &Text::shadowOffset);
}

const gfx::Texture* Text::texture(int pixelSize, int wrapWidth) {
  if (text.empty() || pixelSize <= 0 || !gfx::isOpen()) return nullptr;
  // Without wrapping the width has no effect, so it is zeroed to keep a resize from missing the
  // cache.
  if (!wrap) wrapWidth = 0;
  // A copied component shares the cache until either side changes.
  if (cache_ && cache_->text == text && cache_->pixelSize == pixelSize && cache_->wrapWidth == wrapWidth &&
      cache_->bold == bold && cache_->h == alignment.h && cache_->generation == gfx::generation())
    return cache_->tex.get();
  // A new Cache is made rather than the old one changed, because copies of this component may
  // still share the old one.
  auto c = std::make_shared<Cache>();
  c->text = text;
  c->pixelSize = pixelSize;
  c->wrapWidth = wrapWidth;
  c->bold = bold;
  c->h = alignment.h;
  c->generation = gfx::generation();
  gfx::TextPixels px;
  // When rendering fails, tex stays null but the entry is kept, so the same text is not tried
  // again on each call.
  if (gfx::renderText(text, pixelSize, bold, wrapWidth, alignment.h, px) && px.w > 0)
    c->tex = gfx::createSharedTexture(px.w, px.h, px.argb.data());
  ++renders();
  cache_ = std::move(c);
  return cache_->tex.get();
}

int Text::fittedSize(int pixelSize, int widthPx) {
  if (text.empty() || pixelSize <= 1 || widthPx <= 0 || !gfx::isOpen()) return pixelSize;
  if (fit_.text == text && fit_.pixelSize == pixelSize && fit_.widthPx == widthPx && fit_.bold == bold) return fit_.result;
  // Shrinks in proportion: text 300 pixels wide at size 40, with 200 allowed, is tried next at 40
  // * 200 / 300 = 26. Each pass measures again, for at most eight passes.
  int size = pixelSize;
  for (int tries = 0; tries < 8 && size > 1; ++tries) {
    gfx::TextPixels px;
    if (!gfx::renderText(text, size, bold, 0, 0, px) || px.w <= widthPx) break;
    // Text width follows the size closely; the next pass corrects for rounding.
    const int next = static_cast<int>(static_cast<long>(size) * widthPx / px.w);
    size = next < size ? next : size - 1;
  }
  // The proportion can round down to 0 for very long text.
  if (size < 1) size = 1;
  fit_ = {text, pixelSize, widthPx, size, bold};
  return size;
}

}  // namespace vt
