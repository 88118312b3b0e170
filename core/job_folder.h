#pragma once
// A batch laid out for a scheduler (GNU parallel, a Slurm job array,
// HTCondor): a folder with one job list a job, each the one-job list that
// a Run with several encoders writes (core/job_parts.h), and the file
// kCommandsFileName with one command line a job, in job order, that starts
// the encoder on that job's list. The folder is meant to be seen by every
// machine under the same path.
//
// What it does not: run anything, or read the outcome (job_list_reader.h).

#include <string>
#include <string_view>

#include "base/bregexp.h"
#include "core/encoder_command.h"
#include "core/encoder_text.h"
#include "core/job_list.h"

namespace zantor {

inline constexpr std::string_view kCommandsFileName = "commands";

/// The line of the commands file that starts the encoder `program` in
/// `vdmdir` on the one-job list `job_file` (an absolute path of this
/// system) on `host`. For kWindows the command line a Run starts
/// (PartCommandLine), for cmd.exe or a scheduler that takes Windows command
/// lines. For kWine a line for a POSIX shell: "wine", then the arguments
/// that the Run's launcher hands wine for that command line (the program
/// path written the POSIX way where it is one, the switches and the list
/// as Wine's drive Z: names it), each one that a shell would change put in
/// single quotes.
std::string SchedulerCommand(std::string_view vdmdir, std::string_view job_file,
                             EncoderHost host, std::string_view program);

/// Whether `name` is one of the files WriteJobFolder writes: "commands" or
/// "job-<number>.jobs".
bool IsJobFolderFile(std::string_view name);

/// Writes the folder `folder` (an absolute path ending with the separator;
/// made with its parents where it is missing) for `inputs`: the job list of
/// each job, MakeJobList of that job alone with its number (the template
/// from `job_dir`, the values in the form `text` gives), named by
/// PartFileName, and kCommandsFileName with SchedulerCommand for each, a
/// line each, ended by CR LF for kWindows and by LF for kWine. The files
/// of an earlier run in the folder are removed first. Raises
/// EFolderError naming the folder and the entry when it holds anything
/// other than such files, before anything is written or removed; what
/// MakeJobList raises; EFCreateError or EInOutError naming a file that
/// cannot be written (every file is replaced atomically).
void WriteJobFolder(const std::string& folder, const std::string& job_dir,
                    const JobListInputs& inputs, const EncoderText& text,
                    TBRegExp& regexp, std::string_view vdmdir,
                    std::string_view program, EncoderHost host);

}  // namespace zantor
