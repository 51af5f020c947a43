/*
 * Moves paint between the targets and image files, and writes and parses the build description
 * kept in such a file's text. paintMapBuildText and readPaintMapBuild are a pair: a key renamed or
 * a value reformatted in one must be changed in the other. sameLayout then tells whether two
 * builds place their tiles alike. Numbers and image sizes read from a file are checked before use,
 * and a mismatch ends in a fatal error.
 */
#include "tiles/PaintMapFiles.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "vantor/Errors/Errors.h"
#include "vantor/Image/ImageFormat.h"

using Vantor::Math::Tuple4b;

namespace {

const char kBuildKey[] = "quiltmap-build";

}  // namespace

Vantor::Image::ImageText paintMapBuildText(const PaintMapBuild& b) {
  std::ostringstream t;
  // Nine significant digits restore any float, which is how sameLayout compares minCoverage: 1/3
  // is written 0.333333333, another double but the same float.
  t.precision(9);
  t << "version " << kPaintMapBuildVersion << "\nmodel " << b.modelName << "\nmodel-hash "
    << b.modelHash << "\ndepth " << b.maxDepth << "\nmaxres " << b.maxres << "\nmincov "
    << b.minCoverage << "\ntileres " << b.tileRes << "\nsmooth " << (b.smoothNormals ? 1 : 0)
    << "\n";
  return {{kBuildKey, t.str()}};
}

// The hash identifies the model, so a renamed file still matches.
bool sameLayout(const PaintMapBuild& a, const PaintMapBuild& b) {
  return a.modelHash == b.modelHash && a.maxDepth == b.maxDepth && a.maxres == b.maxres &&
         float(a.minCoverage) == float(b.minCoverage) && a.smoothNormals == b.smoothNormals;
}

std::optional<PaintMapBuild> readPaintMapBuild(const char* fileName) {
  const Vantor::Image::ImageHeader header = Vantor::Image::readImageHeader(fileName);
  for (const auto& [key, value] : header.text) {
    if (key != kBuildKey) continue;
    std::map<std::string, std::string> lines;
    std::istringstream in(value);
    for (std::string line; std::getline(in, line);) {
      // Splits at the first space, so "model old chair" gives the value "old chair"; a line with
      // no space is skipped.
      const size_t space = line.find(' ');
      if (space != std::string::npos) lines[line.substr(0, space)] = line.substr(space + 1);
    }
    // A missing line is tested first, before `end`, which is then still null, is read. The negated
    // comparisons also refuse NaN, and *end refuses trailing characters, as in 0.5x.
    const auto number = [&](const char* name, double lo, double hi) {
      const auto found = lines.find(name);
      char* end = nullptr;
      const double v = found == lines.end() ? 0.0 : std::strtod(found->second.c_str(), &end);
      if (found == lines.end() || end == found->second.c_str() || *end != '\0' || !(v >= lo) ||
          !(v <= hi))
        Vantor::Errors::fatal("PaintMap::load - %s: its build text is damaged (%s)", fileName,
                              name);
      return v;
    };
    // Comes before the other values, so a newer format is reported as newer and not as damaged.
    if (number("version", 1, 1e9) > kPaintMapBuildVersion)
      Vantor::Errors::fatal("PaintMap::load - %s was written by a newer Quiltmap", fileName);
    PaintMapBuild b;
    // A missing name or hash gives an empty string, not an error.
    b.modelName = lines["model"];
    b.modelHash = lines["model-hash"];
    // The range check keeps the cast in bounds; a fraction such as 8.7 is cut to 8.
    b.maxDepth = int(number("depth", 1, 15));
    b.maxres = int32_t(number("maxres", 1, 1 << 20));
    b.minCoverage = number("mincov", 0, 1);
    b.tileRes = int(number("tileres", 0, 1 << 16));
    b.smoothNormals = number("smooth", 0, 1) > 0.5;
    return b;
  }
  return std::nullopt;
}

void savePaintImage(const char* fileName, const PaintTargets& targets,
                    const Vantor::Image::RowProgress& progress,
                    const Vantor::Image::ImageText& text) {
  Vantor::Image::ImageRGBA image;
  targets.readPaint(image.pixels());
  Vantor::Image::saveImage(fileName, image, progress, text);
}

PaintTargets::Image readPaintImage(const char* fileName, int width, int height, uint8_t rgbAlpha) {
  using Vantor::Image::ImageRGB;
  using Vantor::Image::ImageRGBA;
  // The header is checked before anything is decoded: a map of another kind or
  // layout would put its colours on the wrong surface points, and its size claims
  // memory.
  const Vantor::Image::ImageHeader header = Vantor::Image::readImageHeader(fileName);
  if (header.channels != 3 && header.channels != 4) {
    Vantor::Errors::fatal(
        "PaintMap::load - %s is %s image; a paint map is an 8-bit RGB or RGBA PNG image", fileName,
        header.channels == 1 ? "an 8-bit grey" : "a grey and alpha");
  }
  if (header.width != width || header.height != height) {
    Vantor::Errors::fatal("PaintMap::load - %s is %d x %d, the paint map is %d x %d", fileName,
                          header.width, header.height, width, height);
  }
  Vantor::Memory::Pointer<Vantor::Image::Image> loaded = Vantor::Image::loadImage(fileName);
  const ImageRGBA* rgba = dynamic_cast<const ImageRGBA*>(loaded.raw());
  const ImageRGB* rgb = dynamic_cast<const ImageRGB*>(loaded.raw());
  // The file is opened twice, so the decoded image is held against the header again; the loops
  // below rely on its size.
  if ((rgba == nullptr && rgb == nullptr) || loaded->w() != header.width ||
      loaded->h() != header.height) {
    Vantor::Errors::fatal("PaintMap::load - %s changed while it was read", fileName);
  }

  // RGB maps get the alpha asked for.
  PaintTargets::Image image;
  image.allocate(loaded->w(), loaded->h());
  for (int y = 0; y < loaded->h(); ++y) {
    for (int x = 0; x < loaded->w(); ++x) {
      if (rgba != nullptr) {
        image(x, y) = rgba->pixel(x, y);
      } else {
        const ImageRGB::Pixel& p = rgb->pixel(x, y);
        image(x, y) = Tuple4b(p[0], p[1], p[2], rgbAlpha);
      }
    }
  }
  return image;
}
