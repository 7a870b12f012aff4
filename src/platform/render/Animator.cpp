/*
 * Turns clip data into motion. The Codec readers check the JSON and fill clips and parameters,
 * then Start and Update drive Evaluate, which picks a clip, advances its clock, samples each track
 * and writes the result to the target entity. SetBool only stores a value, so a clip switch shows
 * at the next Evaluate. The count of numbers in a key travels along as n and decides which axes or
 * channels are overwritten and which keep their current value.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Tinted.h"

namespace vt {

void AnimTrack::ReflectRecord(RecordBuilder<AnimTrack>& r) {
  r.field("target", &AnimTrack::target).field("property", &AnimTrack::property).field("smooth", &AnimTrack::smooth)
      .field("keys", &AnimTrack::keys);
}

void AnimClip::ReflectRecord(RecordBuilder<AnimClip>& r) {
  r.field("name", &AnimClip::name)
      .field("loop", &AnimClip::loop)
      .field("when", &AnimClip::when)
      .field("whenValue", &AnimClip::whenValue)
      .field("destroyAtEnd", &AnimClip::destroyAtEnd)
      .field("tracks", &AnimClip::tracks);
}

// The latest key time over all tracks, so shorter tracks hold their last key until the longest
// ends. Without keys it is 0.
float AnimClip::length() const {
  float l = 0;
  for (auto& t : tracks)
    for (auto& k : t.keys) l = std::max(l, k.time);
  return l;
}

void Codec<AnimProperty>::read(const json& j, AnimProperty& v, LoadContext& c) {
  std::string s = j.is_string() ? j.get<std::string>() : "";
  if (s == "position") v = AnimProperty::Position;
  else if (s == "scale") v = AnimProperty::Scale;
  else if (s == "rotation") v = AnimProperty::Rotation;
  else if (s == "alpha") v = AnimProperty::Alpha;
  else if (s == "color") v = AnimProperty::Color;
  else c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
}

void Codec<AnimKey>::read(const json& j, AnimKey& v, LoadContext& c) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number())
    c.fail(std::string("expected ") + kind + ", got " + j.dump());
  v.time = j[0].get<float>();
  if (v.time < 0) c.fail("a key's time must not be negative, got " + j.dump());
  const json& val = j[1];
  // A lone number sets n to 1, which Evaluate treats differently from a list: for scale it drives
  // x and y together.
  if (val.is_number()) {
    v.v[0] = val.get<float>();
    v.n = 1;
  } else if (val.is_array() && val.size() >= 2 && val.size() <= 4) {
    v.n = static_cast<int>(val.size());
    for (int i = 0; i < v.n; ++i) {
      if (!val[i].is_number()) c.fail(std::string("expected ") + kind + ", got " + j.dump());
      v.v[i] = val[i].get<float>();
    }
  } else {
    c.fail(std::string("expected ") + kind + " with a number or a list of 2 to 4 numbers, got " + j.dump());
  }
}

void Codec<AnimParams>::read(const json& j, AnimParams& v, LoadContext& c) {
  if (!j.is_object()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  v.values.clear();
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_boolean()) c.fail("parameter \"" + it.key() + "\": expected true or false");
    v.values.push_back({it.key(), it.value().get<bool>()});
  }
}

VT_REGISTER(Animator) { t.field("clips", &Animator::clips).field("parameters", &Animator::parameters); }

void Animator::SetBool(const std::string& name, bool value) {
  for (auto& [n, v] : parameters.values)
    if (n == name) {
      v = value;
      return;
    }
  parameters.values.push_back({name, value});
}

// An unknown name reads as false, so a clip with whenValue false also qualifies when its parameter
// was never declared.
bool Animator::GetBool(const std::string& name) const {
  for (auto& [n, v] : parameters.values)
    if (n == name) return v;
  return false;
}

std::string Animator::currentClip() const {
  return current_ >= 0 && current_ < static_cast<int>(clips.size()) ? clips[current_].name : std::string();
}

// A step of 0 poses the entity at the clip's first frame before any time passes.
void Animator::Start() { Evaluate(0); }
void Animator::Update() { Evaluate(Time::deltaTime()); }

namespace {

// Needs at least one key, and keys in ascending time order, since the first key at or after the
// time ends the search.
void sample(const AnimTrack& t, float time, float out[4], int& n) {
  const auto& k = t.keys;
  n = k.front().n;
  if (time <= k.front().time || k.size() == 1) {
    std::copy(k.front().v, k.front().v + 4, out);
    return;
  }
  for (size_t i = 1; i < k.size(); ++i) {
    if (time <= k[i].time) {
      float span = k[i].time - k[i - 1].time;
      // Keys closer than 1e-6 would divide by almost zero, so the later key's value is taken.
      float u = span > 1e-6f ? (time - k[i - 1].time) / span : 1;
      // Eases with zero slope at both ends: u 0.25 becomes 0.15625, while 0.5 stays 0.5.
      if (t.smooth) u = u * u * (3 - 2 * u);
      for (int c = 0; c < 4; ++c) out[c] = k[i - 1].v[c] + (k[i].v[c] - k[i - 1].v[c]) * u;
      n = std::max(k[i - 1].n, k[i].n);
      return;
    }
  }
  std::copy(k.back().v, k.back().v + 4, out);
  n = k.back().n;
}

void setColor(Entity& e, const float v[4], int n, bool alphaOnly) {
  auto apply = [&](Color& c) {
    if (alphaOnly) c.a = v[0];
    else c = {v[0], v[1], v[2], n >= 4 ? v[3] : c.a};
  };
  // The first coloured component of each kind (a sprite, a UI image, a text).
  std::vector<const TypeInfo*> kinds;
  for (const auto& c : e.components()) {
    auto* t = dynamic_cast<Tinted*>(c.get());
    // Kinds are told apart by their type record, so a second component of the same type keeps its
    // tint.
    if (!t || std::find(kinds.begin(), kinds.end(), &c->type()) != kinds.end()) continue;
    kinds.push_back(&c->type());
    apply(t->tint());
  }
}

}  // namespace

void Animator::Evaluate(float dt) {
  int pick = -1;
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].when.empty() || GetBool(clips[i].when) == clips[i].whenValue) {
      pick = static_cast<int>(i);
      break;
    }
  // The step is dropped on a switch, so the new clip shows time 0 first. Clearing ended_ lets it
  // reach its end again.
  if (pick != current_) {
    current_ = pick;
    time_ = 0;
    ended_ = false;
  } else {
    time_ += dt;
  }
  if (current_ < 0) return;
  const AnimClip& clip = clips[current_];
  float len = clip.length();
  float t = time_;
  // The length check keeps fmod from dividing by zero. With length 0.8, a time of 1.0 samples at
  // 0.2.
  if (clip.loop && len > 0) t = std::fmod(time_, len);
  else t = std::min(time_, len);
  for (const AnimTrack& tr : clip.tracks) {
    // sample reads the front key unconditionally.
    if (tr.keys.empty()) continue;
    // The path is looked up on every call, so a child that appears later is picked up then.
    Entity* e = tr.target.empty() ? gameObject() : entity().Find(tr.target);
    if (!e) continue;
    float v[4];
    int n = 1;
    sample(tr, t, v, n);
    switch (tr.property) {
      case AnimProperty::Position: {
        Vec3 p = e->localPosition();
        e->setLocalPosition({v[0], n >= 2 ? v[1] : p.y, n >= 3 ? v[2] : p.z});
        break;
      }
      case AnimProperty::Scale: {
        Vec3 s = e->localScale();
        if (n == 1) e->setLocalScale({v[0], v[0], s.z});
        else e->setLocalScale({v[0], v[1], n >= 3 ? v[2] : s.z});
        break;
      }
      case AnimProperty::Rotation: {
        Vec3 r = e->localEulerAngles();
        // Only z turns, by the key's first number.
        e->setLocalEulerAngles({r.x, r.y, v[0]});
        break;
      }
      case AnimProperty::Alpha: setColor(*e, v, n, true); break;
      case AnimProperty::Color: setColor(*e, v, n, false); break;
    }
  }
  // time_ keeps growing past the end, so ended_ limits this to one run per selection. It comes
  // after the tracks, so the final pose is applied before Destroy is called.
  if (!clip.loop && time_ >= len && !ended_) {
    ended_ = true;
    if (clip.destroyAtEnd) Destroy(gameObject());
  }
}

}  // namespace vt
