#include "app/Desktop.h"

#include <chrono>
#include <cstdio>

#include "app/Games.h"
#include "platform/audio/Audio.h"
#include "platform/core/App.h"
#include "platform/core/Settings.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Stats.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace vt {
namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The overlay: a small dark plate at the top left, over every canvas.
const char* kOverlay = R"({"entities": [{"name": "Frame Stats Overlay", "keep": true,
  "components": [{"type": "Canvas", "sortingOrder": 32000}],
  "children": [{"name": "Plate",
    "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [420, 96]},
      {"type": "Image", "color": [0, 0, 0, 0.55], "raycastTarget": false}],
    "position": [12, -12, 0],
    "children": [{"name": "Label",
      "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-24, -12]},
        {"type": "Text", "text": "", "fontSize": 30, "color": [1, 1, 1, 1], "alignment": "left"}]}]}]}]})";

}  // namespace

Desktop::Desktop() {
  Audio::setMasterMute(Settings::getBool("audio.mute", false));
}

std::string Desktop::overlayText(double fps, float frameMs, float updateMs, float renderMs) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.0f fps  %.2f ms\nupdate %.2f  render %.2f", fps, frameMs, updateMs, renderMs);
  return buf;
}

void Desktop::toggleMute() {
  const bool mute = !Audio::masterMute();
  Audio::setMasterMute(mute);
  Settings::set("audio.mute", mute);
}

void Desktop::toggleOverlay() {
  if (overlay_) {
    Destroy(overlay_.get());
    overlay_ = nullptr;
    label_ = nullptr;
    return;
  }
  if (!SceneLoader::loadText(kOverlay, "frame stats overlay")) return;
  for (Entity* r : World::get().roots())
    if (r->name == "Frame Stats Overlay") overlay_ = r;
  if (overlay_) {
    if (Entity* l = overlay_->Find("Plate/Label")) label_ = l->GetComponent<Text>();
  }
  lastUpdate_ = 0;
}

void Desktop::input() {
  if (Input::GetKeyDown(Input::Key::F3)) toggleOverlay();
  if (Input::GetKeyDown(Input::Key::M)) toggleMute();
  // Esc: the pause overlay's resume, else the play screen's pause, else the
  // home screen's way back to the chooser; each through the shown button a
  // player would press.
  if (Input::GetKeyDown(Input::Key::Escape) && Games::running() != "chooser") {
    if (!EventSystem::ClickBound("ResumeGame", std::nullopt) && !EventSystem::ClickBound("PauseGame", std::nullopt))
      EventSystem::ClickBound("Play", std::nullopt);
  }
  // Space and Enter: a press where the pointer is, as a tap on the game; over
  // a control or a panel they do nothing.
  const Vec2 at = Input::mousePosition();
  if (Input::GetKeyDown(Input::Key::Action) && !actionHeld_ && !Input::GetMouseButton() && !EventSystem::RaycastAt(at)) {
    Input::pointerDown(at);
    actionHeld_ = true;
  } else if (Input::GetKeyUp(Input::Key::Action) && actionHeld_) {
    Input::pointerUp(at);
    actionHeld_ = false;
  }
}

void Desktop::afterFrame() {
  const double t = now();
  if (lastFrameAt_ >= 0) {
    intervalSum_ += t - lastFrameAt_;
    ++intervals_;
  }
  lastFrameAt_ = t;
  if (!label_ || t - lastUpdate_ < 0.25 || intervals_ == 0) return;  // four times a second
  const Stats::Frame f = Stats::last();
  label_->text = overlayText(intervals_ / intervalSum_, f.frameMs, f.updateMs, f.renderMs);
  intervalSum_ = 0;
  intervals_ = 0;
  lastUpdate_ = t;
}

namespace {
[[maybe_unused]] const bool registered =
    Systems::add("desktop", 2, [](const AppConfig&) -> std::unique_ptr<EngineSystem> { return std::make_unique<Desktop>(); });
}

}  // namespace vt
