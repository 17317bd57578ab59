# Cross build for 64-bit Windows with mingw-w64: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TELVAR_MINGW_PREFIX x86_64-w64-mingw32)

# The posix thread model, which std::thread and std::mutex need.
find_program(CMAKE_C_COMPILER NAMES ${TELVAR_MINGW_PREFIX}-gcc-posix ${TELVAR_MINGW_PREFIX}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${TELVAR_MINGW_PREFIX}-g++-posix ${TELVAR_MINGW_PREFIX}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${TELVAR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TELVAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained exe: no libstdc++, libgcc or winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
