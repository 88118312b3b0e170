# Cross-compiles for 64-bit Windows with mingw-w64. The programs it builds
# run under Wine, which CMake uses as the emulator for the tests (test
# discovery and ctest).
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<prefix of PCRE2, GoogleTest and CLI11 for Windows>
#
# Libraries are looked for only under the compiler's own sysroot and under
# CMAKE_PREFIX_PATH, never among the build machine's libraries; pkg-config
# reads only the .pc files of CMAKE_PREFIX_PATH.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: with GCC 12 the win32 model has no std::mutex,
# which GoogleTest's Windows port needs. -static (top-level CMakeLists)
# links winpthread into every program, so no DLL has to lie beside it.
set(ZANTOR_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ZANTOR_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZANTOR_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZANTOR_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZANTOR_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_zantor_pc_dirs "")
foreach(_zantor_prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND _zantor_pc_dirs ${_zantor_prefix}/lib/pkgconfig)
endforeach()
if(_zantor_pc_dirs)
  string(REPLACE ";" ":" _zantor_pc_dirs "${_zantor_pc_dirs}")
  set(ENV{PKG_CONFIG_LIBDIR} "${_zantor_pc_dirs}")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Wine runs what the build makes: gtest_discover_tests lists the cases with
# it and ctest runs them with it. WINEPREFIX and the display come from the
# environment of the build and of ctest.
find_program(ZANTOR_WINE NAMES wine wine64)
if(ZANTOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZANTOR_WINE})
endif()
