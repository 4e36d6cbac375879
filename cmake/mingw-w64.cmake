# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32 CACHE STRING "Target triplet of the MinGW-w64 tools")
# Debian's compilers come in two threads models; the posix one has std::thread
# and std::mutex, which the win32 one of GCC 12 lacks, so only it can build the
# programs. Linked statically, its threads library needs no DLL beside them.
find_program(MINGW_POSIX_CXX ${MINGW_TRIPLET}-g++-posix)
find_program(MINGW_POSIX_CC ${MINGW_TRIPLET}-gcc-posix)
if(NOT MINGW_POSIX_CXX OR NOT MINGW_POSIX_CC)
  message(FATAL_ERROR "${MINGW_TRIPLET}-g++-posix not found: the Windows build needs the posix "
                      "threads model of MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix, which "
                      "scripts/setup-debian.sh --all installs)")
endif()
set(CMAKE_C_COMPILER ${MINGW_POSIX_CC})
set(CMAKE_CXX_COMPILER ${MINGW_POSIX_CXX})
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# The libraries that scripts/build-windows-deps.sh builds for the translators'
# programs (pugixml, libgettextpo and its iconv), in a tree of their own.
if(NOT BUILDSTRINGS_WINDOWS_DEPS)
  get_filename_component(BUILDSTRINGS_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-deps/mingw-w64"
                         ABSOLUTE)
endif()
set(BUILDSTRINGS_WINDOWS_DEPS "${BUILDSTRINGS_WINDOWS_DEPS}" CACHE PATH
    "Folder of the Windows libraries that scripts/build-windows-deps.sh builds")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BUILDSTRINGS_WINDOWS_DEPS)

# Headers and libraries come from the target's trees only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${BUILDSTRINGS_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
