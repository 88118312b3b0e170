#pragma once
// The job lists that hold part of a batch: one job, or a run of jobs, each
// keeping its number. A Run with several encoders writes them for its
// encoders; make-jobs --each writes one a job for a scheduler. Both name
// and fill them here, so a scheduler's list is the one a Run would start.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/job_list.h"
#include "core/run_result.h"

namespace zantor {

/// The digits of the widest job number of `record` (at least 1), the width
/// that the names of its parts pad every number to.
size_t JobNumberWidth(const RunRecord& record);

/// The file name of the part that holds the jobs of `record` from place
/// `first` to before `end`: "job-0007.jobs" for one job, "job-0007-0009.jobs"
/// for several, the numbers padded with zeros to `width` digits (a minus
/// sign in front of a negative one).
std::string PartFileName(const RunRecord& record, size_t first, size_t end,
                         size_t width);

/// The inputs of the part of `inputs` (recorded as `record`) from place
/// `first` to before `end`: the same template and naming, those input
/// paths and their job numbers (job_numbers).
JobListInputs PartInputs(const JobListInputs& inputs, const RunRecord& record,
                         size_t first, size_t end);

}  // namespace zantor
