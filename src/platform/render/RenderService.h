#pragma once
// The renderer's state, owned by the runtime: the drawing backend (window,
// textures, batches, fonts), the sprite library, the live cameras and sprite
// renderers, and the renderer in use.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Service.h"

namespace vt {

class Camera;
class Renderer;
class SpriteRenderer;

// The backend's state (render/Backend.cpp).
class BackendService : public Service<BackendService> {
 public:
  BackendService();
  ~BackendService();
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Sprites loaded by name, with their textures (render/Sprite.cpp).
class SpriteService : public Service<SpriteService> {
 public:
  SpriteService();
  ~SpriteService();
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

struct RenderService : Service<RenderService> {
  BackendService backend;  // first: the sprites' textures are the backend's
  SpriteService sprites;
  std::vector<Camera*> cameras;
  std::vector<SpriteRenderer*> spriteRenderers;
  std::vector<SpriteRenderer*> liveSpriteRenderers;  // of them, those in the world (awoken)
  std::vector<SpriteRenderer*> shownSpriteRenderers;  // of those, the enabled ones on active entities
  uint64_t spriteRenderersAwoken = 0;
  uint64_t spriteRendererSeq = 0;
  Renderer* renderer = nullptr;  // the one open, if any
};

}  // namespace vt
