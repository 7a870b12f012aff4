#pragma once
// Traces the outline of a shape from its alpha: the boundaries of the pixels at
// or above a threshold, as closed paths, simplified to within a tolerance.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace vt {

// alpha: w x h values, rows top down. Returns the outer boundaries (holes are
// left out) in pixel coordinates (x right, y down, corners of pixels), each path
// clockwise on screen, the largest first. Paths smaller than minArea pixels are dropped.
std::vector<std::vector<Vec2>> traceOutline(const std::vector<uint8_t>& alpha, int w, int h, uint8_t threshold = 128,
                                            float tolerance = 1.0f, float minArea = 4.0f);

// Douglas-Peucker simplification of a closed path.
std::vector<Vec2> simplifyClosed(const std::vector<Vec2>& path, float tolerance);

// Signed area; positive for paths clockwise on screen (y down).
float signedArea(const std::vector<Vec2>& path);

}  // namespace vt
