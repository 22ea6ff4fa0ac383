# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, the compiler with POSIX threads
# (the one whose C++ library has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZIVOR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZIVOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZIVOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZIVOR_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW tree only; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZIVOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
