# Compiles through ccache where it is installed, for every toolchain (g++, clang, MinGW-w64).
#
# The cache is keyed so that another clone of the same commit, in another folder, finds what this
# one compiled: paths under the source folder are made relative (base_dir), and the debug build's
# -g does not put the working folder into the key (hash_dir off; a debugger then finds sources
# through the relative paths, from the build folder). Precompiled headers need the sloppiness
# below, or ccache compiles every unit that uses one anew.
#
# Set GLITCHMILL_COMPILER_CACHE=OFF to compile without it.
option(GLITCHMILL_COMPILER_CACHE "Compile through ccache when it is installed" ON)

if(GLITCHMILL_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(GLITCHMILL_CCACHE ccache)
  if(GLITCHMILL_CCACHE)
    # ccache reads its settings from the environment; cmake -E env sets them for the one compile
    # alone, so any build of this tree (an IDE's, a script's) shares the same cache keys.
    set(launcher
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${GLITCHMILL_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
