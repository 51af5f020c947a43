/*
 * Stores a session as a zip archive with a text of settings and one PNG per layer, and reads it
 * back with checks. writeSessionFile builds the archive in memory and passes it on in a single
 * write. For reading, ZipReader loads and opens the file, and SettingsParser splits the text into
 * lines whose values are checked when asked for. The pixels come separately through
 * readSessionLayers, which opens the archive again and needs the layer count and map size from its
 * caller. Malformed content ends in ZipReader::refuse, which names the file.
 */
#include "app/commands/SessionFile.h"

#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "app/commands/FileBytes.h"
#include "tiles/PaintMapFiles.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Image/ImageFormat.h"
#include "vantor/Image/ImageFormat_PNG.h"

namespace {

const char kSettingsEntry[] = "session.txt";
// Starts the settings text and is read back as an ordinary key, with the format version as its
// value.
const char kMagic[] = "quiltmap-session";
// Entries larger than this are refused before anything is read.
constexpr zip_uint64_t kLargestEntry = zip_uint64_t(1) << 32;
constexpr int kMostLayers = 256;

// Counts from one in the archive: index 0 is "layer-1.png". Writer and reader both take the name
// from here.
std::string layerEntry(int index) { return "layer-" + std::to_string(index + 1) + ".png"; }

// A folder of its own for a PNG file on its way out of the archive, removed with
// everything in it at the end of its scope.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quiltmap-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name only
    // after this call.
    if (mkdtemp(pattern.data()) == nullptr)
      Vantor::Errors::fatal("cannot make a temporary folder (%s)", std::strerror(errno));
    m_Path = pattern;
  }
  // Two copies would remove the same folder twice, the first while the other still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    // A destructor must not throw, so a folder that cannot be removed is left behind without a
    // word.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  std::string file(const std::string& name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
};

// An archive opened for reading from the bytes of a file; closed at the end of its scope.
class ZipReader {
 public:
  explicit ZipReader(const char* fileName) : m_Name(fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) Vantor::Errors::fatal("%s cannot be opened (%s)", fileName, std::strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    m_Bytes = bytes.str();
    zip_error_t error;
    zip_error_init(&error);
    // The zero tells libzip not to take over the memory. It reads straight from m_Bytes, which
    // must stay unchanged for as long as m_Zip is open.
    zip_source_t* source = zip_source_buffer_create(m_Bytes.data(), m_Bytes.size(), 0, &error);
    if (source != nullptr) {
      // ZIP_CHECKCONS adds consistency checks on the archive's structure. On success the archive
      // owns `source`; on failure it is still ours, hence the free below.
      m_Zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
      if (m_Zip == nullptr) zip_source_free(source);
    }
    if (m_Zip == nullptr) {
      // Copied into a string first, because zip_error_fini releases the text.
      const std::string why = zip_error_strerror(&error);
      zip_error_fini(&error);
      refuse(why.c_str());
    }
    zip_error_fini(&error);
  }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
  ~ZipReader() {
    // Closes without writing, which suits an archive that is only read.
    if (m_Zip != nullptr) zip_discard(m_Zip);
  }

  [[noreturn]] void refuse(const char* why) const {
    Vantor::Errors::fatal("%s is not a session file (%s)", m_Name.c_str(), why);
  }

  // The bytes of entry `name`, their CRC checked.
  std::string entry(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(m_Zip, name.c_str(), 0);
    if (index < 0) refuse(("no " + name).c_str());
    zip_stat_t stat;
    // libzip flags which fields of `stat` it filled in, so the size counts only with its flag set.
    // The limit is tested before the buffer is allocated, as the size comes from the file.
    if (zip_stat_index(m_Zip, zip_uint64_t(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kLargestEntry)
      refuse((name + " has no size it can have").c_str());
    zip_file_t* file = zip_fopen_index(m_Zip, zip_uint64_t(index), 0);
    if (file == nullptr) refuse((name + ": " + zip_strerror(m_Zip)).c_str());
    std::string bytes(size_t(stat.size), '\0');
    zip_uint64_t done = 0;
    bool failed = false;
    // One zip_fread may return fewer bytes than asked for. An end or an error before the stated
    // size is reached counts as damage.
    while (!failed && done < stat.size) {
      const zip_int64_t got = zip_fread(file, bytes.data() + done, stat.size - done);
      failed = got <= 0;
      if (!failed) done += zip_uint64_t(got);
    }
    // The CRC is checked once the whole entry was read: one more read reports it.
    char extra;
    // Exactly zero is wanted: a positive result means more data than the stated size, a negative
    // one an error such as a wrong CRC.
    failed = failed || zip_fread(file, &extra, 1) != 0;
    // Fetched before zip_fclose, which releases the handle that the text belongs to.
    const std::string why = zip_file_strerror(file);
    zip_fclose(file);
    if (failed) refuse((name + " is damaged: " + why).c_str());
    return bytes;
  }

 private:
  std::string m_Name;
  // Backs the open archive. The destructor's body closes m_Zip before the members are destroyed,
  // so the bytes are still there.
  std::string m_Bytes;
  zip_t* m_Zip = nullptr;
};

}  // namespace

// Serves as the entry in the archive and as the settings half of a session mark. Two states
// therefore count as equal when they print alike, and a value left out here is neither saved nor
// noticed as a change.
std::string sessionSettingsText(const SessionData& d) {
  std::ostringstream t;
  // Nine significant digits bring a float back exactly; 0.1f is written as 0.100000001. Doubles
  // are rounded to the same length.
  t.precision(9);
  t << kMagic << " " << kSessionVersion << "\n";
  // A value runs to the end of its line, so a path may contain spaces.
  t << "model " << d.modelPath << "\n";
  t << "model-hash " << d.modelHash << "\n";
  t << "depth " << d.maxDepth << "\nmincov " << d.minCoverage << "\ntileres " << d.tileRes
    << "\nmaxres " << d.maxres << "\nsmooth " << (d.smoothNormals ? 1 : 0) << "\n";
  t << "view-rotation " << d.rotation[0] << " " << d.rotation[1] << " " << d.rotation[2] << " "
    << d.rotation[3] << "\n";
  t << "view-translation " << d.translation[0] << " " << d.translation[1] << " " << d.translation[2]
    << "\n";
  // The colour bytes are converted to int because a stream would print them as characters.
  t << "brush-radius " << d.radius << "\nbrush-colour " << int(d.colour[0]) << " "
    << int(d.colour[1]) << " " << int(d.colour[2]) << "\nbrush-hardness " << d.hardness
    << "\nbrush-opacity " << d.opacity << "\nbrush-mirror " << d.mirrorAxis << " " << d.mirrorOffset
    << "\nbrush-visible-only " << (d.visibleOnly ? 1 : 0) << "\n";
  t << "layers " << d.layers.size() << "\ncurrent-layer " << d.currentLayer << "\n";
  for (const LayerSettings& s : d.layers) {
    // The name comes last since it may contain spaces; parseLayer reads the fields before it as
    // single words.
    t << "layer " << s.opacity << " " << (s.visible ? 1 : 0) << " " << blendModeName(s.mode) << " "
      << (s.opaque ? 1 : 0) << " " << s.name << "\n";
  }
  return t.str();
}

namespace {

// The parser of the settings: every value checked as it is read.
class SettingsParser {
 public:
  // Splits each line at its first space, so "depth 8" gives the key "depth" and the value "8", and
  // a line without a space gives an empty value. Keys that are never asked for are stored without
  // complaint.
  SettingsParser(const ZipReader& zip, const std::string& text) : m_Zip(zip) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t space = line.find(' ');
      const std::string key = line.substr(0, space);
      const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
      if (key == "layer") {
        // Layer lines may repeat, and their order is the order of the layers; other keys may
        // appear once.
        m_Layers.push_back(value);
      } else if (!key.empty() && !m_Values.emplace(key, value).second) {
        m_Zip.refuse(("two lines of " + key).c_str());
      }
    }
  }

  std::string text(const char* key) const {
    const auto found = m_Values.find(key);
    if (found == m_Values.end()) m_Zip.refuse((std::string("no line of ") + key).c_str());
    return found->second;
  }
  // `count` numbers of line `key`, each within [lo, hi].
  std::vector<double> numbers(const char* key, int count, double lo, double hi) const {
    return numbersOf(key, text(key), count, lo, hi);
  }
  double number(const char* key, double lo, double hi) const { return numbers(key, 1, lo, hi)[0]; }
  std::vector<double> numbersOf(const std::string& key, const std::string& value, int count,
                                double lo, double hi) const {
    std::istringstream in(value);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
      double v = 0;
      // Refuses words, values that are not finite and values outside the range, as well as a line
      // that ends too early.
      if (!(in >> v) || !std::isfinite(v) || v < lo || v > hi)
        m_Zip.refuse(("the line of " + key + " holds no values it can have").c_str());
      out.push_back(v);
    }
    std::string rest;
    // Anything left after the expected values is refused too: "8 9" fails where one number is
    // wanted.
    if (in >> rest) m_Zip.refuse(("the line of " + key + " has more than its values").c_str());
    return out;
  }
  const std::vector<std::string>& layers() const { return m_Layers; }
  const ZipReader& zip() const { return m_Zip; }

 private:
  // Held by reference for its refusals, so the reader must outlive the parser.
  const ZipReader& m_Zip;
  std::map<std::string, std::string> m_Values;
  std::vector<std::string> m_Layers;
};

LayerSettings parseLayer(const SettingsParser& p, const std::string& line) {
  std::istringstream in(line);
  LayerSettings s;
  std::string mode;
  int visible = -1, opaque = -1;
  // The negated range test also turns away a NaN, for which both comparisons are false.
  if (!(in >> s.opacity >> visible >> mode >> opaque) || !(s.opacity >= 0.0 && s.opacity <= 1.0) ||
      (visible != 0 && visible != 1) || (opaque != 0 && opaque != 1) ||
      !parseBlendMode(mode, s.mode))
    p.zip().refuse("a layer line holds no settings it can have");
  s.visible = visible == 1;
  s.opaque = opaque == 1;
  // Skips the space before the name and takes the rest of the line, so spaces inside the name
  // survive and those at its start do not.
  std::getline(in >> std::ws, s.name);
  if (s.name.empty()) p.zip().refuse("a layer has no name");
  return s;
}

}  // namespace

// A 64-bit FNV-1a over the file's bytes. The hash carries on from one buffer to the next, so the
// buffer's size has no influence on the result.
std::string modelFileHash(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    Vantor::Errors::fatal("%s cannot be read (%s)", path.c_str(), std::strerror(errno));
  uint64_t hash = 0xcbf29ce484222325ull;
  std::vector<unsigned char> buffer(size_t(1) << 20);
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
    for (size_t i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * 0x100000001b3ull;
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
  // be asked before the file is closed.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) Vantor::Errors::fatal("%s cannot be read", path.c_str());
  char text[17];
  // Zeros pad the number to 16 digits, the length that readSessionFile insists on; the 17th
  // character ends the string.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void writeSessionFile(const char* fileName, const SessionData& data,
                      const std::vector<const LayerImage*>& paint) {
  // Images and settings are matched by position, so the two lists must be equally long.
  VANTOR_ASSERT(paint.size() == data.layers.size());
  // Every layer as PNG bytes, then the archive in memory, then the file at once.
  std::vector<std::string> entries{sessionSettingsText(data)};
  for (const LayerImage* layer : paint) {
    Vantor::Image::ImageRGBA image;
    image.pixels().allocate(layer->xsize(), layer->ysize());
    // The pixels are copied because the encoder takes an ImageRGBA.
    std::copy(layer->raw(), layer->raw() + layer->size(), image.pixels().raw());
    const std::vector<uint8_t> png = Vantor::Image::encodePng(image);
    entries.emplace_back(png.begin(), png.end());
  }

  zip_error_t error;
  zip_error_init(&error);
  // An empty source that grows as libzip writes the archive into it.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = buffer != nullptr ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  // The reason is copied first, since it may point into memory that the clean-up releases. The
  // buffer is freed here in either state: before the archive took it over it is still ours, and
  // afterwards we hold the extra reference from zip_source_keep.
  const auto fail = [&](const char* why) {
    const std::string reason = why;
    if (zip != nullptr) zip_discard(zip);
    zip_error_fini(&error);
    if (buffer != nullptr) zip_source_free(buffer);
    Vantor::Errors::fatal("Unable to save %s (%s)", fileName, reason.c_str());
  };
  if (zip == nullptr) fail(zip_error_strerror(&error));
  // zip_close gives up the archive's reference to the buffer; this extra one keeps the finished
  // bytes readable afterwards.
  zip_source_keep(buffer);
  for (size_t e = 0; e < entries.size(); ++e) {
    const std::string name = e == 0 ? kSettingsEntry : layerEntry(int(e) - 1);
    // Only refers to the bytes, which libzip reads in zip_close, so `entries` must not change
    // until then.
    zip_source_t* source = zip_source_buffer(zip, entries[e].data(), entries[e].size(), 0);
    const zip_int64_t index =
        source != nullptr ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds.
      if (source != nullptr) zip_source_free(source);
      fail(zip_strerror(zip));
    }
    // The PNG files are compressed already.
    if (e > 0) zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
  }
  // The archive is actually written here. A failed close leaves it open, so `fail` can still
  // discard it.
  if (zip_close(zip) != 0) fail(zip_strerror(zip));
  // The handle is gone after a successful close, and `fail` must not discard it again.
  zip = nullptr;

  // The archive's bytes out of the buffer.
  std::string bytes;
  if (zip_source_open(buffer) == 0) {
    // The length is found by seeking to the end and asking for the position.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    bytes.resize(size_t(std::max<zip_int64_t>(0, size)));
    const bool read = size > 0 && zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) == size;
    zip_source_close(buffer);
    if (!read) fail("the archive could not be read back");
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  writeFileBytes(fileName, {bytes});
}

SessionData readSessionFile(const char* fileName) {
  const ZipReader zip(fileName);
  const SettingsParser p(zip, zip.entry(kSettingsEntry));
  // The first line names the format.
  SessionData d;
  const double version = p.number(kMagic, 1, 1e9);
  // Tested before the other lines, so a newer format gets this message and not a complaint about a
  // line it may have changed.
  if (version > kSessionVersion)
    Vantor::Errors::fatal("%s was saved by a newer Quiltmap (format %d)", fileName, int(version));
  d.modelPath = p.text("model");
  d.modelHash = p.text("model-hash");
  if (d.modelPath.empty()) zip.refuse("no model");
  // The form that modelFileHash produces: 16 hexadecimal digits in lower case.
  if (d.modelHash.size() != 16 ||
      d.modelHash.find_first_not_of("0123456789abcdef") != std::string::npos)
    zip.refuse("the model's hash is no hash");
  // The range is tested before the conversion, which drops a fraction: 7.9 becomes 7.
  d.maxDepth = int(p.number("depth", 1, 15));
  d.minCoverage = p.number("mincov", 0, 1);
  d.tileRes = int(p.number("tileres", 0, 1 << 16));
  d.maxres = int32_t(p.number("maxres", 1, 1 << 20));
  d.smoothNormals = p.number("smooth", 0, 1) > 0.5;
  const std::vector<double> r = p.numbers("view-rotation", 4, -1, 1);
  const std::vector<double> t = p.numbers("view-translation", 3, -1e6, 1e6);
  for (int a = 0; a < 4; ++a) d.rotation[a] = float(r[size_t(a)]);
  for (int a = 0; a < 3; ++a) d.translation[a] = float(t[size_t(a)]);
  d.radius = p.number("brush-radius", 0, 10);
  const std::vector<double> c = p.numbers("brush-colour", 3, 0, 255);
  for (int a = 0; a < 3; ++a) d.colour[a] = uint8_t(c[size_t(a)]);
  d.hardness = p.number("brush-hardness", 0, 1);
  d.opacity = p.number("brush-opacity", 0, 1);
  // Axis and offset share one line and therefore one range.
  const std::vector<double> m = p.numbers("brush-mirror", 2, -1, 2);
  d.mirrorAxis = int(m[0]);
  d.mirrorOffset = m[1];
  d.visibleOnly = p.number("brush-visible-only", 0, 1) > 0.5;
  const int layers = int(p.number("layers", 1, kMostLayers));
  // Counted from zero and limited by the count just read, so the order of these two lines matters:
  // with a single layer only 0 is accepted.
  d.currentLayer = int(p.number("current-layer", 0, layers - 1));
  // Compares the stated count with the lines found, which catches a text with layer lines missing
  // or added.
  if (int(p.layers().size()) != layers) zip.refuse("the layer lines do not match their count");
  for (const std::string& line : p.layers()) d.layers.push_back(parseLayer(p, line));
  return d;
}

std::vector<LayerImage> readSessionLayers(const char* fileName, int count, int width, int height) {
  const ZipReader zip(fileName);
  ScratchFolder scratch;
  std::vector<LayerImage> layers;
  for (int index = 0; index < count; ++index) {
    // The PNG takes a detour through a file because readPaintImage reads from a path. The folder
    // disappears at the end of the scope, also when a layer is refused.
    const std::string png = scratch.file(layerEntry(index));
    writeFileBytes(png.c_str(), {zip.entry(layerEntry(index))});
    try {
      layers.push_back(readPaintImage(png.c_str(), width, height));
    } catch (const Vantor::Errors::Fatal& e) {
      // Adds the layer's entry name to the reason. One bad layer refuses the whole session, so the
      // caller never gets a partial list.
      zip.refuse((layerEntry(index) + ": " + e.message()).c_str());
    }
  }
  return layers;
}
