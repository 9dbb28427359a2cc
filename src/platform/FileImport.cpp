#include "FileImport.h"

#include <cstdio>

bool FileImport::succeeded(const QUrl &picked) {
  if (picked.isValid() && !picked.isEmpty()) {
    return true;
  }
  std::puts("File import failed");
  std::fflush(stdout);
  return false;
}
