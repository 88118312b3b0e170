// How fast the generator writes job lists, against writing the same bytes
// with a single write.
//
//   job_list_bench                      the Google Benchmark figures
//   job_list_bench --peak-memory N      makes one job list of N inputs and
//                                       prints the process's peak memory

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_io.h"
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
  const auto inputs = workspace.Inputs(static_cast<size_t>(state.range(0)));
  zantor::TBRegExp regexp;
  const std::string destination = workspace.dir + "out.jobs";
  zantor::MakeJobList(destination, workspace.dir + "job/", inputs, regexp);
  const std::string bytes = zantor::ReadFileBytes(destination);
  for (auto _ : state) {
    zantor::WriteFileAtomically(destination, bytes);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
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
