#pragma once
// Everything the drawing backend holds, in one place, part by part. Private to
// the render sources. Parts are destroyed in reverse order: fonts, then the
// pages (whose textures ask the batcher whether a frame still uses them), then
// the recorder, the batcher and the device.
#include "platform/render/internal/Batcher.h"
#include "platform/render/internal/Device.h"
#include "platform/render/internal/Recorder.h"
#include "platform/render/internal/Text.h"
#include "platform/render/internal/TexturePages.h"

namespace vt::gfx::detail {

struct BackendState {
  Device device;
  Batcher batcher;
  Recorder recorder;
  TexturePages pages;
  Fonts fonts;
};
BackendState& backend();

inline Device& device() { return backend().device; }
inline Batcher& batcher() { return backend().batcher; }
inline Recorder& recorder() { return backend().recorder; }
inline TexturePages& pages() { return backend().pages; }
inline Fonts& fonts() { return backend().fonts; }

}  // namespace vt::gfx::detail
