#include "vantor/Image/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace Image {

namespace {

// The mode a new file gets: 0666 less the process's umask (read without changing it).
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target) : m_Target(target) {
  // mkstemp fills the X's in place; it needs a writable buffer.
  std::vector<char> name(m_Target.begin(), m_Target.end());
  const char suffix[] = ".XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof(suffix));
  const int fd = mkstemp(name.data());
  if (fd < 0) Errors::fatal("Unable to save %s", target);
  m_Temporary = name.data();

  // The replacement keeps the target's permissions; mkstemp's own are 0600.
  struct stat old;
  const mode_t mode = stat(target, &old) == 0 ? (old.st_mode & 07777) : newFileMode();
  m_Stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
  if (m_Stream == nullptr) {
    close(fd);
    unlink(m_Temporary.c_str());
    Errors::fatal("Unable to save %s", target);
  }
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::commit() {
  if (m_Stream == nullptr) return false;
  // Every byte must be on the disk before the old file goes.
  bool written = std::fflush(m_Stream) == 0 && std::ferror(m_Stream) == 0;
  written = written && fsync(fileno(m_Stream)) == 0;
  const bool closed = std::fclose(m_Stream) == 0;
  m_Stream = nullptr;
  if (written && closed && std::rename(m_Temporary.c_str(), m_Target.c_str()) == 0) {
    m_Temporary.clear();
    return true;
  }
  unlink(m_Temporary.c_str());
  m_Temporary.clear();
  return false;
}

void ReplacingFile::discard() {
  if (m_Stream != nullptr) std::fclose(m_Stream);
  m_Stream = nullptr;
  if (!m_Temporary.empty()) unlink(m_Temporary.c_str());
  m_Temporary.clear();
}

}  // namespace Image
}  // namespace Vantor
