#pragma once
// Pointer input from the window: SDL's mouse events (touches arrive as mouse
// events too, so each is handled once) feed Input in drawable pixels. Closing
// the window quits; F11 switches fullscreen; a resize updates Screen.
namespace vt {

// Reads every pending window event. The renderer calls it in each frame's input phase.
void pumpWindowEvents();

}  // namespace vt
