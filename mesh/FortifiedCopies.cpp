// lib3ds is built with fortified string copies (__strcpy_chk, __strcat_chk), which
// the address sanitizer does not intercept: a copy that lib3ds makes past the end of
// a heap block would pass unseen. Linked into a program (the reader in a sanitizer
// build, the tests of the .3ds reader), these definitions take the
// place of the C library's for lib3ds (an executable's symbols come first), keep the
// fortified length check and do the copy with the plain functions that the sanitizer
// checks.

#undef _FORTIFY_SOURCE

#include "FortifiedCopies.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

int g_RoutedStringCopies = 0;

extern "C" char* __strcpy_chk(char* dest, const char* src, size_t destlen) {
  ++g_RoutedStringCopies;
  if (std::strlen(src) >= destlen) std::abort();
  return std::strcpy(dest, src);
}

extern "C" char* __strcat_chk(char* dest, const char* src, size_t destlen) {
  ++g_RoutedStringCopies;
  if (std::strlen(dest) + std::strlen(src) >= destlen) std::abort();
  return std::strcat(dest, src);
}
