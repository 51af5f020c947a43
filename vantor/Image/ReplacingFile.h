#pragma once
// A file written beside its target and put in the target's place only when complete:
// until commit() succeeds the target keeps its old contents, and a writer that fails
// or gives up leaves no temporary behind.

#include <cstdio>
#include <string>

namespace Vantor {
namespace Image {

class ReplacingFile {
 public:
  // Creates a new temporary file "<target>.XXXXXX" in the target's folder, open for
  // binary writing, with the mode of the existing target (or the default mode for new
  // files), and locked (flock) while it is open. Temporaries of the same target that
  // earlier saves left behind (killed before they ended: unlocked and older than a
  // minute) are removed first. Throws Vantor::Errors::Fatal "Unable to save <target>
  // (<the system's reason>)" when it cannot.
  explicit ReplacingFile(const char* target);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Closes and removes the temporary unless commit() succeeded.
  ~ReplacingFile();

  // The stream to write; valid until commit() or discard().
  std::FILE* stream() const { return m_Stream; }

  // Flushes the data to the disk, closes the temporary and renames it over the target.
  // Returns false, with the temporary removed and the target untouched, when any of
  // these steps fails (full disk, write error).
  bool commit();
  // Why the last commit() failed ("No space left on device", "File too large").
  const char* failureReason() const;
  // Closes and removes the temporary; the target is untouched.
  void discard();

 private:
  std::string m_Target;
  std::string m_Temporary;
  std::FILE* m_Stream = nullptr;
  int m_Error = 0;  // errno of the step of commit() that failed
};

}  // namespace Image
}  // namespace Vantor
