// Test helper: writes what a window shows as a binary PPM (P6) file.
// Usage: grab_window [--settle] <window id> <file.ppm>. With --settle it grabs again
// every 150 ms (longer than a frame of the slowest view) until two grabs in a row are
// equal outside the on-screen text (which changes every frame), and writes that
// picture: the window has drawn what its last input asked for.
// Exit status 1 on any failure, and when the window does not settle within 30 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows from the top, 3 bytes a pixel
};

// The window's pixels, read from the root window: a window that reaches past the
// screen edge cannot be read itself. Pixels off the screen come out black.
bool grab(Display* display, Window window, Picture& picture) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "grab_window: no window 0x%lx\n", window);
    return false;
  }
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
    return false;
  }
  XImage* image =
      XGetImage(display, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "grab_window: the screen cannot be read\n");
    return false;
  }
  // Channels from the visual's masks (24-bit TrueColor under Xvfb).
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
  };
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.rgb.assign(size_t(picture.width) * size_t(picture.height) * 3, 0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const unsigned long p = XGetPixel(image, x - x0, y - y0);
      unsigned char* out = &picture.rgb[(size_t(y - rootY) * picture.width + (x - rootX)) * 3];
      out[0] = channel(p, image->red_mask);
      out[1] = channel(p, image->green_mask);
      out[2] = channel(p, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

bool write(const Picture& picture, const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "grab_window: cannot write %s\n", path);
    return false;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
  std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), out);
  return std::fclose(out) == 0;
}

// The on-screen text of the normal view: the help panel in the lowest quarter, the
// brush status at the top left and the frame rate at the top right (paint_check.py's
// in_text leaves out the same places).
bool inText(const Picture& p, int x, int y) {
  return y * 4 >= p.height * 3 ||
         (y * 100 < p.height * 8 && (x * 2 < p.width || x * 5 >= p.width * 4));
}

// Equal sizes and equal pixels outside the on-screen text.
bool sameOutsideText(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t i = 3 * (size_t(y) * size_t(a.width) + size_t(x));
      if (!inText(a, x, y) && std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0) return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool settle = argc == 4 && std::strcmp(argv[1], "--settle") == 0;
  if (argc != 3 && !settle) {
    std::fprintf(stderr, "usage: grab_window [--settle] <window id> <file.ppm>\n");
    return 1;
  }
  const char* id = argv[argc - 2];
  const char* path = argv[argc - 1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "grab_window: no display\n");
    return 1;
  }
  const Window window = Window(std::strtoul(id, nullptr, 0));
  Picture picture;
  if (!grab(display, window, picture)) return 1;
  if (settle) {
    constexpr int kStepMs = 150, kLimitMs = 30000;
    Picture next;
    for (int waited = 0;; waited += kStepMs) {
      if (waited >= kLimitMs) {
        std::fprintf(stderr, "grab_window: window %s did not settle in %d s\n", id,
                     kLimitMs / 1000);
        return 1;
      }
      usleep(kStepMs * 1000);
      if (!grab(display, window, next)) return 1;
      const bool same = sameOutsideText(picture, next);
      std::swap(picture, next);
      if (same) break;
    }
  }
  XCloseDisplay(display);
  return write(picture, path) ? 0 : 1;
}
