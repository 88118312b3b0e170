#pragma once
// The template importer: turns a job list that the encoder saved into a
// job template.

#include <string>
#include <string_view>

#include "base/bregexp.h"
#include "base/errors.h"

namespace zantor {

/// The source of an import is too short to be a job list the encoder
/// saved.
class ENoSavedJobListError : public Exception {
 public:
  explicit ENoSavedJobListError(std::string_view source);
};

/// Loads `source`, drops its first six lines, rewrites the job's label,
/// paths and subset lines into placeholders and saves the result as
/// `job_folder` + the source's bare file name + ".job" (replacing any file
/// of that name, atomically). Returns that name, the new catalogue entry.
///
/// Raises EFOpenError for a source that cannot be read, EUtf16TextError for
/// one saved as UTF-16, ENoSavedJobListError naming the source for one of
/// fewer than six lines, EBRegExpError from the substitution and
/// EFCreateError or EInOutError for a template that cannot be written; the
/// template folder is then untouched.
std::string ImportTemplate(const std::string& source,
                           const std::string& job_folder, TBRegExp& regexp);

}  // namespace zantor
