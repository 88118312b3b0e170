#include "base/file_io.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#endif

namespace zantor {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::WriteBytes;

class AtomicFileWriterTest : public testing::TempDirTest {};

TEST_F(AtomicFileWriterTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  WriteBytes(dir / "a.jobs", "old content that is longer");
  WriteFileAtomically(dir / "a.jobs", "new");
  EXPECT_EQ(ReadBytes(dir / "a.jobs"), "new");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.jobs"});
}

TEST_F(AtomicFileWriterTest, LargeWritesArriveWhole) {
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  AtomicFileWriter writer(dir / "big");
  writer.Write("head");
  writer.Write(big);
  writer.Write("tail");
  writer.Commit();
  EXPECT_EQ(ReadBytes(dir / "big"), "head" + big + "tail");
}

TEST_F(AtomicFileWriterTest, AbandonedWriterLeavesTheOldFile) {
  WriteBytes(dir / "a.jobs", "old");
  {
    AtomicFileWriter writer(dir / "a.jobs");
    writer.Write(std::string(200000, 'n'));
  }
  EXPECT_EQ(ReadBytes(dir / "a.jobs"), "old");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.jobs"});
}

#ifndef _WIN32  // POSIX only: file modes
TEST_F(AtomicFileWriterTest, KeepsTheModeOfTheReplacedFile) {
  WriteBytes(dir / "a.jobs", "old");
  ASSERT_EQ(chmod((dir / "a.jobs").c_str(), 0640), 0);
  WriteFileAtomically(dir / "a.jobs", "new");
  struct stat st {};
  ASSERT_EQ(stat((dir / "a.jobs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}
#endif

TEST_F(AtomicFileWriterTest, MissingFolderNamesTheDestination) {
  const std::string path = dir / "none/a.jobs";
  try {
    AtomicFileWriter writer(path);
    FAIL() << "created a file in a missing folder";
  } catch (const EFCreateError& error) {
    EXPECT_NE(std::string(error.what()).find("\"" + path + "\""), std::string::npos);
  }
}

#ifndef _WIN32  // POSIX only: fork and setrlimit
// A write that the system refuses half way (here a file-size limit, as a full
// disk would) leaves the old file exactly as it was and no temporary file.
TEST_F(AtomicFileWriterTest, WriteFailureHalfWayKeepsTheOldFile) {
  WriteBytes(dir / "a.jobs", "precious");
  const int status = testing::ExitStatusUnderFileSizeLimit(100000, [&] {
    try {
      WriteFileAtomically(dir / "a.jobs", std::string(500000, 'x'));
    } catch (const EInOutError& error) {
      return std::string(error.what()).find(dir / "a.jobs") != std::string::npos ? 42 : 2;
    }
    return 0;
  });
  EXPECT_EQ(status, 42) << "the write error must name the destination";
  EXPECT_EQ(ReadBytes(dir / "a.jobs"), "precious");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.jobs"});
}
#endif

TEST_F(AtomicFileWriterTest, ReadFileBytesKeepsEveryByte) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  WriteBytes(dir / "bin", bytes);
  EXPECT_EQ(ReadFileBytes(dir / "bin"), bytes);
  EXPECT_THROW(ReadFileBytes(dir.path()), EFOpenError);  // a folder is no file
}

#ifndef _WIN32  // POSIX only: folder modes and symbolic links
TEST_F(AtomicFileWriterTest, ListFolderTellsFoldersFromFilesAndLinks) {
  WriteBytes(dir / "f", "");
  ASSERT_EQ(mkdir((dir / "d").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir / "d").c_str(), (dir / "link").c_str()), 0);
  std::vector<std::string> seen;
  ASSERT_TRUE(ListFolder(dir.path(), [&](const FolderEntry& e) {
    seen.push_back(e.name + (e.is_folder ? "/" : ""));
  }));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"../", "./", "d/", "f", "link"}));
  EXPECT_FALSE(ListFolder(dir / "none/", [](const FolderEntry&) {}));
}
#endif

}  // namespace
}  // namespace zantor
