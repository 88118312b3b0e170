/*
 * Checks how a saved job list becomes a template: the six head lines go, paths and job numbers
 * give way to placeholders, and the result is stored in the template folder under the source's
 * name plus ".job". Most conversions run through the fixture's Import, which writes a source,
 * converts it and returns the stored bytes. The error tests also look at the template folder
 * afterwards, since a failed import must leave it as it was. The last test feeds a template to
 * MakeJobList, so the placeholders are checked against the code that fills them.
 */
#include "core/template_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"
#include "core/job_list.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using testing::Exists;
using testing::Fixture;
using testing::FolderNames;
using testing::ReadBytes;
using testing::TempDirTest;
using testing::WriteBytes;

// Every line followed by CR LF, the way a line list saves it.
std::string Crlf(std::initializer_list<std::string_view> lines) {
  // The last line gets its break too, so a text that ends without one has to be written as a plain
  // string. An empty item gives a blank line.
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The head of six lines that a saved job list opens with, and that the
// importer drops.
constexpr std::string_view kHead =
    "// VirtualDub job list (Sylia script format)\r\n"
    "// This is a program generated file -- edit at your own risk.\r\n"
    "//\r\n"
    "// $signature 9e50f29100bb9b09 2\r\n"
    "// $numjobs 1\r\n"
    "//\r\n";

class ImportTemplateTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The closing "/" is needed because the tests join this with file names by plain
    // concatenation.
    job_dir = dir / "job/";
    ASSERT_TRUE(std::filesystem::create_directory(job_dir));
  }

  // Imports `source_bytes` saved as `name` and returns the template's bytes.
  std::string Import(std::string_view source_bytes,
                     const std::string& name = "a.jobs") {
    // The source is saved beside the template folder, not in it, so a listing of job_dir shows
    // only what the import left there.
    WriteBytes(dir / name, source_bytes);
    std::string entry = ImportTemplate(dir / name, job_dir, regexp);
    EXPECT_EQ(entry, name + ".job");
    return ReadBytes(job_dir + entry);
  }

  std::string job_dir;
  // One object serves all the imports of a test, so a later case also runs after the matches of
  // the earlier ones.
  TBRegExp regexp;
};

struct ConversionCase {
  const char* what;
  std::string source;
  std::string expected;
};

TEST_F(ImportTemplateTest, ConvertsTheSourceText) {
  // Comment lines such as $input take %openfile1% and %savefile1%, script calls take %openfile2%
  // and %savefile2%, where backslashes are doubled. Paths and subset lines are changed at their
  // first find only, job labels at the first two, so "Job 1" and "Job 12" become "Job %cnt%" and
  // "Job 3" stays.
  const ConversionCase cases[] = {
      {"exactly six lines give an empty template", std::string(kHead), ""},
      {"a source with none of the texts keeps the rest, with CR LF",
       std::string(kHead) + "one\rtwo\nthree", Crlf({"one", "two", "three"})},
      {"LF-only breaks are rebuilt as CR LF before the line commands run",
       "1\n2\n3\n4\n5\n6\n"
       "// $job \"Job 1\"\n"
       "// $input \"D:\\cap\\a.avi\"\n"
       "// $output \"E:\\out\\a.avi\"\n"
       "VirtualDub.Open(\"D:\\\\cap\\\\a.avi\",0,0);\n"
       "VirtualDub.subset.Clear();\n"
       "VirtualDub.subset.AddRange(0,99);\n"
       "VirtualDub.SaveAVI(\"E:\\\\out\\\\a.avi\");\n"
       "// $done\n",
       Crlf({"// $job \"Job %cnt%\"", "// $input \"%openfile1%\"",
             "// $output \"%savefile1%\"",
             "VirtualDub.Open(\"%openfile2%\",0,0);",
             "VirtualDub.SaveAVI(\"%savefile2%\");"})},
      {"a label without digits is rewritten like a numbered one",
       std::string(kHead) + "// $job \"Job \"\r\n",
       Crlf({"// $job \"Job %cnt%\""})},
      {"the first two labels are rewritten; later jobs keep paths and subset "
       "lines",
       std::string(kHead) +
           Crlf({"// $job \"Job 1\"", "// $input \"D:\\a.avi\"",
                 "VirtualDub.Open(\"D:\\\\a.avi\",0,0);",
                 "VirtualDub.subset.Clear();",
                 "VirtualDub.subset.AddRange(0,10);", "// $job \"Job 12\"",
                 "// $input \"D:\\b.avi\"",
                 "VirtualDub.Open(\"D:\\\\b.avi\",0,0);",
                 "VirtualDub.subset.Clear();",
                 "VirtualDub.subset.AddRange(0,20);", "// $job \"Job 3\"",
                 "// $done"}),
       Crlf({"// $job \"Job %cnt%\"", "// $input \"%openfile1%\"",
             "VirtualDub.Open(\"%openfile2%\",0,0);", "// $job \"Job %cnt%\"",
             "// $input \"D:\\b.avi\"", "VirtualDub.Open(\"D:\\\\b.avi\",0,0);",
             "VirtualDub.subset.Clear();", "VirtualDub.subset.AddRange(0,20);",
             "// $job \"Job 3\""})},
      {"an unclosed quote after $input runs on to the next quote, across lines",
       std::string(kHead) +
           Crlf({"// $input \"D:\\a.avi", "// $output \"E:\\b.avi\""}),
       Crlf({"// $input \"%openfile1%\"E:\\b.avi\""})},
      {"a subset range that does not start at frame 0 stays",
       std::string(kHead) + Crlf({"VirtualDub.subset.Clear();",
                                  "VirtualDub.subset.AddRange(5,10);"}),
       Crlf({"VirtualDub.subset.AddRange(5,10);"})},
      {"text before a removed line runs on into the next line",
       std::string(kHead) + Crlf({"x VirtualDub.subset.Clear();", "next"}),
       Crlf({"x next"})},
      {"a last line // $done without a break is removed all the same",
       std::string(kHead) + "keep\r\n// $done", Crlf({"keep"})},
      {"the other path texts keep whatever follows their closing quote",
       std::string(kHead) +
           Crlf({"VirtualDub.Open(\"a\",0,0); VirtualDub.Open(\"b\");",
                 "VirtualDub.SaveAVI(\"c\"); // rest"}),
       Crlf({"VirtualDub.Open(\"%openfile2%\",0,0); VirtualDub.Open(\"b\");",
             "VirtualDub.SaveAVI(\"%savefile2%\"); // rest"})},
  };
  // In the row with the unclosed quote, the match runs from the quote before D: to the one that
  // opens the $output path. Everything between is replaced, the line break and "// $output"
  // included, so E:\b.avi and its closing quote end up right behind the placeholder.
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Import(c.source), c.expected);
  }
}

TEST_F(ImportTemplateTest, NamesTheTemplateAfterTheSourceFile) {
  // The source's extension stays in the template's name, so sources that differ only in extension
  // do not overwrite each other's template.
  const std::string source = std::string(kHead) + "x\r\n";
  WriteBytes(dir / "x.job", source);
  WriteBytes(dir / "a.jobs", source);
  EXPECT_EQ(ImportTemplate(dir / "x.job", job_dir, regexp), "x.job.job");
  EXPECT_EQ(ImportTemplate(dir / "a.jobs", job_dir, regexp), "a.jobs.job");
  EXPECT_EQ(FolderNames(job_dir),
            (std::vector<std::string>{"a.jobs.job", "x.job.job"}));
}

TEST_F(ImportTemplateTest, ImportingAgainReplacesTheTemplate) {
  EXPECT_EQ(Import(std::string(kHead) + "first\r\n"), Crlf({"first"}));
  EXPECT_EQ(Import(std::string(kHead) + "second\r\n"), Crlf({"second"}));
  // The second import takes over the same name: one file remains, not a numbered copy beside it.
  EXPECT_EQ(FolderNames(job_dir), std::vector<std::string>{"a.jobs.job"});
}

TEST_F(ImportTemplateTest, ShortSourceIsAnErrorNamingItAndWritesNothing) {
  // An older template already stands under the very name the import would write, so a target
  // opened or emptied before the line count is checked would show up as lost bytes.
  const std::string kept = "the template made earlier\r\n";
  WriteBytes(job_dir + "a.jobs.job", kept);
  // The sources have five lines with CR LF, five with LF where the last has no break, and none at
  // all. Each is below the six lines of the head.
  for (std::string_view source :
       {std::string_view("1\r\n2\r\n3\r\n4\r\n5\r\n"),
        std::string_view("1\n2\n3\n4\n5"), std::string_view()}) {
    SCOPED_TRACE(std::string(source));
    WriteBytes(dir / "a.jobs", source);
    try {
      ImportTemplate(dir / "a.jobs", job_dir, regexp);
      // ADD_FAILURE does not leave the test as FAIL would, so the folder checks below and the
      // remaining sources still run.
      ADD_FAILURE() << "no error";
    } catch (const ENoSavedJobListError& error) {
      EXPECT_EQ(std::string(error.what()),
                "\"" + (dir / "a.jobs") +
                    "\" is no saved job list: it has fewer than six lines");
    }
    EXPECT_EQ(ReadBytes(job_dir + "a.jobs.job"), kept);
    EXPECT_EQ(FolderNames(job_dir), std::vector<std::string>{"a.jobs.job"});
  }
}

TEST_F(ImportTemplateTest, MissingSourceNamesItsPath) {
  const std::string source = dir / "gone.jobs";
  try {
    ImportTemplate(source, job_dir, regexp);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_NE(std::string(error.what()).find(source), std::string::npos)
        << error.what();
  }
  // No empty template is left behind for a source that could not be opened.
  EXPECT_TRUE(FolderNames(job_dir).empty());
}

TEST_F(ImportTemplateTest, MissingTemplateFolderIsNotCreated) {
  WriteBytes(dir / "a.jobs", std::string(kHead) + "x\r\n");
  const std::string missing = dir / "nojob/";
  try {
    ImportTemplate(dir / "a.jobs", missing, regexp);
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    // The error has to name the full path of the template, not just the folder, and the import
    // must not make the folder as a side effect.
    EXPECT_NE(std::string(error.what()).find(missing + "a.jobs.job"),
              std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(Exists(missing));
}

TEST_F(ImportTemplateTest, EncodersOwnEmptyListLeavesOneEmptyLine) {
  // LF breaks, six head lines, an empty line and "// $done".
  std::string entry =
      ImportTemplate(Fixture("peer-empty-list.jobs"), job_dir, regexp);
  EXPECT_EQ(entry, "peer-empty-list.jobs.job");
  // Of the source's eight lines six go as the head and "// $done" is removed. The empty line
  // between them stays, its LF turned into CR LF.
  EXPECT_EQ(ReadBytes(job_dir + entry), "\r\n");
}

// A job list that the encoder saved, imported and then filled for new
// inputs gives the same job again with the new paths; only the frame range
// of the old input and the old head are gone.
TEST_F(ImportTemplateTest, SavedJobRoundTripsWithNewPaths) {
  const std::string entry =
      ImportTemplate(Fixture("saved-one-job.jobs"), job_dir, regexp);
  // Stops here on a wrong name, because the entry serves below both as a file to read and as the
  // template to fill.
  ASSERT_EQ(entry, "saved-one-job.jobs.job");

  // Builds the script part that the template and both filled jobs share, so they can differ only
  // in the two paths. The std::string temporaries outlive the views on them, as they last until
  // the end of the full expression in which Crlf copies the text.
  const auto script = [](std::string_view open, std::string_view save) {
    return Crlf(
        {"",
         std::string("VirtualDub.Open(\"") + std::string(open) + "\",0,0);",
         "VirtualDub.audio.SetSource(1);",
         "VirtualDub.audio.SetMode(0);",
         "VirtualDub.audio.SetInterleave(1,500,1,0,0);",
         "VirtualDub.audio.SetClipMode(1,1);",
         "VirtualDub.audio.SetConversion(0,0,0,0,0);",
         "VirtualDub.audio.SetVolume();",
         "VirtualDub.audio.SetCompression();",
         "VirtualDub.video.SetDepth(24,24);",
         "VirtualDub.video.SetMode(3);",
         "VirtualDub.video.SetFrameRate(0,1);",
         "VirtualDub.video.SetIVTC(0,0,-1,0);",
         "VirtualDub.video.SetCompression(0x64697678,0,10000,0);",
         "VirtualDub.video.filters.Clear();",
         std::string("VirtualDub.SaveAVI(\"") + std::string(save) + "\");",
         "VirtualDub.Close();",
         "",
         "// $endjob",
         "//",
         "//--------------------------------------------------"});
  };
  const std::string expected_template =
      Crlf({"", "// $job \"Job %cnt%\"", "// $input \"%openfile1%\"",
            "// $output \"%savefile1%\"", "// $state 0", "// $start_time 0 0",
            "// $end_time 0 0", "// $script"}) +
      script("%openfile2%", "%savefile2%");
  EXPECT_EQ(ReadBytes(job_dir + entry), expected_template);

  JobListInputs inputs;
  inputs.template_name = entry;
  inputs.input_paths = {"F:\\new\\b.avi", "F:\\new\\c.avi"};
  inputs.output_dir = "G:\\enc";
  inputs.prefix = "ep";
  MakeJobList(dir / "out.jobs", job_dir, inputs, regexp);

  // Two inputs give two copies of the template, numbered from 1, with the prefix and the number
  // forming the output names ep1.avi and ep2.avi. The $input and $output lines carry the paths as
  // they are, the script calls carry them with doubled backslashes. Each copy is followed by a
  // blank line, and the template itself begins with one, which is why two stand before "Job 2" but
  // one before "// $done".
  const std::string expected =
      Crlf({"// $numjobs 2", "", "// $job \"Job 1\"",
            "// $input \"F:\\new\\b.avi\"", "// $output \"G:\\enc\\ep1.avi\"",
            "// $state 0", "// $start_time 0 0", "// $end_time 0 0",
            "// $script"}) +
      script("F:\\\\new\\\\b.avi", "G:\\\\enc\\\\ep1.avi") +
      Crlf({"", "", "// $job \"Job 2\"", "// $input \"F:\\new\\c.avi\"",
            "// $output \"G:\\enc\\ep2.avi\"", "// $state 0",
            "// $start_time 0 0", "// $end_time 0 0", "// $script"}) +
      script("F:\\\\new\\\\c.avi", "G:\\\\enc\\\\ep2.avi") +
      Crlf({"", "// $done"});
  EXPECT_EQ(ReadBytes(dir / "out.jobs"), expected);
}

}  // namespace
}  // namespace zantor
