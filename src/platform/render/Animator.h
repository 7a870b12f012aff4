#pragma once
// Small property animations defined in scene data. Each clip animates local
// position, scale or rotation, or the colour or alpha of the Image, Text or
// SpriteRenderer of its entity (or of a child named by a path), through
// keyframes; it loops or holds its last frame. Boolean parameters choose the
// clip: the first clip whose condition holds plays (a clip without one always
// qualifies), and a newly chosen clip starts from its beginning.
//
//   {"type": "Animator", "parameters": {"play": false}, "clips": [
//     {"name": "fade", "when": "play", "destroyAtEnd": true,
//      "tracks": [{"property": "alpha", "keys": [[0, 1], [0.5, 0]]}]},
//     {"name": "pulse", "loop": true,
//      "tracks": [{"property": "scale", "smooth": true, "keys": [[0, 1], [0.4, 1.1], [0.8, 1]]}]}]}
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace vt {

enum class AnimProperty { Position, Scale, Rotation, Alpha, Color };

struct AnimKey {
  float time = 0;
  float v[4] = {0, 0, 0, 0};
  int n = 0;  // how many numbers the value has
};

struct AnimTrack {
  std::string target;  // child path from the animator's entity; empty: the entity itself
  AnimProperty property = AnimProperty::Scale;
  bool smooth = false;  // ease in and out between keys instead of straight lines
  std::vector<AnimKey> keys;
  static void ReflectRecord(RecordBuilder<AnimTrack>& r);
};

struct AnimClip {
  std::string name;
  bool loop = false;
  std::string when;       // parameter that selects this clip; empty: always
  bool whenValue = true;  // the value it must have
  bool destroyAtEnd = false;
  std::vector<AnimTrack> tracks;
  float length() const;
  static void ReflectRecord(RecordBuilder<AnimClip>& r);
};

struct AnimParams {
  std::vector<std::pair<std::string, bool>> values;
};

template <>
struct Codec<AnimProperty> {
  static constexpr const char* kind = "\"position\", \"scale\", \"rotation\", \"alpha\" or \"color\"";
  static void read(const json& j, AnimProperty& v, LoadContext& c);
};
template <>
struct Codec<AnimKey> {
  static constexpr const char* kind = "a key [time, value]";
  static void read(const json& j, AnimKey& v, LoadContext& c);
};
template <>
struct Codec<AnimParams> {
  static constexpr const char* kind = "an object of booleans";
  static void read(const json& j, AnimParams& v, LoadContext& c);
};

class Animator : public Component {
  VT_COMPONENT(Animator)
  std::vector<AnimClip> clips;
  AnimParams parameters;

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // The clip playing now (empty when none) and how far into it.
  std::string currentClip() const;

  void Start() override;
  void Update() override;
  // Applies the chosen clip at the current time (the frame tick does this).
  void Evaluate(float dt);

 private:
  int current_ = -2;  // -2: not chosen yet; -1: none qualifies
  float time_ = 0;
  bool ended_ = false;
};

}  // namespace vt
