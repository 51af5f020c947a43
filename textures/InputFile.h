#pragma once
// A file opened for binary reading, closed at the end of scope, that knows how many
// bytes are left: the readers check a header's promise against it before allocating.
#include <cstdint>
#include <cstdio>

class InputFile {
 public:
  // Opens `path` for binary reading; isOpen() tells whether that worked.
  explicit InputFile(const char* path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool isOpen() const { return m_File != nullptr; }
  // Bytes between the read position and the end of the file.
  int64_t remaining() const;
  // Reads exactly `size` bytes into `out` (room for `size`); false when the file ends first.
  bool read(void* out, size_t size);
  // Reads one line into `out` (room for `size` >= 2 characters, NUL-terminated, the
  // newline kept), at most size - 1 characters; false at the end of the file.
  bool readLine(char* out, int size);

 private:
  std::FILE* m_File;
  int64_t m_Size = 0;
};
