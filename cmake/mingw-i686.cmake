# Cross-build for 32-bit Windows with Debian's mingw-w64 toolchain. The -posix compilers are used
# because the Windows test programs need GoogleTest, which needs the posix thread model; the module
# itself links no runtime at all, so the thread model does not reach it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SFX_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SFX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SFX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SFX_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SFX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh")
