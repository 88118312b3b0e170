// The AVI completeness reader on files that a writer nobody here wrote
// made (ffmpeg, at test time), on OpenDML files of several RIFF blocks from
// the stand-ins' writer, and on each of them damaged the ways a failure
// leaves a file: cut short anywhere, the placeholder sizes of a writer that
// was killed, bytes after the end.

#include "core/avi_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using tools::AviFileBytes;
using tools::AviOptions;

// A file of the stand-ins' writer.
std::string Written(int frames, int riff_blocks = 1, bool finished = true,
                    int side = 8) {
  AviOptions options;
  options.frames = frames;
  options.riff_blocks = riff_blocks;
  options.finished = finished;
  options.width = side;
  options.height = side;
  return AviFileBytes(options);
}

AviVerdict Check(const std::string& bytes) {
  AviMemory memory(bytes);
  return CheckAvi(memory);
}

struct Sample {
  std::string name;
  std::string bytes;
};

#ifdef ZANTOR_FFMPEG
// ffmpeg's invocations: AVI 1.0 files of a few frames, one with odd chunk
// sizes (8-bit mono sound at 11025 Hz), whose blocks are padded.
struct FfmpegCase {
  const char* name;
  std::vector<std::string> args;
};

std::vector<FfmpegCase> FfmpegCases() {
  const std::vector<std::string> video = {"-f", "lavfi", "-i",
                                          "testsrc=size=32x24:rate=5"};
  auto with = [&video](std::vector<std::string> more) {
    std::vector<std::string> args = {"-v", "error", "-y"};
    args.insert(args.end(), video.begin(), video.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  return {
      {"raw video",
       with({"-frames:v", "3", "-c:v", "rawvideo", "-pix_fmt", "bgr24"})},
      {"motion JPEG and sound",
       with({"-f", "lavfi", "-i", "sine=d=1", "-frames:v", "4", "-c:v", "mjpeg",
             "-c:a", "pcm_s16le", "-shortest"})},
      {"odd chunk sizes",
       with({"-f", "lavfi", "-i", "sine=d=1:sample_rate=11025", "-frames:v",
             "3", "-c:v", "mpeg4", "-c:a", "pcm_u8", "-ac", "1", "-shortest"})},
  };
}

#endif  // ZANTOR_FFMPEG

class AviCheckTest : public testing::TempDirTest {
 protected:
  // The files that ffmpeg writes for FfmpegCases(). Where ffmpeg cannot
  // run (the Windows build under Wine), the files that it wrote beforehand
  // into the folder ZANTOR_AVI_SAMPLES names, when that is set.
  std::vector<Sample> FfmpegSamples() {
    std::vector<Sample> samples;
#ifdef ZANTOR_FFMPEG
    int k = 0;
    for (const FfmpegCase& c : FfmpegCases()) {
      const std::string file = dir / ("ffmpeg" + std::to_string(k++) + ".avi");
      std::vector<std::string> args = c.args;
      args.push_back(file);
      const testing::ProgramResult made =
          testing::RunProgram(ZANTOR_FFMPEG, args);
      EXPECT_EQ(made.status, 0) << c.name << ": " << made.err;
      samples.push_back(Sample{c.name, ReadBytes(file)});
    }
#else
    if (const char* folder = std::getenv("ZANTOR_AVI_SAMPLES")) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        samples.push_back(Sample{entry.path().filename().string(),
                                 ReadBytes(entry.path().string())});
      }
    }
#endif
    return samples;
  }

  // Files of the stand-ins' writer, every one read back by ffprobe, which
  // must count every frame: the writer is no reader's own invention.
  std::vector<Sample> WriterSamples() {
    struct Case {
      const char* name;
      int frames;
      int riff_blocks;
      int side;
    };
    const Case cases[] = {
        {"AVI 1.0 of the writer", 3, 1, 8},
        {"OpenDML of three RIFF blocks", 7, 3, 8},
        {"OpenDML, odd frame size", 4, 2, 3},
    };
    std::vector<Sample> samples;
    for (const Case& c : cases) {
      const std::string file = dir / "writer.avi";
      const std::string bytes = Written(c.frames, c.riff_blocks, true, c.side);
      WriteBytes(file, bytes);
#ifdef ZANTOR_FFPROBE
      const testing::ProgramResult probed = testing::RunProgram(
          ZANTOR_FFPROBE,
          {"-v", "error", "-count_frames", "-select_streams", "v:0",
           "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file});
      EXPECT_EQ(probed.out, std::to_string(c.frames) + "\n")
          << c.name << ": " << probed.err;
#endif
      samples.push_back(Sample{c.name, bytes});
    }
    return samples;
  }

  std::vector<Sample> AllSamples() {
    std::vector<Sample> samples = FfmpegSamples();
    for (Sample& s : WriterSamples()) samples.push_back(std::move(s));
    return samples;
  }
};

TEST_F(AviCheckTest, AFinishedFileIsComplete) {
  for (const Sample& sample : AllSamples()) {
    const AviVerdict verdict = Check(sample.bytes);
    EXPECT_TRUE(verdict.complete) << sample.name << ": " << verdict.flaw;
    EXPECT_EQ(verdict.flaw, "") << sample.name;
  }
}

TEST_F(AviCheckTest, AFileCutShortAnywhereIsIncomplete) {
  for (const Sample& sample : AllSamples()) {
    SCOPED_TRACE(sample.name);
    // Every length short of the whole: the files are a few kilobytes.
    for (size_t length = 0; length < sample.bytes.size(); ++length) {
      const AviVerdict verdict = Check(sample.bytes.substr(0, length));
      ASSERT_FALSE(verdict.complete) << "cut at " << length;
      ASSERT_NE(verdict.flaw, "") << "cut at " << length;
    }
  }
}

TEST_F(AviCheckTest, BytesAfterTheLastBlockMakeItIncomplete) {
  // A writer grows the file ahead of its data: a killed one leaves zeros or
  // an older file's bytes behind the blocks it wrote.
  const std::string tails[] = {std::string(4096, '\0'), "RIFF",
                               std::string("RIFF\x10\0\0\0AVIX", 12), "x"};
  for (const Sample& sample : AllSamples()) {
    for (const std::string& tail : tails) {
      EXPECT_FALSE(Check(sample.bytes + tail).complete)
          << sample.name << " + " << tail.size() << " bytes";
    }
  }
}

// The bytes with the 32-bit value `value` written `shift` bytes after the
// `nth` occurrence (from 0) of `code`.
std::string Patched(std::string bytes, const std::string& code, size_t nth,
                    long shift, uint32_t value) {
  size_t at = bytes.find(code);
  for (size_t k = 0; k < nth && at != std::string::npos; ++k)
    at = bytes.find(code, at + 1);
  EXPECT_NE(at, std::string::npos) << code << " #" << nth;
  if (at == std::string::npos) return bytes;
  for (int k = 0; k < 4; ++k)
    bytes[at + shift + k] = static_cast<char>(value >> (8 * k));
  return bytes;
}

uint32_t Code(const char* code) {
  return uint32_t{static_cast<unsigned char>(code[0])} |
         uint32_t{static_cast<unsigned char>(code[1])} << 8 |
         uint32_t{static_cast<unsigned char>(code[2])} << 16 |
         uint32_t{static_cast<unsigned char>(code[3])} << 24;
}

struct Damage {
  const char* what;
  std::string code;  // the block to damage, found by its code
  size_t nth;
  long shift;
  uint32_t value;
};

TEST_F(AviCheckTest, ThePlaceholdersOfAnUnfinishedWriterMakeItIncomplete) {
  // Each of what a killed writer leaves, alone, on every file of one RIFF
  // block.
  const Damage damages[] = {
      {"RIFF size 0", "RIFF", 0, 4, 0},
      {"RIFF size 0x7FFFFFFF", "RIFF", 0, 4, 0x7FFFFFFF},
      {"movi size 0x7FFFFFFF", "movi", 0, -4, 0x7FFFFFFF},
      {"movi size 0", "movi", 0, -4, 0},
      {"no idx1", "idx1", 0, 0, Code("JUNK")},
      {"no frames in avih", "avih", 0, 8 + 16, 0},
  };
  std::vector<Sample> samples = FfmpegSamples();
  samples.push_back(WriterSamples().front());
  for (const Sample& sample : samples) {
    for (const Damage& d : damages) {
      const AviVerdict verdict =
          Check(Patched(sample.bytes, d.code, d.nth, d.shift, d.value));
      EXPECT_FALSE(verdict.complete) << sample.name << ": " << d.what;
    }
  }
}

TEST_F(AviCheckTest, AnOpenDmlFileNeedsItsSuperIndexAndRealBlockSizes) {
  const std::string file = Written(7, 3);
  ASSERT_TRUE(Check(file).complete) << Check(file).flaw;
  const Damage damages[] = {
      {"super index still JUNK", "indx", 0, 0, Code("JUNK")},
      {"second AVIX block's size 0x7F000000", "AVIX", 1, -4, 0x7F000000},
      {"first AVIX block's movi size 0x7F000000", "movi", 1, -4, 0x7F000000},
      {"AVIX block with another form", "AVIX", 0, 0, Code("AVI ")},
      {"no frames in dmlh", "dmlh", 0, 8, 0},
      {"super index with no entries", "indx", 0, 8 + 4, 0},
      {"super index entry pointing at a frame", "indx", 0, 8 + 24, 0x1000},
      {"super index entry past the end", "indx", 0, 8 + 24 + 16 + 4, 1},
      {"super index of chunks, not of indexes", "indx", 0, 8, 0x01000004},
  };
  for (const Damage& d : damages) {
    const AviVerdict verdict =
        Check(Patched(file, d.code, d.nth, d.shift, d.value));
    EXPECT_FALSE(verdict.complete) << d.what;
    EXPECT_NE(verdict.flaw, "") << d.what;
  }
  // An OpenDML file whose later blocks have only the first block's idx1 to
  // go by is not indexed; with a single block, either index does.
  EXPECT_FALSE(Check(Patched(file, "indx", 0, 0, Code("JUNK"))).complete);
  const std::string one_block = Written(2, 2);
  EXPECT_TRUE(Check(one_block).complete);
}

TEST_F(AviCheckTest, TheFileAKilledWriterLeavesIsIncomplete) {
  for (int blocks : {1, 3}) {
    SCOPED_TRACE(blocks);
    const std::string left = Written(7, blocks, false);
    EXPECT_FALSE(Check(left).complete);
    // The file grown ahead of its data: the size proves nothing.
    EXPECT_FALSE(Check(left + std::string(1 << 16, '\0')).complete);
  }
}

TEST_F(AviCheckTest, NamesTheBlockThatIsWrong) {
  struct Case {
    std::string bytes;
    std::string flaw;
  };
  const std::string file = Written(3);
  const Case cases[] = {
      {"", "the file is empty"},
      {"RIFX", "cut short in a RIFF header at offset 0"},
      {std::string(12, '\0'), "no RIFF block at offset 0"},
      {Patched(file, "RIFF", 0, 4, 0),
       "the RIFF block at offset 0 has the size 0 of a writer that did not "
       "finish"},
      {Patched(file, "idx1", 0, 0, Code("JUNK")), "no index ('idx1')"},
      {Patched(file, "avih", 0, 8 + 16, 0),
       "the main header ('avih') counts no frames"},
      {file.substr(0, file.size() - 1),
       "block 'RIFF' at offset 0 of " + std::to_string(file.size() - 8) +
           " bytes runs past the end of the file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.bytes).flaw, c.flaw);
  }
}

TEST_F(AviCheckTest, ReadsAFileFromItsPath) {
  WriteBytes(dir / "a.avi", Written(3));
  EXPECT_TRUE(CheckAviFile(dir / "a.avi").complete);
  const AviVerdict missing = CheckAviFile(dir / "none.avi");
  EXPECT_FALSE(missing.complete);
  EXPECT_EQ(missing.flaw, "cannot open " + dir / "none.avi");
}

TEST(HasAviExtensionTest, TakesTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    bool avi;
  };
  const Case cases[] = {
      {"ep1.avi", true}, {R"(E:\out\EP1.AVI)", true}, {"a.Avi", true},
      {".avi", true},    {"ep1.avi.mkv", false},      {"ep1.mp4", false},
      {"avi", false},    {"ep1avi", false},           {"ep1.avi ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasAviExtension(c.name), c.avi) << c.name;
  }
}

}  // namespace
}  // namespace zantor
