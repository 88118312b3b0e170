/*
 * Gives the fuzz targets one scratch folder per process, whole-file reads and writes, and a common
 * way to stop. The folder is made lazily by the first ScratchFolder call, which also registers its
 * removal; I/O failures end in Fail.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zantor::fuzz {

namespace {

std::string MakeScratchFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zantor-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so afterwards `pattern` holds the real folder name.
  if (!mkdtemp(pattern.data())) Fail("cannot create a scratch folder", pattern);
  return pattern + "/";
}

void RemoveScratchFolder() {
  // With an error code, remove_all reports a failed removal here instead of throwing during exit.
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = MakeScratchFolder();
  // Registered after the folder's name exists, so it runs before the name
  // is destroyed.
  [[maybe_unused]] static const bool removed_at_exit =
      (std::atexit(RemoveScratchFolder), true);
  return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write", path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read", path);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void Fail(std::string_view what, std::string_view detail) {
  // The precision bounds the print, as a string_view need not end in NUL; a NUL inside still cuts
  // it short.
  std::fprintf(stderr, "\n*** %.*s\n", static_cast<int>(what.size()),
               what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "*** %.*s\n", static_cast<int>(detail.size()),
                 detail.data());
  }
  // abort skips atexit handlers, so the scratch folder stays on disk after a failure.
  std::abort();
}

}  // namespace zantor::fuzz
