// Recorded frames for the benchmarks' drawing floor: the quads our renderer was
// asked for, drawn again by SDL alone, whole and in order.
#include "platform/render/internal/Recorder.h"

#include <cstring>

#include "platform/render/internal/BackendState.h"

namespace vt::gfx {
namespace detail {

// Copies the waiting quads into the last entry of recorded, the frame still being filled.
// recordPresented() opens the next entry, so the last one is left out of recordedFrameCount() and
// refused by drawRecordedFrame(). Calls before a present add to the same frame.
void recordPending() {
  Recorder& r = recorder();
  if (!r.recording) return;
  const Batcher& s = batcher();
  Recorder::RecordedFrame& f = r.recorded.back();
  if (s.clearAsked) f.clear = true, f.color = s.clearColor;
  f.quads.reserve(f.quads.size() + s.pending.size());
  for (const Pending& q : s.pending) {
    Recorder::RecordedQuad rq{q.tex, {q.v[0], q.v[1], q.v[2], q.v[3]}, {0, 0, 0, 0}};
    // The clip is copied by value, since the index means nothing once the batcher's list changes.
    if (q.clip >= 0) rq.clip = s.clips[static_cast<size_t>(q.clip)];
    f.quads.push_back(rq);
  }
}

// On true the recorder owns the texture, because recorded quads point at it; dropRecordedFrames()
// destroys it.
bool keepForRecording(SDL_Texture* t) {
  Recorder& r = recorder();
  if (!r.recording && r.keptForRecorded.empty()) return false;
  r.keptForRecorded.push_back(t);
  return true;
}

void recordPresented() {
  Recorder& r = recorder();
  if (r.recording) r.recorded.emplace_back();
}

}  // namespace detail

using namespace detail;

void recordFrames(bool on) {
  Recorder& s = recorder();
  s.recording = on;
  // Closes a partly filled frame so it counts; an empty one is reused.
  if (!s.recorded.back().quads.empty() || s.recorded.back().clear) s.recorded.emplace_back();
}

size_t recordedFrameCount() { return recorder().recorded.size() - 1; }

void dropRecordedFrames() {
  Recorder& s = recorder();
  // One empty frame stays, as recordPending() and recordFrames() call back() unchecked.
  s.recorded.assign(1, {});
  if (s.recording || !device().renderer) return;
  SDL_RenderFlush(device().renderer);
  for (SDL_Texture* t : s.keptForRecorded) SDL_DestroyTexture(t);
  s.keptForRecorded.clear();
}

void drawRecordedFrame(size_t i) {
  Recorder& s = recorder();
  // With 3 entries, 0 and 1 can be drawn.
  if (!device().renderer || i + 1 >= s.recorded.size()) return;
  const Recorder::RecordedFrame& f = s.recorded[i];
  SDL_RenderSetClipRect(device().renderer, nullptr);
  if (f.clear) {
    SDL_SetRenderDrawColor(device().renderer, f.color.r, f.color.g, f.color.b, 255);
    SDL_RenderClear(device().renderer);
  }
  // Every quad in order, blended and filtered; quads in a row of one texture and clip in one call.
  std::vector<SDL_Vertex>& verts = s.verts;
  std::vector<int>& idx = s.idx;
  for (size_t a = 0; a < f.quads.size();) {
    size_t b = a;
    verts.clear();
    idx.clear();
    const Recorder::RecordedQuad& q = f.quads[a];
    // Only neighbours are joined, keeping the blending order: textures A A B A take three calls.
    for (; b < f.quads.size() && f.quads[b].tex == q.tex && std::memcmp(&f.quads[b].clip, &q.clip, sizeof q.clip) == 0; ++b) {
      const int base = static_cast<int>(verts.size());
      verts.insert(verts.end(), f.quads[b].v, f.quads[b].v + 4);
      // Two triangles a quad; the second quad has base 4 and adds 4 5 6, 4 6 7.
      for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    SDL_BlendMode blend{};
    SDL_ScaleMode scale{};
    SDL_GetTextureBlendMode(q.tex, &blend);
    SDL_GetTextureScaleMode(q.tex, &scale);
    if (blend != device().premultiplied || scale != SDL_ScaleModeLinear) {
      // Draws already queued with this texture must run before its scale mode changes.
      SDL_RenderFlush(device().renderer);
      SDL_SetTextureBlendMode(q.tex, device().premultiplied);
      SDL_SetTextureScaleMode(q.tex, SDL_ScaleModeLinear);
    }
    SDL_RenderSetClipRect(device().renderer, q.clip.w > 0 ? &q.clip : nullptr);
    SDL_RenderGeometry(device().renderer, q.tex, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
    a = b;
  }
  SDL_RenderSetClipRect(device().renderer, nullptr);
  SDL_RenderPresent(device().renderer);
  // The next frame of ours is drawn whole: the window holds a recorded frame now.
  batcher().prevValid = false;
  // Waits for GL through glFinish, where it was found, so the drawing is over on return.
  finish();
}


}  // namespace vt::gfx
