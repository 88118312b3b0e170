// How fast the generator writes job lists, against writing the same bytes
// with a single write, and what the checks on the output names in front of
// it cost. BM_MakeJobListOverDurableWrite holds the generator against the
// floor that counts, the same bytes written durably (as `dd bs=1M
// conv=fsync` writes them), both in every iteration; its "ratio" counter is
// the one to watch.
//
//   job_list_bench                      the Google Benchmark figures
//   job_list_bench --peak-memory N      makes one job list of N inputs and
//                                       prints the process's peak memory

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "core/command_rules.h"
#include "core/job_list.h"

namespace {

namespace fs = std::filesystem;

// A typical encoder job of 50 lines and about 2 KB, with the placeholders
// where imported templates have them.
std::string RealisticTemplate() {
  std::string t =
      "// $job \"Job %cnt%\"\r\n"
      "// $input \"%openfile1%\"\r\n"
      "// $output \"%savefile1%\"\r\n"
      "// $state 0\r\n"
      "// $start_time 0 0\r\n"
      "// $end_time 0 0\r\n"
      "// $script\r\n"
      "\r\n"
      "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
      "VirtualDub.RemoveInputStreams();\r\n"
      "VirtualDub.stream[0].SetSource(0x73647561,0,1);\r\n"
      "VirtualDub.stream[0].DeleteComments(1);\r\n"
      "VirtualDub.stream[0].AdjustChapters(1);\r\n"
      "VirtualDub.stream[0].SetMode(0);\r\n"
      "VirtualDub.stream[0].SetInterleave(1,500,1,0,0);\r\n"
      "VirtualDub.stream[0].SetClipMode(1,1);\r\n"
      "VirtualDub.stream[0].SetConversion(0,0,0,0,0);\r\n"
      "VirtualDub.stream[0].SetVolume();\r\n"
      "VirtualDub.stream[0].SetCompression();\r\n"
      "VirtualDub.stream[0].EnableFilterGraph(0);\r\n"
      "VirtualDub.stream[0].filters.Clear();\r\n"
      "VirtualDub.video.DeleteComments(1);\r\n"
      "VirtualDub.video.AdjustChapters(1);\r\n"
      "VirtualDub.video.SetDepth(24,24);\r\n"
      "VirtualDub.video.SetMode(3);\r\n"
      "VirtualDub.video.SetFrameRate(0,1);\r\n"
      "VirtualDub.video.SetIVTC(0,0,-1,0);\r\n"
      "VirtualDub.video.SetRange(0,0);\r\n"
      "VirtualDub.video.SetCompression(0x64697678,0,10000,0);\r\n"
      "VirtualDub.video.SetCompData(3532,"
      "\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\");\r\n"
      "VirtualDub.video.filters.Clear();\r\n"
      "VirtualDub.video.filters.Add(\"resize\");\r\n"
      "VirtualDub.video.filters.instance[0].Config(640,480,0,4,3,0,320,240,4,3,"
      "0,4,1,0);\r\n"
      "VirtualDub.video.filters.Add(\"deinterlace\");\r\n"
      "VirtualDub.video.filters.instance[1].Config(0,0);\r\n"
      "VirtualDub.audio.SetSource(1);\r\n"
      "VirtualDub.audio.SetMode(0);\r\n"
      "VirtualDub.audio.SetInterleave(1,500,1,0,0);\r\n"
      "VirtualDub.audio.SetClipMode(1,1);\r\n"
      "VirtualDub.audio.SetConversion(0,0,0,0,0);\r\n"
      "VirtualDub.audio.SetVolume();\r\n"
      "VirtualDub.audio.SetCompression();\r\n"
      "VirtualDub.audio.EnableFilterGraph(0);\r\n"
      "VirtualDub.audio.filters.Clear();\r\n"
      "VirtualDub.subset.Delete();\r\n"
      "VirtualDub.project.ClearTextInfo();\r\n"
      "VirtualDub.SaveAVI(\"%savefile2%\");\r\n"
      "VirtualDub.audio.SetSource(1);\r\n"
      "VirtualDub.Close();\r\n"
      "\r\n"
      "// $endjob\r\n";
  return t;
}

struct Workspace {
  Workspace() {
    std::string pattern =
        (fs::temp_directory_path() / "zantor-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    dir += "/";
    fs::create_directory(dir + "job");
    std::ofstream(dir + "job/t.job", std::ios::binary) << RealisticTemplate();
  }
  ~Workspace() { fs::remove_all(dir); }

  zantor::JobListInputs Inputs(size_t count) const {
    zantor::JobListInputs inputs;
    inputs.template_name = "t.job";
    inputs.output_dir = "E:\\encoded\\series";
    inputs.prefix = "ep";
    for (size_t i = 0; i < count; ++i) {
      inputs.input_paths.push_back("D:\\capture\\2026-12\\recording " +
                                   std::to_string(i) + ".mpg");
    }
    return inputs;
  }

  // Makes the list of `count` inputs at `path` and returns its bytes.
  std::string MadeList(size_t count, const std::string& path) const {
    zantor::TBRegExp regexp;
    zantor::MakeJobList(path, dir + "job/", Inputs(count), regexp);
    return zantor::ReadFileBytes(path);
  }

  std::string dir;
};

void BM_MakeJobList(benchmark::State& state) {
  Workspace workspace;
  const auto inputs = workspace.Inputs(static_cast<size_t>(state.range(0)));
  zantor::TBRegExp regexp;
  const std::string destination = workspace.dir + "out.jobs";
  for (auto _ : state) {
    zantor::MakeJobList(destination, workspace.dir + "job/", inputs, regexp);
  }
  const auto bytes = static_cast<int64_t>(fs::file_size(destination));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["list_MiB"] = static_cast<double>(bytes) / (1 << 20);
}

// The floor: the same bytes, already made, written in one go through the
// same temporary-file-and-rename path.
void BM_SingleWrite(benchmark::State& state) {
  Workspace workspace;
  const std::string destination = workspace.dir + "out.jobs";
  const std::string bytes =
      workspace.MadeList(static_cast<size_t>(state.range(0)), destination);
  for (auto _ : state) {
    zantor::WriteFileAtomically(destination, bytes);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
}

// The checks on the output names over the same inputs, named after
// themselves (the naming that can collide), none colliding: every name is
// made, folded and looked up.
void BM_ConflictCheck(benchmark::State& state) {
  Workspace workspace;
  auto inputs = workspace.Inputs(static_cast<size_t>(state.range(0)));
  inputs.sequence = false;
  const zantor::EncoderText text = zantor::EncoderText::AsGiven();
  for (auto _ : state) {
    std::optional<std::string> failed =
        zantor::ConflictCheck(inputs, text, zantor::EncoderHost::kWine);
    if (failed) state.SkipWithError(failed->c_str());
    benchmark::DoNotOptimize(failed);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Writes `bytes` to `path` durably, as `dd bs=1M conv=fsync` does: the file
// opened and emptied, the bytes written in 1 MiB pieces, then flushed to
// the disk.
void DurableWrite(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) std::abort();
  constexpr size_t kPiece = size_t{1} << 20;
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t wrote =
        write(fd, bytes.data() + at, std::min(kPiece, bytes.size() - at));
    if (wrote <= 0) std::abort();
    at += static_cast<size_t>(wrote);
  }
  if (fsync(fd) != 0 || close(fd) != 0) std::abort();
}

// The floor the generator is held to: the same bytes written durably.
void BM_DurableWrite(benchmark::State& state) {
  Workspace workspace;
  const std::string bytes = workspace.MadeList(
      static_cast<size_t>(state.range(0)), workspace.dir + "out.jobs");
  // Once before the count: the first write of a new file is slowed by the
  // system finding it room (on a virtual machine, memory the host has not
  // given it yet), which later writes, like dd's over its old output, skip.
  DurableWrite(workspace.dir + "copy.jobs", bytes);
  for (auto _ : state) DurableWrite(workspace.dir + "copy.jobs", bytes);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
}

// The generator and the durable write of what it wrote, one after the
// other in every iteration, so that both meet the same disk and the same
// load; each replaces a file of its own from the iteration before. The
// time is the generator's; "ratio" is its time over the write's, summed
// over the iterations.
void BM_MakeJobListOverDurableWrite(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Workspace workspace;
  const auto inputs = workspace.Inputs(static_cast<size_t>(state.range(0)));
  zantor::TBRegExp regexp;
  const std::string made = workspace.dir + "out.jobs";
  const std::string copy = workspace.dir + "copy.jobs";
  const std::string bytes =
      workspace.MadeList(static_cast<size_t>(state.range(0)), made);
  DurableWrite(copy, bytes);
  Clock::duration generating{}, writing{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    zantor::MakeJobList(made, workspace.dir + "job/", inputs, regexp);
    const Clock::time_point generated = Clock::now();
    DurableWrite(copy, bytes);
    writing += Clock::now() - generated;
    generating += generated - start;
    state.SetIterationTime(
        std::chrono::duration<double>(generated - start).count());
  }
  const auto ms = [&state](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["durable_write_ms"] = ms(writing);
  state.counters["ratio"] = ms(generating) / ms(writing);
}

BENCHMARK(BM_MakeJobList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SingleWrite)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ConflictCheck)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DurableWrite)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MakeJobListOverDurableWrite)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

int PeakMemory(size_t count) {
  Workspace workspace;
  const auto inputs = workspace.Inputs(count);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  zantor::TBRegExp regexp;
  zantor::MakeJobList(workspace.dir + "out.jobs", workspace.dir + "job/",
                      inputs, regexp);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  std::printf(
      "inputs %zu  list %.1f MiB  peak RSS before %ld KiB  after %ld KiB\n",
      count,
      static_cast<double>(fs::file_size(workspace.dir + "out.jobs")) /
          (1 << 20),
      before.ru_maxrss, after.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) {
    return PeakMemory(std::strtoull(argv[2], nullptr, 10));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
