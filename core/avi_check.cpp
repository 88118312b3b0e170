#include "core/avi_check.h"

#include <cstring>
#include <fstream>
#include <ios>
#include <utility>

namespace zantor {
namespace {

// A block is its four-character code, a 32-bit little-endian size and that
// many bytes, padded to an even length; a RIFF or LIST block starts its
// data with a second code, its form or list type.
constexpr uint64_t kHeaderBytes = 8;
// The main header's total frame count sits 16 bytes into `avih`.
constexpr uint64_t kAvihTotalFramesAt = 16;
// The super index: wLongsPerEntry (2), bIndexSubType (1), bIndexType (1),
// nEntriesInUse (4), dwChunkId (4), three reserved (12), then entries of a
// 64-bit offset, a size and a duration.
constexpr uint64_t kSuperIndexHeaderBytes = 24;
constexpr uint64_t kSuperIndexEntryBytes = 16;
constexpr uint8_t kIndexOfIndexes = 0;

uint32_t Le32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
         uint32_t{b[3]} << 24;
}

uint64_t Le64(const char* at) {
  return uint64_t{Le32(at)} | uint64_t{Le32(at + 4)} << 32;
}

bool IsCode(const char* at, const char* code) {
  return std::memcmp(at, code, 4) == 0;
}

// The sizes that a writer puts in first and fills in when it closes the
// file.
bool IsPlaceholder(uint32_t size) {
  return size == 0 || size == 0x7FFFFFFF || size == 0x7F000000 ||
         size == 0xFFFFFFFF;
}

// A code as text for a flaw, bytes outside printable ASCII as '?'.
std::string CodeText(const char* at) {
  std::string text(at, 4);
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return "'" + text + "'";
}

struct Block {
  char code[4];
  uint32_t size = 0;
  uint64_t offset = 0;
  uint64_t data() const { return offset + kHeaderBytes; }
  uint64_t end() const { return data() + size; }
};

class Reader {
 public:
  explicit Reader(AviBytes& bytes) : bytes_(bytes), size_(bytes.Size()) {}

  AviVerdict Check();

 private:
  // Each step returns false having set flaw_ when the file fails it.
  bool Fail(std::string flaw) {
    flaw_ = std::move(flaw);
    return false;
  }
  bool Read(uint64_t offset, char* data, size_t size, const char* what);
  // The block header at `offset`, which must lie with its whole data
  // before `limit`.
  bool ReadBlock(uint64_t offset, uint64_t limit, Block& block);
  // The list type of a RIFF or LIST block.
  bool ReadForm(const Block& block, char* form);
  // Calls `visit` with each block inside the RIFF or LIST block `list`
  // (after its list type), in order, while it returns true; false when it
  // returns false or a block does not fit. `stop`, where given, gets the
  // offset at which the walk ended.
  template <typename Visit>
  bool ForEachChild(const Block& list, Visit&& visit,
                    uint64_t* stop = nullptr) {
    uint64_t at = list.data() + 4;
    while (at + kHeaderBytes <= list.end()) {
      Block child;
      if (!ReadBlock(at, list.end(), child) || !visit(child)) return false;
      at = child.end() + (child.size & 1);
    }
    if (stop) *stop = at;
    return true;
  }
  bool CheckRiff(const Block& riff, bool first);
  bool CheckHeaderList(const Block& hdrl);
  bool CheckStreamList(const Block& strl);
  bool CheckSuperIndex(const Block& indx);
  bool CheckFrameCount(const Block& block, uint64_t at, const char* what);

  AviBytes& bytes_;
  const uint64_t size_;
  std::string flaw_;
  bool seen_avih_ = false;
  // Streams, and those with an OpenDML super index.
  int streams_ = 0;
  int indexed_streams_ = 0;
  bool seen_idx1_ = false;
};

bool Reader::Read(uint64_t offset, char* data, size_t size, const char* what) {
  if (offset > size_ || size > size_ - offset) {
    return Fail(std::string("cut short in ") + what + " at offset " +
                std::to_string(offset));
  }
  if (!bytes_.ReadAt(offset, data, size)) {
    return Fail(std::string("cannot read ") + what + " at offset " +
                std::to_string(offset));
  }
  return true;
}

bool Reader::ReadBlock(uint64_t offset, uint64_t limit, Block& block) {
  char header[kHeaderBytes];
  if (!Read(offset, header, sizeof header, "a block header")) return false;
  std::memcpy(block.code, header, 4);
  block.size = Le32(header + 4);
  block.offset = offset;
  if (block.end() > limit) {
    const bool past_file = block.end() > size_;
    return Fail("block " + CodeText(block.code) + " at offset " +
                std::to_string(offset) + " of " + std::to_string(block.size) +
                " bytes runs past " +
                (past_file ? "the end of the file" : "the block holding it"));
  }
  return true;
}

bool Reader::ReadForm(const Block& block, char* form) {
  if (block.size < 4) {
    return Fail("block " + CodeText(block.code) + " at offset " +
                std::to_string(block.offset) + " has no list type");
  }
  return Read(block.data(), form, 4, "a list type");
}

AviVerdict Reader::Check() {
  uint64_t offset = 0;
  bool first = true;
  bool ok = true;
  if (size_ == 0) ok = Fail("the file is empty");
  while (ok && offset < size_) {
    Block riff;
    char header[kHeaderBytes];
    if (!Read(offset, header, sizeof header, "a RIFF header")) break;
    if (!IsCode(header, "RIFF")) {
      ok = Fail("no RIFF block at offset " + std::to_string(offset) +
                (first ? std::string() : " where the last one ended"));
      break;
    }
    const uint32_t size = Le32(header + 4);
    if (IsPlaceholder(size)) {
      ok = Fail("the RIFF block at offset " + std::to_string(offset) +
                " has the size " + std::to_string(size) +
                " of a writer that did not finish");
      break;
    }
    if (!ReadBlock(offset, size_, riff)) break;
    if (!CheckRiff(riff, first)) break;
    first = false;
    offset = riff.end();
    // The pad byte after an odd size, where the file has it.
    if ((riff.size & 1) && offset < size_) ++offset;
  }
  if (!flaw_.empty()) return AviVerdict{false, flaw_};
  if (!seen_avih_) return AviVerdict{false, "no main header ('avih')"};
  return AviVerdict{true, ""};
}

bool Reader::CheckRiff(const Block& riff, bool first) {
  char form[4];
  if (!ReadForm(riff, form)) return false;
  if (!IsCode(form, first ? "AVI " : "AVIX")) {
    return Fail("the RIFF block at offset " + std::to_string(riff.offset) +
                " is " + CodeText(form) + ", not " +
                (first ? "'AVI '" : "'AVIX'"));
  }
  bool seen_movi = false;
  uint64_t at = 0;
  const bool children_ok = ForEachChild(
      riff,
      [&](const Block& child) {
        if (IsCode(child.code, "LIST")) {
          char type[4];
          if (!ReadForm(child, type)) return false;
          if (IsCode(type, "hdrl") && first) {
            if (!CheckHeaderList(child)) return false;
          } else if (IsCode(type, "movi")) {
            if (IsPlaceholder(child.size)) {
              return Fail("the 'movi' list at offset " +
                          std::to_string(child.offset) + " has the size " +
                          std::to_string(child.size) +
                          " of a writer that did not finish");
            }
            seen_movi = true;
          }
        } else if (IsCode(child.code, "idx1") && first) {
          if (child.size == 0 || child.size % 16 != 0) {
            return Fail("the index ('idx1') at offset " +
                        std::to_string(child.offset) + " has " +
                        std::to_string(child.size) + " bytes");
          }
          seen_idx1_ = true;
        }
        return true;
      },
      &at);
  if (!children_ok) return false;
  if (at < riff.end()) {
    return Fail("stray bytes at offset " + std::to_string(at) +
                " in the RIFF block at offset " + std::to_string(riff.offset));
  }
  if (!seen_movi) {
    return Fail("no 'movi' list in the RIFF block at offset " +
                std::to_string(riff.offset));
  }
  if (first) {
    if (!seen_avih_) return Fail("no main header ('avih')");
    // An OpenDML file's later blocks need the super index; a file of one
    // block may have either index.
    const bool super_index = streams_ > 0 && indexed_streams_ == streams_;
    const bool more_blocks = riff.end() + (riff.size & 1) < size_;
    if (more_blocks ? !super_index : !(seen_idx1_ || super_index)) {
      return Fail(more_blocks ? "no OpenDML index ('indx') for every stream"
                              : "no index ('idx1')");
    }
  }
  return true;
}

bool Reader::CheckFrameCount(const Block& block, uint64_t at,
                             const char* what) {
  if (block.size < at + 4) {
    return Fail(std::string("the ") + what + " at offset " +
                std::to_string(block.offset) + " is too short");
  }
  char count[4];
  if (!Read(block.data() + at, count, 4, what)) return false;
  if (Le32(count) == 0) {
    return Fail(std::string("the ") + what + " counts no frames");
  }
  return true;
}

bool Reader::CheckHeaderList(const Block& hdrl) {
  return ForEachChild(hdrl, [this](const Block& child) {
    if (IsCode(child.code, "avih")) {
      if (!CheckFrameCount(child, kAvihTotalFramesAt, "main header ('avih')"))
        return false;
      seen_avih_ = true;
    } else if (IsCode(child.code, "LIST")) {
      char type[4];
      if (!ReadForm(child, type)) return false;
      if (IsCode(type, "strl")) {
        ++streams_;
        if (!CheckStreamList(child)) return false;
      } else if (IsCode(type, "odml")) {
        return ForEachChild(child, [this](const Block& dmlh) {
          return !IsCode(dmlh.code, "dmlh") ||
                 CheckFrameCount(dmlh, 0, "OpenDML header ('dmlh')");
        });
      }
    }
    return true;
  });
}

bool Reader::CheckStreamList(const Block& strl) {
  return ForEachChild(strl, [this](const Block& child) {
    if (!IsCode(child.code, "indx")) return true;
    if (!CheckSuperIndex(child)) return false;
    ++indexed_streams_;
    return true;
  });
}

bool Reader::CheckSuperIndex(const Block& indx) {
  const std::string where =
      "the OpenDML index ('indx') at offset " + std::to_string(indx.offset);
  if (indx.size < kSuperIndexHeaderBytes) return Fail(where + " is too short");
  char header[kSuperIndexHeaderBytes];
  if (!Read(indx.data(), header, sizeof header, "an OpenDML index")) {
    return false;
  }
  const uint8_t type = static_cast<uint8_t>(header[3]);
  const uint32_t entries = Le32(header + 4);
  if (type != kIndexOfIndexes) return Fail(where + " is no index of indexes");
  if (entries == 0) return Fail(where + " has no entries");
  if (entries > (indx.size - kSuperIndexHeaderBytes) / kSuperIndexEntryBytes) {
    return Fail(where + " claims more entries than it holds");
  }
  // Each entry names a standard index block ('ix##') in a 'movi' list.
  for (uint32_t k = 0; k < entries; ++k) {
    char entry[kSuperIndexEntryBytes];
    if (!Read(indx.data() + kSuperIndexHeaderBytes + k * kSuperIndexEntryBytes,
              entry, sizeof entry, "an OpenDML index entry")) {
      return false;
    }
    const uint64_t offset = Le64(entry);
    Block ix;
    if (!ReadBlock(offset, size_, ix)) return false;
    if (ix.code[0] != 'i' || ix.code[1] != 'x') {
      return Fail(where + " points at " + CodeText(ix.code) + " at offset " +
                  std::to_string(offset) + ", not at an index block");
    }
  }
  return true;
}

class FileBytes : public AviBytes {
 public:
  explicit FileBytes(const std::string& path) : file_(path, std::ios::binary) {}

  bool is_open() const { return file_.is_open(); }

  uint64_t Size() override {
    file_.seekg(0, std::ios::end);
    const std::streamoff end = file_.tellg();
    return end < 0 ? 0 : static_cast<uint64_t>(end);
  }

  bool ReadAt(uint64_t offset, char* data, size_t size) override {
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(data, static_cast<std::streamsize>(size));
    return file_.gcount() == static_cast<std::streamsize>(size);
  }

 private:
  std::ifstream file_;
};

}  // namespace

bool AviMemory::ReadAt(uint64_t offset, char* data, size_t size) {
  if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
  std::memcpy(data, bytes_.data() + offset, size);
  return true;
}

AviVerdict CheckAvi(AviBytes& bytes) { return Reader(bytes).Check(); }

AviVerdict CheckAviFile(const std::string& path) {
  FileBytes file(path);
  if (!file.is_open()) return AviVerdict{false, "cannot open " + path};
  return CheckAvi(file);
}

bool HasAviExtension(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'a' && (tail[2] | 0x20) == 'v' &&
         (tail[3] | 0x20) == 'i';
}

}  // namespace zantor
