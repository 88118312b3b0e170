#include "base/large_block.h"

#ifdef _WIN32
#include "base/win32/large_block.inc"
#else
#include "base/posix/large_block.inc"
#endif
