// cursor_shape: the pointer's shape on the display as XFixes reports it (frame grabs
// do not hold the pointer): "<width>x<height> <hash of its pixels>" on standard output.
// Exits with 1 when the display or the extension is missing.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cursor_shape: no display\n");
    return 1;
  }
  int event = 0, error = 0;
  if (!XFixesQueryExtension(display, &event, &error)) {
    std::fprintf(stderr, "cursor_shape: no XFixes\n");
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) {
    std::fprintf(stderr, "cursor_shape: no cursor image\n");
    return 1;
  }
  // FNV-1a over the ARGB pixels (one unsigned long each).
  uint64_t hash = 1469598103934665603ull;
  for (int i = 0; i < int(image->width) * int(image->height); ++i) {
    const uint32_t pixel = uint32_t(image->pixels[i]);
    for (int b = 0; b < 4; ++b) {
      hash ^= (pixel >> (8 * b)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
  std::printf("%dx%d %016llx\n", int(image->width), int(image->height),
              static_cast<unsigned long long>(hash));
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
