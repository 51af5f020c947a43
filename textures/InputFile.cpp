/*
 * Wraps a C file handle, measuring the file once by seeking to its end and back so that the bytes
 * left can be told at any position.
 */
#include "textures/InputFile.h"

InputFile::InputFile(const char* path) : m_File(std::fopen(path, "rb")) {
  if (m_File == nullptr) return;
  if (std::fseek(m_File, 0, SEEK_END) == 0) m_Size = std::ftell(m_File);
  // A file that cannot be measured or rewound counts as empty, so remaining() gives 0.
  if (m_Size < 0 || std::fseek(m_File, 0, SEEK_SET) != 0) m_Size = 0;
}

InputFile::~InputFile() {
  if (m_File != nullptr) std::fclose(m_File);
}

int64_t InputFile::remaining() const {
  const int64_t position = std::ftell(m_File);
  return position < 0 || position > m_Size ? 0 : m_Size - position;
}

bool InputFile::read(void* out, size_t size) { return std::fread(out, 1, size, m_File) == size; }

bool InputFile::readLine(char* out, int size) { return std::fgets(out, size, m_File) != nullptr; }
