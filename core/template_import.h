#pragma once
// The template importer: turns a job list that the encoder saved into a
// job template.

#include <string>

#include "base/bregexp.h"

namespace zantor {

/// Loads `source`, drops its first six lines, rewrites the job's label,
/// paths and subset lines into placeholders and saves the result as
/// `job_folder` + the source's bare file name + ".job" (replacing any file
/// of that name, atomically). Returns that name, the new catalogue entry.
///
/// Raises EFOpenError for a source that cannot be read, EListError for a
/// source of fewer than six lines, EBRegExpError from the substitution and
/// EFCreateError or EInOutError for a template that cannot be written; the
/// template folder is then untouched.
std::string ImportTemplate(const std::string& source,
                           const std::string& job_folder, TBRegExp& regexp);

}  // namespace zantor
