/*
 * Supplies the scene and the two observing components shared by the UI tests. Buttons in the scene
 * name "/Target" and a method; the registration ties those names to ClickLog, which records the
 * calls, while PressProbe on the same entity notes what a component's Update() sees in the frame
 * of a press. Tests then read both from "Target".
 */
#include "UiFixture.h"

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/ui/EventSystem.h"

namespace vt::test {

// The onClick entries in the scene find methods by these strings, so a renamed method must keep
// its string or the scene must change too.
VT_REGISTER(ClickLog) { t.method("Hit", &ClickLog::Hit).method("HitInt", &ClickLog::HitInt).method("HitText", &ClickLog::HitText); }
VT_REGISTER(PressProbe) {}

void PressProbe::Update() {
  if (!Input::GetMouseButtonDown()) return;
  ++downs;
  Entity* s = EventSystem::currentSelectedGameObject();
  // No selection is stored as an empty name, which also clears what an earlier press left behind.
  selectedAtDown = s ? s->name : "";
  overUiAtDown = EventSystem::IsPointerOverGameObject();
}

// Sizes and positions are in canvas units, two to a pixel at 540 x 960, with y up. Play sits 400 +
// 100 = 500 units above the middle, so its centre is at pixel y 480 - 250 = 230, and its 300 x 120
// units make 150 x 60 pixels. The tests hold such pixel positions as plain numbers, so moving an
// element here means changing them. Order counts as well: script clicks take the first button that
// fits.
const char* const kUiScene = R"({"entities": [
  {"name": "Target", "components": [{"type": "ClickLog"}, {"type": "PressProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "position": [0, 400],
     "components": [{"type": "RectTransform", "sizeDelta": [800, 600]}, {"type": "Image"}],
     "children": [
       {"name": "Play", "position": [0, 100],
        "components": [{"type": "RectTransform", "sizeDelta": [300, 120]}, {"type": "Image"},
                       {"type": "Button", "onClick": [{"target": "/Target", "method": "HitInt", "arg": 3}]}],
        "children": [{"name": "Label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "PLAY"}]}]},
       {"name": "Off", "position": [0, -150],
        "components": [{"type": "RectTransform", "sizeDelta": [300, 120]}, {"type": "Image"},
                       {"type": "Button", "interactable": false, "onClick": [{"target": "/Target", "method": "Hit"}]}]}]},
    {"name": "Corner",
     "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 100]},
                    {"type": "Image"},
                    {"type": "Button", "onClick": [{"target": "/Target", "method": "HitText", "arg": "knife"},
                                                   {"target": "/Target", "method": "Hit"}]}]},
    {"name": "Ghost", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100]},
                                     {"type": "Image", "raycastTarget": false}]},
    {"name": "Hidden", "active": false, "position": [0, 60],
     "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [200, 60]}, {"type": "Image"}]},
    {"name": "Scroll", "position": [0, -400],
     "components": [{"type": "RectTransform", "sizeDelta": [600, 400]}, {"type": "Image"},
                    {"type": "ScrollRect", "content": "Content", "horizontal": false, "inertia": false}],
     "children": [{"name": "Content",
       "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [600, 1200]}],
       "children": [
         {"name": "Item0", "position": [0, -20], "components": [
           {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [500, 150]},
           {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Target", "method": "HitInt", "arg": 10}]}]},
         {"name": "Item2", "position": [0, -450], "components": [
           {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [500, 150]},
           {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Target", "method": "HitInt", "arg": 12}]}]}]}]}]}]})";

}  // namespace vt::test
