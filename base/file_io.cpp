#include "base/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/text.h"

namespace zantor {
namespace {

constexpr size_t kBufferSize = 1 << 16;

}  // namespace
}  // namespace zantor

#ifdef _WIN32
#include "base/win32/file_io.inc"
#else
#include "base/posix/file_io.inc"
#endif

namespace zantor {

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) Discard();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() >= kBufferSize) {
      buffer_.assign(bytes);
      Flush();
      return;
    }
  }
  buffer_.append(bytes);
}

void WriteFileAtomically(const std::string& destination,
                         std::string_view bytes) {
  AtomicFileWriter writer(destination);
  writer.Write(bytes);
  writer.Commit();
}

}  // namespace zantor
