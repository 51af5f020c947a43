// Test helper: writes what a window shows as a binary PPM (P6) file.
// Usage: grab_window <window id> <file.ppm>. Exit status 1 on any failure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: grab_window <window id> <file.ppm>\n");
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "grab_window: no display\n");
    return 1;
  }
  const Window window = Window(std::strtoul(argv[1], nullptr, 0));
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "grab_window: no window %s\n", argv[1]);
    return 1;
  }
  // Read from the root window: a window that reaches past the screen edge cannot be
  // read itself. Pixels off the screen come out black.
  const Window root = DefaultRootWindow(display);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
  const int screenW = DisplayWidth(display, DefaultScreen(display));
  const int screenH = DisplayHeight(display, DefaultScreen(display));
  const int x0 = rootX < 0 ? 0 : rootX, y0 = rootY < 0 ? 0 : rootY;
  const int x1 = rootX + attributes.width > screenW ? screenW : rootX + attributes.width;
  const int y1 = rootY + attributes.height > screenH ? screenH : rootY + attributes.height;
  if (x1 <= x0 || y1 <= y0) {
    std::fprintf(stderr, "grab_window: the window is off the screen\n");
    return 1;
  }
  XImage* image =
      XGetImage(display, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "grab_window: the screen cannot be read\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "grab_window: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  // Channels from the visual's masks (24-bit TrueColor under Xvfb).
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
  };
  for (int y = rootY; y < rootY + attributes.height; ++y) {
    for (int x = rootX; x < rootX + attributes.width; ++x) {
      unsigned char rgb[3] = {0, 0, 0};
      if (x >= x0 && x < x1 && y >= y0 && y < y1) {
        const unsigned long p = XGetPixel(image, x - x0, y - y0);
        rgb[0] = channel(p, image->red_mask);
        rgb[1] = channel(p, image->green_mask);
        rgb[2] = channel(p, image->blue_mask);
      }
      std::fwrite(rgb, 1, 3, out);
    }
  }
  const bool written = std::fclose(out) == 0;
  XDestroyImage(image);
  XCloseDisplay(display);
  return written ? 0 : 1;
}
