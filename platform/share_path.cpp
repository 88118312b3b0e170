// Network shares reached through a path of this system. What differs
// between the systems is in posix/ and win32/.

#include "platform/os.h"

#ifdef _WIN32
#include "platform/win32/share_path.inc"
#else
#include "platform/posix/share_path.inc"
#endif
