// What settling a job costs: the completeness reader on an OpenDML file of
// 4 GB (sparse, made for the bench: the reader must seek past the media
// data, never read it). zantor's own cost a job, from one encoder's start
// to the next, is timed by bench/encoders_vs_ideal with zantor-cli as a
// user runs it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/avi_check.h"
#include "tools/avi_writer.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    std::string pattern =
        (fs::temp_directory_path() / "zantor-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    dir += "/";
  }
  ~Folder() { fs::remove_all(dir); }
  std::string dir;
};

// Writes `bytes` at `offset` of the file.
void PutAt(int fd, uint64_t offset, const std::string& bytes) {
  if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(bytes.size())) {
    abort();
  }
}

std::string Le32(uint32_t value) {
  std::string out;
  zantor::tools::avi_detail::Put32(out, value);
  return out;
}

// An OpenDML file of four RIFF blocks of about 1 GB each, one frame in
// each: the headers and indexes are written, the frames are holes.
void WriteSparseOpenDml(const std::string& path) {
  using zantor::tools::avi_detail::Put16;
  using zantor::tools::avi_detail::Put32;
  using zantor::tools::avi_detail::Put64;
  constexpr int kBlocks = 4;
  constexpr uint32_t kFrame = (1u << 30) - 4096;
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) abort();

  // The header list, its super index filled in below.
  std::string head = "LIST";
  head += Le32(0) + "hdrl" + "avih" + Le32(56);
  for (uint32_t v :
       {40000u, 0u, 0u, 0x10u, 1u, 0u, 1u, kFrame, 8u, 8u, 0u, 0u, 0u, 0u})
    head += Le32(v);
  std::string strl = "strl";
  strl += "strh" + Le32(56) + "vidsDIB " + std::string(48, '\0');
  strl += "strf" + Le32(40) + std::string(40, '\0');
  strl += "indx" + Le32(24 + 16 * kBlocks);
  Put16(strl, 4);
  strl += '\0';
  strl += '\0';
  Put32(strl, kBlocks);
  strl += "00dc" + std::string(12, '\0');
  const size_t entries_at = strl.size();
  strl += std::string(16 * kBlocks, '\0');
  head += "LIST" + Le32(static_cast<uint32_t>(strl.size())) + strl;
  head += "LIST" + Le32(4 + 8 + 248) + "odml" + "dmlh" + Le32(248) +
          Le32(kBlocks) + std::string(244, '\0');
  zantor::tools::avi_detail::Set32(head, 4,
                                   static_cast<uint32_t>(head.size() - 8));

  // Each block: RIFF, its movi list of one frame and a standard index.
  uint64_t at = 0;
  std::vector<uint64_t> ix_at;
  for (int block = 0; block < kBlocks; ++block) {
    const bool first = block == 0;
    const uint64_t riff = at;
    std::string start = "RIFF" + Le32(0) + (first ? "AVI " : "AVIX");
    if (first) start += head;
    const uint64_t movi = riff + start.size();
    start += "LIST" + Le32(0) + "movi" + "00dc" + Le32(kFrame);
    PutAt(fd, riff, start);
    const uint64_t frame_data = riff + start.size();
    at = frame_data + kFrame;
    std::string ix = "ix00" + Le32(24 + 8);
    Put16(ix, 2);
    ix += '\0';
    ix += '\1';
    Put32(ix, 1);
    ix += "00dc";
    Put64(ix, 0);
    Put32(ix, 0);
    Put32(ix, static_cast<uint32_t>(frame_data));
    Put32(ix, kFrame);
    ix_at.push_back(at);
    PutAt(fd, at, ix);
    at += ix.size();
    PutAt(fd, movi + 4, Le32(static_cast<uint32_t>(at - movi - 8)));
    if (first) {
      std::string idx1 =
          "idx1" + Le32(16) + "00dc" + Le32(0x10) + Le32(4) + Le32(kFrame);
      PutAt(fd, at, idx1);
      at += idx1.size();
    }
    PutAt(fd, riff + 4, Le32(static_cast<uint32_t>(at - riff - 8)));
  }
  // The super index's entries: where each block's standard index is.
  const uint64_t strl_at = 12 + head.find("strl");
  for (int block = 0; block < kBlocks; ++block) {
    std::string entry;
    Put64(entry, ix_at[block]);
    Put32(entry, 32);
    Put32(entry, 1);
    PutAt(fd, strl_at + entries_at + 16 * block, entry);
  }
  close(fd);
}

void BM_ReadA4GbOpenDmlFile(benchmark::State& state) {
  Folder folder;
  const std::string file = folder.dir + "big.avi";
  WriteSparseOpenDml(file);
  const zantor::AviVerdict verdict = zantor::CheckAviFile(file);
  if (!verdict.complete) {
    state.SkipWithError(
        ("the sparse file is not complete: " + verdict.flaw).c_str());
    return;
  }
  state.counters["GB"] = static_cast<double>(fs::file_size(file)) / 1e9;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zantor::CheckAviFile(file));
  }
}
BENCHMARK(BM_ReadA4GbOpenDmlFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
