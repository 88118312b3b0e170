#include <windows.h>

#include <vector>

#include "platform/errors.h"
#include "platform/os.h"

namespace zantor {

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  while (true) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      throw Exception("Cannot find the program's own file: error " +
                      std::to_string(GetLastError()));
    }
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace zantor
