// The running program's own file, and full paths from the working folder. What
// differs between the systems is in posix/ and win32/.

#include "platform/os.h"

#ifdef _WIN32
#include "platform/win32/executable_path.inc"
#else
#include "platform/posix/executable_path.inc"
#endif
