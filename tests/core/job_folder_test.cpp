#include "core/job_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace zantor {
namespace {

TEST(SchedulerCommandTest, StartsTheEncoderAsARunDoes) {
  struct Case {
    const char* vdmdir;
    const char* job_file;
    EncoderHost host;
    const char* program;
    const char* line;
  };
  const Case cases[] = {
      // Windows: the command line a Run starts, as it stands.
      {"C:\\Program Files\\VirtualDubMod", "S:\\b\\job-1.jobs",
       EncoderHost::kWindows, "VirtualDubMod.exe",
       "\"C:\\Program Files\\VirtualDubMod\\VirtualDubMod.exe\" /x "
       "/sS:\\b\\job-1.jobs"},
      {"C:\\vd", "S:\\my batch\\job-1.jobs", EncoderHost::kWindows,
       "VirtualDub64.exe",
       "C:\\vd\\VirtualDub64.exe /x /s\"S:\\my batch\\job-1.jobs\""},
      // Wine: a shell line; a POSIX encoder folder the POSIX way.
      {"/opt/vdm", "/srv/b/job-01.jobs", EncoderHost::kWine,
       "VirtualDubMod.exe",
       "wine /opt/vdm/VirtualDubMod.exe /x '/sZ:\\srv\\b\\job-01.jobs'"},
      // A drive of the prefix stays for wine to map.
      {"C:\\Program Files\\VirtualDub", "/srv/b/job-1.jobs", EncoderHost::kWine,
       "VirtualDub64.exe",
       "wine 'C:\\Program Files\\VirtualDub\\VirtualDub64.exe' /x "
       "'/sZ:\\srv\\b\\job-1.jobs'"},
      // A quote in a POSIX path: closed, escaped, opened again.
      {"/opt/it's", "/srv/a \"b\"/job-1.jobs", EncoderHost::kWine,
       "VirtualDubMod.exe",
       "wine '/opt/it'\\''s/VirtualDubMod.exe' /x "
       "'/sZ:\\srv\\a \"b\"\\job-1.jobs'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SchedulerCommand(c.vdmdir, c.job_file, c.host, c.program), c.line)
        << c.vdmdir << " " << c.job_file;
  }
}

TEST(IsJobFolderFileTest, TakesTheListsAndTheCommandsOnly) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"commands", true},     {"job-1.jobs", true}, {"job-0007.jobs", true},
      {"job--3.jobs", true},  {"job-.jobs", false}, {"job-1.jobs.tmp", false},
      {"job-a.jobs", false},  {"Commands", false},  {"jobs.log", false},
      {"job-1-2.jobs", true}, {"temp.jobs", false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsJobFolderFile(c.name), c.taken) << c.name;
  }
}

}  // namespace
}  // namespace zantor
