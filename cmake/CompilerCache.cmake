# Every compile goes through ccache when it is installed. The cache lives in the user's cache folder (ccache's
# default), and paths under the checkout are hashed relative to it, so a second clone or worktree on the same
# machine reuses what the first one compiled. Each build tree logs its own hits, which `make test` reports.
find_program(QUORVEL_CCACHE ccache)
if(QUORVEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_quorvel_launcher ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_STATSLOG=${CMAKE_BINARY_DIR}/ccache-stats.log
    ${QUORVEL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_quorvel_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_quorvel_launcher})
endif()
