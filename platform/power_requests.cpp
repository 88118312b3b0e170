// Power requests. What differs between the systems is in posix/ and win32/;
// a POSIX build without Qt's D-Bus module knows no power management.

#include "platform/power_requests.h"

#if defined(_WIN32)
#include "platform/win32/power_requests.inc"
#elif defined(ZANTOR_HAVE_QT_DBUS)
#include "platform/posix/power_requests.inc"
#else
#include "platform/posix/power_requests_none.inc"
#endif
