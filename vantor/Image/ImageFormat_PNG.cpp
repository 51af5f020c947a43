#include "vantor/Image/ImageFormat_PNG.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "vantor/Image/ReplacingFile.h"

namespace Vantor {
namespace Image {

namespace {

// Where the libpng callbacks of one load or save report: the file, the operation and
// the first fault libpng found.
struct PngContext {
  const char* fileName;
  const char* operation;  // "ImageFormat_PNG::load" or "ImageFormat_PNG::save"
  const char* fault;      // what a libpng error means for this operation
  char failure[512];
};

// libpng's error callback: records the reason and leaves libpng through the recovery
// point of the step that called it (it must not return).
[[noreturn]] void onPngError(png_structp png, png_const_charp reason) {
  PngContext& context = *static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(context.failure, sizeof(context.failure), "%s - %s (%s: %s)", context.operation,
                context.fault, context.fileName, reason);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp png, png_const_charp reason) {
  const PngContext& context = *static_cast<PngContext*>(png_get_error_ptr(png));
  std::fprintf(stderr, "%s - warning (%s: %s)\n", context.operation, context.fileName, reason);
}

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  int channels = 0, bitDepth = 0, colorType = 0;
  ImageText text;
};

// The read structures of one load and its file, released by close() or at the end.
// Each step that calls libpng sets its own recovery point and holds no object with a
// destructor, so an error leaving libpng skips nothing.
class PngReader {
 public:
  PngReader(std::FILE* file, PngContext& context) : m_File(file) {
    // libpng 1.6 refuses the old user version "1.2.5": it must be the headers' own.
    m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, &onPngError, &onPngWarning);
    if (m_Png != nullptr) {
      m_Info = png_create_info_struct(m_Png);
      m_End = png_create_info_struct(m_Png);
    }
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() { close(); }

  bool created() const { return m_Png != nullptr && m_Info != nullptr && m_End != nullptr; }

  bool readHeader(PngHeader& header) {
    if (setjmp(png_jmpbuf(m_Png))) return false;
    png_init_io(m_Png, m_File);
    png_read_info(m_Png, m_Info);
    header.width = png_get_image_width(m_Png, m_Info);
    header.height = png_get_image_height(m_Png, m_Info);
    header.channels = png_get_channels(m_Png, m_Info);
    header.bitDepth = png_get_bit_depth(m_Png, m_Info);
    header.colorType = png_get_color_type(m_Png, m_Info);
    readText(header.text);
    return true;
  }

  // The text chunks read with the header (libpng reports no error here).
  void readText(ImageText& text) {
    png_textp texts = nullptr;
    const int count = png_get_text(m_Png, m_Info, &texts, nullptr);
    for (int t = 0; t < count; ++t)
      text.emplace_back(texts[t].key, std::string(texts[t].text, texts[t].text_length));
  }

  // rows[y] receives row y; the table has one entry per row of the header.
  bool readRows(png_bytep* rows) {
    if (setjmp(png_jmpbuf(m_Png))) return false;
    png_read_image(m_Png, rows);
    png_read_end(m_Png, m_End);
    return true;
  }

  void close() {
    if (m_Png != nullptr) png_destroy_read_struct(&m_Png, &m_Info, &m_End);
    m_Png = nullptr;
    if (m_File != nullptr) std::fclose(m_File);
    m_File = nullptr;
  }

 private:
  std::FILE* m_File;
  png_structp m_Png = nullptr;
  png_infop m_Info = nullptr;
  png_infop m_End = nullptr;
};

// The image of `channels` channels whose rows libpng fills, and the table of its rows.
std::unique_ptr<Image> makeImage(const PngHeader& header, std::vector<png_bytep>& rows,
                                 const char* fileName) {
  const int w = int(header.width), h = int(header.height);
  std::unique_ptr<Image> image;
  switch (header.channels) {
    case 1: image.reset(new ImageL8(w, h, 0)); break;
    case 3: image.reset(new ImageRGB(w, h, 0)); break;
    case 4: image.reset(new ImageRGBA(w, h, 0)); break;
    default:
      Errors::fatal(
          "ImageFormat_PNG::load - unsupported number of components (%d components in "
          "%s)",
          header.channels, fileName);
  }
  // Row y starts at byte y * width * channels of the pixel array.
  png_bytep base = static_cast<png_bytep>(image->raw());
  const size_t stride = size_t(w) * size_t(header.channels);
  rows.resize(size_t(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = base + size_t(y) * stride;
  return image;
}

// The load's steps; every failure is a Fatal, thrown with the reader still open.
Image* readPng(PngReader& reader, PngContext& context) {
  const char* name = context.fileName;
  if (!reader.created()) Errors::fatal("ImageFormat_PNG::load - cannot read %s", name);
  PngHeader header;
  if (!reader.readHeader(header)) Errors::fatal("%s", context.failure);
  if (header.width == 0 || header.height == 0) {
    Errors::fatal("ImageFormat_PNG::load - corrupted PNG file (%s)", name);
  }
  if (header.bitDepth != 8) {
    Errors::fatal("ImageFormat_PNG::load - unsupported bit depth (%d bit in %s)", header.bitDepth,
                  name);
  }
  if (header.colorType == PNG_COLOR_TYPE_PALETTE) {
    Errors::fatal("ImageFormat_PNG::load - palette not supported (%s)", name);
  }
  std::vector<png_bytep> rows;
  std::unique_ptr<Image> image = makeImage(header, rows, name);
  if (!reader.readRows(rows.data())) Errors::fatal("%s", context.failure);
  return image.release();
}

// The write structures of one save on an open ReplacingFile, released at the end.
class PngWriter {
 public:
  explicit PngWriter(PngContext& context) {
    // libpng 1.6 refuses the old user version "1.2.5": it must be the headers' own.
    m_Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, &onPngError, &onPngWarning);
    if (m_Png != nullptr) m_Info = png_create_info_struct(m_Png);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  ~PngWriter() { png_destroy_write_struct(&m_Png, &m_Info); }

  bool created() const { return m_Png != nullptr && m_Info != nullptr; }

  // Header, rows top first and end, `progress` told every 64 rows and at the end; false
  // when libpng failed (the reason in the context).
  bool write(std::FILE* file, const Image& image, int colorType, const RowProgress& progress,
             const ImageText& text = {}) {
    // The text chunks point into `text` until the header is written.
    std::vector<png_text> chunks(text.size());
    for (size_t t = 0; t < text.size(); ++t) {
      chunks[t].compression = PNG_TEXT_COMPRESSION_NONE;
      chunks[t].key = const_cast<png_charp>(text[t].first.c_str());
      chunks[t].text = const_cast<png_charp>(text[t].second.c_str());
      chunks[t].text_length = text[t].second.size();
    }
    return writeImage(file, image, colorType, progress, chunks.data(), int(chunks.size()));
  }

 private:
  // write's libpng calls, with no object that a longjmp out of libpng would skip.
  bool writeImage(std::FILE* file, const Image& image, int colorType, const RowProgress& progress,
                  png_textp chunks, int chunkCount) {
    if (setjmp(png_jmpbuf(m_Png))) return false;
    png_init_io(m_Png, file);
    png_set_IHDR(m_Png, m_Info, png_uint_32(image.w()), png_uint_32(image.h()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (chunkCount > 0) png_set_text(m_Png, m_Info, chunks, chunkCount);
    png_write_info(m_Png, m_Info);
    const png_const_bytep base = static_cast<png_const_bytep>(image.raw());
    const size_t stride = size_t(image.w()) * size_t(image.numComp());
    for (int y = 0; y < image.h(); ++y) {
      png_write_row(m_Png, base + size_t(y) * stride);
      if (progress && ((y + 1) % 64 == 0 || y + 1 == image.h())) progress(y + 1, image.h());
    }
    png_write_end(m_Png, m_Info);
    return true;
  }

  png_structp m_Png = nullptr;
  png_infop m_Info = nullptr;
};

// The PNG colour type of the image's kind, checked in the order RGBA, RGB, grey; -1 for
// any other kind.
int colorTypeOf(const Image& image) {
  if (dynamic_cast<const ImageRGBA*>(&image) != nullptr) return PNG_COLOR_TYPE_RGBA;
  if (dynamic_cast<const ImageRGB*>(&image) != nullptr) return PNG_COLOR_TYPE_RGB;
  if (dynamic_cast<const ImageL8*>(&image) != nullptr) return PNG_COLOR_TYPE_GRAY;
  return -1;
}

ImageFormat_PNG s_PngPlugin;

}  // namespace

ImageFormat_PNG::ImageFormat_PNG() { registerImageFormat(this); }

std::vector<uint8_t> encodePng(const Image& image) {
  const int colorType = colorTypeOf(image);
  if (colorType < 0) Errors::fatal("encodePng - PNG plugin only supports RGB, RGBA, L8 images");
  char* bytes = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&bytes, &size);
  if (memory == nullptr) Errors::fatal("encodePng - %s", std::strerror(errno));
  PngContext context = {"memory", "encodePng", "cannot encode", ""};
  bool written = false;
  {
    PngWriter writer(context);
    written = writer.created() && writer.write(memory, image, colorType, RowProgress());
  }
  std::fclose(memory);
  std::vector<uint8_t> png(bytes, bytes + size);
  std::free(bytes);
  if (!written)
    Errors::fatal("encodePng - %s", context.failure[0] != '\0' ? context.failure : "libpng failed");
  return png;
}

void ImageFormat_PNG::save(const char* fileName, const Image& image, const RowProgress& progress,
                           const ImageText& text) {
  const int colorType = colorTypeOf(image);
  if (colorType < 0) {
    Errors::fatal(
        "ImageFormat_PNG::save - PNG plugin only supports RGB, RGBA, L8 images (while "
        "saving '%s')",
        fileName);
  }
  ReplacingFile file(fileName);
  PngContext context = {fileName, "ImageFormat_PNG::save", "cannot write", ""};
  bool written = false;
  {
    PngWriter writer(context);
    if (!writer.created())
      std::snprintf(context.failure, sizeof(context.failure), "Unable to save %s", fileName);
    written = writer.created() && writer.write(file.stream(), image, colorType, progress, text);
  }
  // Only a complete file takes the old one's place; a failed write says the system's
  // reason (full disk, file-size limit).
  if (!written) {
    const int error = errno;
    const bool streamFailed = std::ferror(file.stream()) != 0;
    file.discard();
    if (streamFailed) Errors::fatal("%s (%s)", context.failure, std::strerror(error));
    Errors::fatal("%s", context.failure);
  }
  if (!file.commit()) Errors::fatal("Unable to save %s (%s)", fileName, file.failureReason());
}

Image* ImageFormat_PNG::load(const char* fileName) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) Errors::fatal("ImageFormat_PNG::load - cannot open %s", fileName);
  PngContext context = {fileName, "ImageFormat_PNG::load", "damaged PNG file", ""};
  PngReader reader(file, context);
  try {
    return readPng(reader, context);
  } catch (const Errors::Fatal&) {
    // The file is closed and the structures gone before the error leaves.
    reader.close();
    throw;
  }
}

ImageHeader ImageFormat_PNG::header(const char* fileName) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) Errors::fatal("ImageFormat_PNG::load - cannot open %s", fileName);
  PngContext context = {fileName, "ImageFormat_PNG::load", "damaged PNG file", ""};
  PngReader reader(file, context);
  PngHeader header;
  if (!reader.created()) Errors::fatal("ImageFormat_PNG::load - cannot read %s", fileName);
  if (!reader.readHeader(header)) {
    reader.close();
    Errors::fatal("%s", context.failure);
  }
  return {int(std::min<png_uint_32>(header.width, INT32_MAX)),
          int(std::min<png_uint_32>(header.height, INT32_MAX)), int(header.channels),
          std::move(header.text)};
}

}  // namespace Image
}  // namespace Vantor
