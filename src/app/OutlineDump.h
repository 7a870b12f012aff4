#pragma once
// What the collider outlines of every sprite are traced from: the picture's
// alpha at the tracing resolution of Sprite::outline, thresholded as the tracer
// does, for the check that the browser's pictures give the desktop's colliders.
#include <string>

namespace vt {
// {"NAME": {"w": W, "h": H, "mask": "0110..."}, ...}: one character per pixel,
// rows top down, "1" where the alpha is at or above the tracer's threshold.
std::string outlineDump();
}  // namespace vt
