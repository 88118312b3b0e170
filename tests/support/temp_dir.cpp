/*
 * Gives a test a scratch folder that lives as long as its TempDir, with helpers that read, write
 * and list files. The constructor stores the path with a closing slash so that names can be
 * appended directly; the destructor widens folder rights before deleting and ignores errors.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zantor::testing {

#ifdef _WIN32
namespace {

// Windows has no mkdtemp: the first name that create_directory makes anew.
std::string MakeFreshFolder(const std::string& pattern) {
  std::random_device random;
  // Drops the six X's, so a name ends like "zantor-test-48213".
  const std::string stem = pattern.substr(0, pattern.size() - 6);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(random() % 1000000);
    // False means the name is already taken, so another number is tried; other errors throw.
    if (fs::create_directory(name)) return name;
  }
  throw std::runtime_error("no fresh folder for " + pattern);
}

}  // namespace
#endif

TempDir::TempDir() {
  std::string pattern =
      (fs::temp_directory_path() / "zantor-test-XXXXXX").string();
#ifdef _WIN32
  pattern = MakeFreshFolder(pattern);
#else
  // mkdtemp overwrites the X's in place, leaving the real name in `pattern`.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
#endif
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make every folder writable again so that a test that removed rights
  // still leaves nothing behind.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so without the second check a link could change the rights of a
    // folder outside the tree. The rights come before the increment, which is what descends into
    // the folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  // Binary mode keeps "\n" a single byte on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, so a dangling one still exists.
  return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Fixture(std::string_view name) {
  // Just joins the path, without checking that the file is there.
  return std::string(ZANTOR_FIXTURES) + "/" + std::string(name);
}

}  // namespace zantor::testing
