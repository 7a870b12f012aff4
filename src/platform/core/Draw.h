#pragma once
// Seams between engine systems that are built separately: the renderer draws
// what other systems hand it, physics asks the renderer for sprite outlines,
// and the renderer asks physics where a moving body is between two steps.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace vt {

class Entity;

// One textured rectangle in world space, drawn with the sprites.
struct DrawQuad {
  // Sprite name, as scene data names it ("knife/apple"); empty: a plain
  // rectangle. It views a string of the source (its own setting, say), which
  // has to last until the frame is drawn.
  std::string_view sprite;
  Vec2 center{};
  Vec2 size{1, 1};      // world units
  float rotation = 0;   // degrees about z
  Color color{1, 1, 1, 1};
  bool flipX = false;
  int sortingOrder = 0;
  float z = 0;          // ties of sortingOrder: larger z drawn first
};

// Anything that draws quads in world space besides sprite renderers (particles).
class DrawSource {
 public:
  DrawSource();
  virtual ~DrawSource();
  DrawSource(const DrawSource&) = delete;
  DrawSource& operator=(const DrawSource&) = delete;
  // Appends this frame's quads; alpha is the progress into the next physics step.
  virtual void collect(std::vector<DrawQuad>& out, float alpha) = 0;
  // Every source, in the order they were made.
  static const std::vector<DrawSource*>& all();
  // The sources not idle, in the same order: the ones asked for quads.
  static const std::vector<DrawSource*>& drawing();

 protected:
  // An idle source has no quads to give (say, an emitter with no particles
  // out) and is not asked for them. A source starts busy.
  void setIdle(bool idle);

 private:
  uint64_t order_;
  bool idle_ = false;
};

// A sprite's outline, as closed paths in the sprite's local world units
// (pivot at the origin); empty when the sprite is unknown.
using OutlineProvider = std::function<std::vector<std::vector<Vec2>>(const std::string& sprite)>;
void setSpriteOutlineProvider(OutlineProvider f);
std::vector<std::vector<Vec2>> spriteOutline(const std::string& sprite);

// Where an entity is drawn this frame, between the last two physics steps.
// Returns false when physics does not move this entity (draw its transform).
using DrawPoseProvider = std::function<bool(const Entity& e, float alpha, Vec2& position, float& rotation)>;
void setDrawPoseProvider(DrawPoseProvider f);
bool drawPose(const Entity& e, float alpha, Vec2& position, float& rotation);

// The seams' state, owned by the runtime (which also installs the providers).
struct DrawService : Service<DrawService> {
  std::vector<DrawSource*> sources;
  std::vector<DrawSource*> drawing;  // the busy ones, in the order of sources
  uint64_t made = 0;                 // sources made so far: the order of the next one
  OutlineProvider outline;
  DrawPoseProvider pose;
};

}  // namespace vt
