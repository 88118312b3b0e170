#include "base/file_status.h"

#ifdef _WIN32
#include "base/win32/file_status.inc"
#else
#include "base/posix/file_status.inc"
#endif
