#include "base/file_io.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/file_status.h"
#include "base/text.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#include "tests/support/unprivileged_user.h"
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
  std::string big(3000000, 'x');
  for (size_t i = 0; i < big.size(); i += 7)
    big[i] = static_cast<char>('a' + i % 26);
  AtomicFileWriter writer(dir / "big");
  writer.Write("head");
  writer.Write(big);
  writer.Write("tail");
  writer.Commit();
  EXPECT_EQ(ReadBytes(dir / "big"), "head" + big + "tail");
}

// A long file in small pieces, as a job list is written, with big blocks
// among them: every byte arrives, in order.
TEST_F(AtomicFileWriterTest, ManySmallWritesArriveInOrder) {
  std::string expected;
  AtomicFileWriter writer(dir / "long");
  for (int line = 0; line < 200000; ++line) {
    const std::string text = "line " + std::to_string(line) + "\r\n";
    writer.Write(text);
    expected += text;
    if (line % 50000 == 0) {
      // A big block among the pieces goes out after what came before it.
      const std::string block(1500000, static_cast<char>('a' + line % 26));
      writer.Write(block);
      expected += block;
    }
  }
  writer.Commit();
  EXPECT_EQ(ReadBytes(dir / "long"), expected);
}

// Short pieces are copied by size class (a few bytes, 8, 16, 32 or 64 at
// most): every size, at every offset in the buffer, arrives whole.
TEST_F(AtomicFileWriterTest, PiecesOfEverySizeArriveWhole) {
  std::string source(200, '\0');
  for (size_t i = 0; i < source.size(); ++i) {
    source[i] = static_cast<char>('!' + i % 90);
  }
  std::string expected;
  AtomicFileWriter writer(dir / "pieces");
  for (int round = 0; round < 3; ++round) {
    for (size_t size = 0; size <= 130; ++size) {
      const std::string_view piece =
          std::string_view(source).substr(size % 7, size);
      writer.Write(piece);
      expected += piece;
    }
  }
  writer.Commit();
  EXPECT_EQ(ReadBytes(dir / "pieces"), expected);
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

// Names of the longest length the system allows are saved: the temporary
// name beside them must not be longer. On POSIX systems a name may have 255
// bytes (85 Japanese characters); on Windows a path may have 259 characters.
TEST_F(AtomicFileWriterTest, NamesOfTheGreatestLengthAreSaved) {
  const std::string japanese = "\xE8\xA1\xA8";  // three bytes, one character
#ifdef _WIN32
  const size_t characters = 259 - dir.path().size();
#else
  const size_t characters = 255;
#endif
  std::string three_bytes;
  for (size_t i = 0; i < characters / 3; ++i) three_bytes += japanese;
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"ASCII", std::string(characters, 'a')},
#ifndef _WIN32
      // On Windows the ASCII name reaches the path's limit of 259
      // characters; under Wine a name of as many Japanese characters would
      // not fit the host's 255 bytes a name.
      {"Japanese", three_bytes},
      {"Japanese and ASCII", three_bytes.substr(3) + "abc"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / c.name, "old");
    WriteFileAtomically(dir / c.name, "new");
    EXPECT_EQ(ReadBytes(dir / c.name), "new");
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{c.name});
    EXPECT_TRUE(RemoveFile(dir / c.name));
  }
}

// The temporary name is no longer than the name it stands beside, counted
// in bytes and in characters, and lies in the same folder; a short name
// gets a name of kShortTemporaryName characters.
TEST(TemporaryPathBesideTest, FitsWhereTheNameFits) {
  const auto characters = [](std::string_view text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  };
  const std::string japanese = "\xE8\xA1\xA8";
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"one character", "a"},
      {"eight characters", "abcdefgh"},
      {"nine characters", "abcdefghi"},
      {"a usual name", "episode 1.jobs"},
      {"255 bytes", std::string(255, 'n')},
      {"Japanese", japanese + japanese + japanese + japanese + japanese +
                       japanese + japanese + japanese + japanese + "x"},
      {"emoji",
       "\xF0\x9F\x8E\xA5\xF0\x9F\x8E\xA5"
       "\xF0\x9F\x8E\xA5\xF0\x9F\x8E\xA5\xF0\x9F\x8E\xA5\xF0\x9F\x8E\xA5"
       "\xF0\x9F\x8E\xA5\xF0\x9F\x8E\xA5\xF0\x9F\x8E\xA5.avi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint64_t random : {uint64_t{0}, uint64_t{12345}, ~uint64_t{0}}) {
      const std::string folder = "/some/folder/";
      const std::string path = TemporaryPathBeside(folder + c.name, random);
      ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
      const std::string name = path.substr(folder.size());
      EXPECT_EQ(name.find('/'), std::string::npos) << name;
      EXPECT_NE(name, c.name);
      EXPECT_EQ(name.front(), '.');
      if (characters(c.name) < kShortTemporaryName) {
        EXPECT_EQ(name.size(), kShortTemporaryName) << name;
      } else {
        EXPECT_LE(name.size(), c.name.size()) << name;
        EXPECT_EQ(characters(name), characters(c.name)) << name;
      }
    }
  }
  EXPECT_NE(TemporaryPathBeside("/f/report.jobs", 1),
            TemporaryPathBeside("/f/report.jobs", 2));
}

#ifndef _WIN32  // POSIX only: FIFOs, device nodes and /proc
// What cannot be replaced is written into and stays as it was: a FIFO (its
// reader gets the bytes), a device node (with the numbers of the system's
// null device, made here), a pipe named through /proc/self/fd and a link to
// a FIFO. No temporary file is left beside any of them.
TEST_F(AtomicFileWriterTest, WritesIntoWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink((dir / "fifo").c_str(), (dir / "link").c_str()), 0);
  const bool device =
      mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const std::string pipe_name = "/proc/self/fd/" + std::to_string(pipe_ends[1]);
  const std::vector<std::string> names = FolderNames(dir.path());

  // Reads everything a reader of `path` gets, on a thread of its own.
  const auto read_all = [](int fd) {
    std::string got;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
      got.append(chunk, static_cast<size_t>(n));
    close(fd);
    return got;
  };
  const std::string list = "// $numjobs 1\r\n// $done\r\n";
  for (const std::string name : {"fifo", "link"}) {
    SCOPED_TRACE(name);
    std::future<std::string> reader = std::async(std::launch::async, [&] {
      return read_all(open((dir / "fifo").c_str(), O_RDONLY));
    });
    WriteFileAtomically(dir / name, list);
    EXPECT_EQ(reader.get(), list);
  }
  struct stat st {};
  ASSERT_EQ(lstat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  WriteFileAtomically(pipe_name, list);
  close(pipe_ends[1]);
  EXPECT_EQ(read_all(pipe_ends[0]), list);

  if (device) {
    WriteFileAtomically(dir / "null", list);
    ASSERT_EQ(lstat((dir / "null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
  }
  EXPECT_EQ(FolderNames(dir.path()), names);
  if (!device) GTEST_SKIP() << "this process may not make a device node";
}
#endif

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
    EXPECT_NE(std::string(error.what()).find("\"" + path + "\""),
              std::string::npos);
  }
}

#ifndef _WIN32  // POSIX only: fork and setrlimit
// A write that the system refuses half way (here a file-size limit, as a full
// disk would) leaves the old file exactly as it was and no temporary file.
// Both as one block and in small pieces through the writer's buffer.
TEST_F(AtomicFileWriterTest, WriteFailureHalfWayKeepsTheOldFile) {
  for (const size_t piece : {size_t{0}, size_t{100}}) {
    WriteBytes(dir / "a.jobs", "precious");
    const int status = testing::ExitStatusUnderFileSizeLimit(1000000, [&] {
      const std::string bytes(3000000, 'x');
      try {
        AtomicFileWriter writer(dir / "a.jobs");
        if (piece == 0) {
          writer.Write(bytes);
        } else {
          for (size_t at = 0; at < bytes.size(); at += piece) {
            writer.Write(std::string_view(bytes).substr(at, piece));
          }
        }
        writer.Commit();
      } catch (const EInOutError& error) {
        return std::string(error.what()).find(dir / "a.jobs") !=
                       std::string::npos
                   ? 42
                   : 2;
      }
      return 0;
    });
    EXPECT_EQ(status, 42) << "pieces of " << piece
                          << ": the write error must name the destination";
    EXPECT_EQ(ReadBytes(dir / "a.jobs"), "precious");
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.jobs"});
  }
}
#endif

#ifndef _WIN32  // POSIX only: symbolic links
// A link is followed to its final target, as opening it for writing would:
// the target gets the new bytes, the link stays a link, and the temporary
// file stood beside the target.
TEST_F(AtomicFileWriterTest, ReplacesTheTargetOfSymbolicLinks) {
  ASSERT_EQ(mkdir((dir / "queue").c_str(), 0755), 0);
  struct Case {
    const char* what;
    const char* link;       // made in dir
    const char* points_to;  // the link's text
    const char* target;     // the file that must get the bytes, in dir
    bool target_exists;
  } cases[] = {
      {"absolute link", "abs.jobs", nullptr, "queue/today.jobs", true},
      {"relative link", "rel.jobs", "queue/rel-target.jobs",
       "queue/rel-target.jobs", true},
      {"link to a link", "chain.jobs", "abs.jobs", "queue/today.jobs", true},
      {"dangling link", "dangling.jobs", "queue/new.jobs", "queue/new.jobs",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir / c.target;
    if (c.target_exists) WriteBytes(target, "old list");
    const std::string points_to =
        c.points_to ? std::string(c.points_to) : target;
    ASSERT_EQ(symlink(points_to.c_str(), (dir / c.link).c_str()), 0);
    WriteFileAtomically(dir / c.link, "new list");
    EXPECT_EQ(ReadBytes(target), "new list");
    struct stat st {};
    ASSERT_EQ(lstat((dir / c.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    std::vector<std::string> names = FolderNames(dir / "queue");
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) {
                              return n.find(".jobs.") != std::string::npos;
                            }),
              0)
        << "a temporary file was left";
  }
}

TEST_F(AtomicFileWriterTest, LinkLoopIsAnErrorNamingThePath) {
  ASSERT_EQ(symlink("b.jobs", (dir / "a.jobs").c_str()), 0);
  ASSERT_EQ(symlink("a.jobs", (dir / "b.jobs").c_str()), 0);
  try {
    WriteFileAtomically(dir / "a.jobs", "new");
    FAIL() << "wrote through a link loop";
  } catch (const EFCreateError& error) {
    EXPECT_NE(std::string(error.what()).find("\"" + (dir / "a.jobs") + "\""),
              std::string::npos)
        << error.what();
  }
  std::vector<std::string> names = FolderNames(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.jobs", "b.jobs"}));
}

// Root may write anything, so the owner and group of a file that root
// replaces are the only ones it can keep for another user.
TEST_F(AtomicFileWriterTest, KeepsTheOwnerAndGroupWhereTheProcessMay) {
  WriteBytes(dir / "a.jobs", "old");
  if (geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another user";
  ASSERT_EQ(chown((dir / "a.jobs").c_str(), 65534, 65534), 0);
  WriteFileAtomically(dir / "a.jobs", "new");
  struct stat st {};
  ASSERT_EQ(stat((dir / "a.jobs").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}
#endif

#ifndef _WIN32  // POSIX only: modes bind only a user who is not root
// A file the user may not write is refused as opening it for writing would
// refuse it, though the folder would let a rename replace it; a folder the
// user may not write takes no temporary file. Either way the old content
// stays and nothing is left behind.
TEST_F(AtomicFileWriterTest, WriteProtectionIsHonoured) {
  struct Case {
    const char* what;
    mode_t file_mode;
    mode_t folder_mode;
  } cases[] = {
      {"read-only file", 0444, 0755},
      {"read-only folder", 0644, 0555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir / c.what;
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/keep.jobs";
    WriteBytes(path, "old list");
    testing::RunAsUnprivilegedUser(dir.path(), [&] {
      ASSERT_EQ(chmod(path.c_str(), c.file_mode), 0);
      ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
      try {
        WriteFileAtomically(path, "new list");
        ADD_FAILURE() << "replaced a protected file";
      } catch (const EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + path + "\". Permission denied");
      }
      EXPECT_EQ(ReadBytes(path), "old list");
      EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"keep.jobs"});
      ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    });
  }
}
#endif

#ifdef _WIN32  // the read-only attribute and Windows links
TEST_F(AtomicFileWriterTest, ReadOnlyAttributeIsHonoured) {
  const std::string path = dir / "keep.jobs";
  WriteBytes(path, "old list");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_THROW(WriteFileAtomically(path, "new list"), EFCreateError);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadBytes(path), "old list");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"keep.jobs"});
}

TEST_F(AtomicFileWriterTest, ReplacesTheTargetOfAWindowsLink) {
  const std::string target = dir / "today.jobs";
  const std::string link = dir / "out.jobs";
  WriteBytes(target, "old list");
  if (!CreateSymbolicLinkA(link.c_str(), target.c_str(), 0)) {
    GTEST_SKIP() << "this system makes no symbolic links (error "
                 << GetLastError() << ")";
  }
  const DWORD made = GetFileAttributesA(link.c_str());
  if (made == INVALID_FILE_ATTRIBUTES ||
      !(made & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // Wine makes a Unix link, which Windows programs see as the file itself.
    GTEST_SKIP() << "this system shows its links as plain files";
  }
  WriteFileAtomically(link, "new list");
  EXPECT_EQ(ReadBytes(target), "new list");
  const DWORD attributes = GetFileAttributesA(link.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
              (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      << "the link was replaced by a file";
}
#endif

// Both readers: into a string, and into a large block for a long file.
TEST_F(AtomicFileWriterTest, ReadFileBytesKeepsEveryByte) {
  const struct {
    const char* reader;
    std::function<std::string(const std::string&)> read;
  } readers[] = {
      {"ReadFileBytes", ReadFileBytes},
      {"ReadLargeFile",
       [](const std::string& path) {
         const LargeBytes bytes = ReadLargeFile(path);
         return std::string(bytes.begin(), bytes.end());
       }},
  };
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  WriteBytes(dir / "bin", bytes);
  // Longer than one read, and longer than a large page.
  std::string long_bytes(size_t{5} << 20, 'x');
  for (size_t i = 0; i < long_bytes.size(); i += 3) long_bytes[i] = 'a';
  WriteBytes(dir / "long", long_bytes);
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    EXPECT_EQ(r.read(dir / "bin"), bytes);
    EXPECT_THROW(r.read(dir.path()), EFOpenError);  // a folder is no file
    EXPECT_EQ(r.read(dir / "long"), long_bytes);
#ifdef __linux__
    // Longer than its size said when it was opened: a file of the
    // system's, which tells no size at all.
    EXPECT_NE(r.read("/proc/self/status").find("\nPid:"), std::string::npos);
#endif
  }
}

#ifndef _WIN32  // POSIX only: folder modes and symbolic links
// A folder is marked "/", a name that may open as a folder "?".
TEST_F(AtomicFileWriterTest, ListFolderTellsFoldersFromFilesAndLinks) {
  WriteBytes(dir / "f", "");
  ASSERT_EQ(mkdir((dir / "d").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  for (const char* target : {"d", "f", "nowhere"}) {
    const std::string link = dir / (std::string("to_") + target);
    ASSERT_EQ(symlink(target, link.c_str()), 0);
  }
  std::vector<std::string> seen;
  ASSERT_TRUE(ListFolder(dir.path(), [&](const FolderEntry& e) {
    seen.push_back(e.name + (e.is_folder ? "/" : "") +
                   (e.may_open_as_folder ? "?" : ""));
  }));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"../", "./", "d/", "f", "pipe",
                                            "to_d?", "to_f?", "to_nowhere?"}));
  EXPECT_FALSE(ListFolder(dir / "none/", [](const FolderEntry&) {}));
}
#endif

class FolderTest : public testing::TempDirTest {};

TEST_F(FolderTest, CreateFoldersMakesEveryMissingFolderOnTheWay) {
  const std::string deep = dir / "a/b/c";
  CreateFolders(deep + kPathDelim);
  EXPECT_TRUE(IsFolder(deep));
  // Again: a folder that is there is fine, with or without its separator.
  CreateFolders(deep);
  EXPECT_EQ(FolderNames(dir / "a/b"), std::vector<std::string>{"c"});
}

TEST_F(FolderTest, AFileInTheWayIsAnErrorNamingTheFolder) {
  WriteBytes(dir / "taken", "a file");
  for (const std::string& folder : {dir / "taken", dir / "taken/below"}) {
    SCOPED_TRACE(folder);
    try {
      CreateFolders(folder);
      ADD_FAILURE() << "made a folder where a file is";
    } catch (const EFolderError& error) {
      EXPECT_NE(std::string(error.what())
                    .find("Cannot create folder \"" + dir / "taken"),
                std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(ReadBytes(dir / "taken"), "a file");
}

TEST_F(FolderTest, OnlyAnExistingFolderCanBeWritable) {
  WriteBytes(dir / "file", "");
  EXPECT_TRUE(FolderWritable(dir.path()));
  EXPECT_FALSE(FolderWritable(dir / "missing"));
  EXPECT_FALSE(FolderWritable(dir / "file"));
  // The probe leaves nothing behind.
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"file"});
}

#ifndef _WIN32  // POSIX only: modes bind only a user who is not root
TEST_F(FolderTest, AFolderWithoutWriteRightsIsNotWritable) {
  const std::string folder = dir / "opt";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  testing::RunAsUnprivilegedUser(dir.path(), [&] {
    EXPECT_TRUE(FolderWritable(folder));
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_FALSE(FolderWritable(folder));
    EXPECT_FALSE(FolderWritable(folder + "/"));
    try {
      CreateFolders(folder + "/zantor/job/");
      ADD_FAILURE() << "made a folder in a folder without write rights";
    } catch (const EFolderError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot create folder \"" + folder +
                                               "/zantor\". Permission denied");
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  });
}
#endif

}  // namespace
}  // namespace zantor
