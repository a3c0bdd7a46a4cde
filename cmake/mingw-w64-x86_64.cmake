# Cross-builds the Qt-free core and the command-line tool for 64-bit Windows with Debian's
# MinGW-w64 (the posix-threads compilers: the default win32 ones lack std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Executables that need only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The window too, against a Qt cross-built for MinGW-w64 unpacked at GLITCHMILL_WINDOWS_QT (see
# scripts/test-windows.sh); Qt's host tools (moc, rcc, uic) are the build machine's own.
if(GLITCHMILL_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${GLITCHMILL_WINDOWS_QT})
  list(APPEND CMAKE_PREFIX_PATH ${GLITCHMILL_WINDOWS_QT})
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
