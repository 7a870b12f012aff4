#pragma once
// Frames recorded for benchmarks: every quad asked for, with its clip, and the
// clear, drawn again later by SDL alone. Private to the render sources.
#include <SDL2/SDL.h>

#include <vector>

namespace vt::gfx::detail {

struct Recorder {
  struct RecordedQuad {
    SDL_Texture* tex;
    SDL_Vertex v[4];
    SDL_Rect clip;  // w 0: none
  };
  struct RecordedFrame {
    bool clear = false;
    SDL_Color color{0, 0, 0, 255};
    std::vector<RecordedQuad> quads;
  };
  bool recording = false;
  std::vector<RecordedFrame> recorded{1};
  std::vector<SDL_Texture*> keptForRecorded;  // freed while recording: destroyed when the recording is dropped
  std::vector<SDL_Vertex> verts;              // reused while drawing a recorded frame
  std::vector<int> idx;
};

// Adds the frame being asked for to the recording (when recording).
void recordPending();
// A texture freed while recording (or while a recording is kept) is kept with
// it: true when it was taken.
bool keepForRecording(SDL_Texture* t);
// A frame was presented: later quads go to the next recorded frame.
void recordPresented();

}  // namespace vt::gfx::detail
