// Whether the standard error stream is a terminal. What differs between the
// systems is in posix/ and win32/.

#include "platform/os.h"

#ifdef _WIN32
#include "platform/win32/terminal.inc"
#else
#include "platform/posix/terminal.inc"
#endif
