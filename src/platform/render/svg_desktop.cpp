// SVG documents through librsvg and cairo (the desktop).
#include <librsvg/rsvg.h>

#include <mutex>

#include "platform/render/internal/Backend.h"

namespace vt::gfx {

struct SvgDoc {
  RsvgHandle* handle = nullptr;
  double width = 0, height = 0;
  mutable std::mutex lock;  // librsvg handles are not safe to render from two threads at once
  ~SvgDoc() {
    if (handle) g_object_unref(handle);
  }
};

std::shared_ptr<SvgDoc> loadSvg(const std::string& file, double& width, double& height, std::string& error) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(file.c_str(), &err);
  if (!h) {
    error = err ? err->message : "cannot be read";
    if (err) g_error_free(err);
    return nullptr;
  }
  auto doc = std::make_shared<SvgDoc>();
  doc->handle = h;
  gdouble w = 0, hh = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh)) {
    gboolean hasW, hasH, hasVb;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
    if (hasVb) {
      w = vb.width;
      hh = vb.height;
    }
  }
  if (!(w > 0) || !(hh > 0)) {
    error = "has no size (give the svg element a width and height or a viewBox)";
    return nullptr;
  }
  doc->width = width = w;
  doc->height = height = hh;
  return doc;
}

std::vector<uint32_t> rasterize(const SvgDoc& doc, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  std::lock_guard<std::mutex> hold(doc.lock);
  cairo_surface_t* surf =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_t* cr = cairo_create(surf);
  // Stretch the document to exactly w x h (callers keep the aspect when they want it).
  cairo_scale(cr, w / doc.width, h / doc.height);
  RsvgRectangle unit{0, 0, doc.width, doc.height};
  GError* err = nullptr;
  rsvg_handle_render_document(doc.handle, cr, &unit, &err);
  if (err) g_error_free(err);
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  cairo_surface_destroy(surf);
  return px;
}

}  // namespace vt::gfx
