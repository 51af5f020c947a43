#include "vantor/Image/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// Whether `name` is "<base>." followed by the six letters or digits of mkstemp.
bool isTemporaryOf(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 ||
      name[base.size()] != '.') {
    return false;
  }
  for (size_t i = base.size() + 1; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Removes the temporaries of `target` that an earlier save left when it was killed:
// a writer holds a lock on its temporary until it closes it, so one that can be
// locked, and was last written over a minute ago, has no writer any more.
void removeStaleTemporaries(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    if (!isTemporaryOf(entry->d_name, base)) continue;
    const std::string path = (slash == std::string::npos ? "" : folder) + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime + 60 < now &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    }
    close(fd);
  }
  closedir(dir);
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target) : m_Target(target) {
  removeStaleTemporaries(m_Target);
  // mkstemp fills the X's in place; it needs a writable buffer.
  std::vector<char> name(m_Target.begin(), m_Target.end());
  const char suffix[] = ".XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof(suffix));
  const int fd = mkstemp(name.data());
  if (fd < 0) Errors::fatal("Unable to save %s (%s)", target, std::strerror(errno));
  m_Temporary = name.data();
  // Held until the temporary is closed: a later save sees that it is in use.
  flock(fd, LOCK_EX);

  // The replacement keeps the target's permissions; mkstemp's own are 0600.
  struct stat old;
  const mode_t mode = stat(target, &old) == 0 ? (old.st_mode & 07777) : newFileMode();
  m_Stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
  if (m_Stream == nullptr) {
    const int error = errno;
    close(fd);
    unlink(m_Temporary.c_str());
    Errors::fatal("Unable to save %s (%s)", target, std::strerror(error));
  }
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::commit() {
  if (m_Stream == nullptr) return false;
  // Every byte must be on the disk before the old file goes; the first failing step
  // gives the reason.
  errno = 0;
  bool written = std::fflush(m_Stream) == 0 && std::ferror(m_Stream) == 0;
  written = written && fsync(fileno(m_Stream)) == 0;
  if (!written) m_Error = errno != 0 ? errno : EIO;
  const bool closed = std::fclose(m_Stream) == 0;
  if (written && !closed) m_Error = errno;
  m_Stream = nullptr;
  if (written && closed && std::rename(m_Temporary.c_str(), m_Target.c_str()) == 0) {
    m_Temporary.clear();
    return true;
  }
  if (written && closed) m_Error = errno;
  unlink(m_Temporary.c_str());
  m_Temporary.clear();
  return false;
}

const char* ReplacingFile::failureReason() const {
  return m_Error != 0 ? std::strerror(m_Error) : "unknown reason";
}

void ReplacingFile::discard() {
  if (m_Stream != nullptr) std::fclose(m_Stream);
  m_Stream = nullptr;
  if (!m_Temporary.empty()) unlink(m_Temporary.c_str());
  m_Temporary.clear();
}

}  // namespace Image
}  // namespace Vantor
