/*
 * Judges a picked URL by its form alone; the file is never opened.
 */
#include "FileImport.h"

#include "log/StandardOutputWriter.h"

bool FileImport::succeeded(const QUrl &picked) {
  if (picked.isValid() && !picked.isEmpty()) {
    return true;
  }
  StandardOutputWriter::shared().writeLine(u"File import failed");
  return false;
}
