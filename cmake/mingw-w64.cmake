# Cross build of the Windows console program with Debian's MinGW-w64 (64-bit).
# Usage: cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GARNOCK_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix-threads variant carries the whole C++ threading library; prefer it where installed.
find_program(GARNOCK_MINGW_CXX NAMES ${GARNOCK_MINGW_TRIPLET}-g++-posix ${GARNOCK_MINGW_TRIPLET}-g++ REQUIRED)
find_program(GARNOCK_MINGW_CC NAMES ${GARNOCK_MINGW_TRIPLET}-gcc-posix ${GARNOCK_MINGW_TRIPLET}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${GARNOCK_MINGW_CXX})
# GoogleTest, built from source for the Windows suite, also enables C.
set(CMAKE_C_COMPILER ${GARNOCK_MINGW_CC})
find_program(CMAKE_RC_COMPILER NAMES ${GARNOCK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GARNOCK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Boost's Unordered library is headers only and platform-neutral, so the host's copy serves
# (CMakeLists.txt exposes it alone; GARNOCK_HOST_BOOST_INCLUDE names another place).
