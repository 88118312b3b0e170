/*
 * Names and fills the list for a run of neighbouring jobs, given as places in the record. Passing
 * the JobNumberWidth of the whole record to PartFileName gives all its parts equally wide numbers.
 */
#include "core/job_parts.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/packed_strings.h"
#include "base/text.h"

namespace zantor {
namespace {

// The digits of `number` without its sign.
size_t Digits(int64_t number) {
  // Starts at 1 so that 0 has one digit; 120 goes to 12, then to 1, and gives 3.
  size_t digits = 1;
  for (uint64_t rest = static_cast<uint64_t>(number < 0 ? -number : number);
       rest >= 10; rest /= 10) {
    ++digits;
  }
  return digits;
}

// `number` padded with zeros to `width` digits, a minus sign in front.
std::string Padded(int64_t number, size_t width) {
  // The sign is set aside so that the zeros go behind it: -7 at width 4 gives -0007.
  std::string digits = IntToStr(number < 0 ? -number : number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return number < 0 ? "-" + digits : digits;
}

}  // namespace

size_t JobNumberWidth(const RunRecord& record) {
  size_t width = 1;
  for (const RunJob& job : record.jobs) {
    width = std::max(width, Digits(job.number));
  }
  return width;
}

std::string PartFileName(const RunRecord& record, size_t first, size_t end,
                         size_t width) {
  // The range must not be empty, as the job at first is read unconditionally.
  std::string name = "job-" + Padded(record.jobs[first].number, width);
  if (end - first > 1) {
    name += "-" + Padded(record.jobs[end - 1].number, width);
  }
  return name + ".jobs";
}

JobListInputs PartInputs(const JobListInputs& inputs, const RunRecord& record,
                         size_t first, size_t end) {
  // start_number keeps its default, since the job_numbers filled below take its place.
  JobListInputs part;
  part.template_name = inputs.template_name;
  part.sequence = inputs.sequence;
  part.output_dir = inputs.output_dir;
  part.prefix = inputs.prefix;
  std::vector<std::string_view> paths;
  for (size_t place = first; place < end; ++place) {
    paths.push_back(inputs.input_paths[place]);
    part.job_numbers.push_back(record.jobs[place].number);
  }
  part.input_paths = PackedStrings(paths.begin(), paths.end());
  return part;
}

}  // namespace zantor
