#include <iostream>
#include <iterator>

#include "cli/commands.h"
#include "core/locations.h"
#include "base/file_io.h"
#include "platform/os.h"
#include "base/string_list.h"
#include "base/text.h"

namespace zantor::cli {

void AddJobOptions(CLI::App& command, JobOptions& options) {
  command
      .add_option("-t,--template", options.template_name,
                  "template entry, a name relative to the job folder")
      ->required();
  command
      .add_option("-d,--outdir", options.output_dir,
                  "output folder, as the job list shall name it")
      ->required();
  command.add_option("-p,--prefix", options.prefix,
                     "start of every output name");
  command
      .add_option("-s,--start", options.start_number, "number of the first job")
      ->capture_default_str();
  command
      .add_option(
          "--names", options.names,
          "numbered: prefix, job number and .avi; input: prefix and the "
          "input's file name")
      ->check(CLI::IsMember({"numbered", "input"}))
      ->capture_default_str();
  command.add_option(
      "--jobdir", options.job_dir,
      "template folder (default: the job folder beside the program)");
  command.add_option(
      "--inputs-from", options.inputs_from,
      "read further input paths from FILE, one a line (- for standard input)");
  command.add_option("inputs", options.inputs, "input files, in job order");
}

int PrepareJobInputs(const JobOptions& options, Io& io, JobListInputs& inputs) {
  inputs.template_name = options.template_name;
  inputs.output_dir = options.output_dir;
  inputs.prefix = options.prefix;
  inputs.start_number = options.start_number;
  inputs.sequence = options.names == "numbered";
  inputs.input_paths = options.inputs;
  if (!options.inputs_from.empty()) {
    std::string bytes;
    if (options.inputs_from == "-") {
      bytes.assign(std::istreambuf_iterator<char>(io.in),
                   std::istreambuf_iterator<char>());
    } else {
      try {
        bytes = ReadFileBytes(options.inputs_from);
      } catch (const std::exception& error) {
        io.err << error.what() << "\n";
        return kExitFailed;
      }
    }
    TStringList lines;
    lines.SetText(bytes);
    for (const std::string& line : lines.Lines()) {
      if (!line.empty()) inputs.input_paths.push_back(line);
    }
  }
  const char* failed_check = nullptr;
  if (inputs.template_name.empty()) {
    failed_check = "select template";
  } else if (inputs.output_dir.empty()) {
    failed_check = "output dir is blank";
  } else if (inputs.input_paths.empty()) {
    failed_check = "no files";
  }
  if (failed_check) {
    io.err << failed_check << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

std::string JobDirFor(const std::string& option) {
  if (option.empty()) return LocationsFor(ExecutablePath()).job_dir;
  if (option.back() == '/' || option.back() == kPathDelim) return option;
  return option + kPathDelim;
}

}  // namespace zantor::cli
