/*
 * Streams the parts into a replacement file and commits it as the last step; a failed write or
 * commit ends in a fatal error that names the file and the reason.
 */
#include "app/commands/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vantor/Errors/Errors.h"
#include "vantor/Image/ReplacingFile.h"

void writeFileBytes(const char* fileName, const std::vector<std::string>& parts) {
  // Written beside the target and renamed over it when complete.
  Vantor::Image::ReplacingFile file(fileName);
  bool written = true;
  for (const std::string& part : parts)
    written = written && std::fwrite(part.data(), 1, part.size(), file.stream()) == part.size();
  if (!written) {
    // Taken before discard(), whose own calls could overwrite errno.
    const int error = errno;
    file.discard();
    Vantor::Errors::fatal("Unable to save %s (%s)", fileName, std::strerror(error));
  }
  if (!file.commit()) {
    Vantor::Errors::fatal("Unable to save %s (%s)", fileName, file.failureReason());
  }
}
