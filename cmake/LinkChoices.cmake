# Libraries a program may take from their static archives instead of their shared objects.
#
# A program calls quorvel_link_statically (which sets the target property QUORVEL_STATIC_LINKING) when its
# start-up time or what it keeps resident counts more than its size. The companion tool is started anew by an
# AI app for every session and must answer "initialize" at once; loading ICU's shared libraries and looking up
# their symbols took most of its start. Linked from the archives, only the parts it calls are in the program
# and nothing of them is resolved at start. Areas link these targets instead of ICU::uc, ICU::i18n and
# SQLite::SQLite3; every other program still links the shared objects.

set(_quorvel_static "$<BOOL:$<TARGET_PROPERTY:QUORVEL_STATIC_LINKING>>")

# quorvel_link_statically(<target>): ICU, SQLite and the C++ runtime from their archives (no symbols to resolve
# at start, only the parts it calls, with the sections it never uses dropped), and the relocations that remain
# packed.
function(quorvel_link_statically target)
  set_target_properties(${target} PROPERTIES QUORVEL_STATIC_LINKING ON)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections
    LINKER:-z,pack-relative-relocs)
endfunction()

# quorvel_link_choice(<target> SHARED <targets>... ARCHIVES <names>...): the archives in link order.
function(quorvel_link_choice name)
  cmake_parse_arguments(ARG "" "" "SHARED;ARCHIVES" ${ARGN})
  set(archives)
  foreach(archive ${ARG_ARCHIVES})
    find_library(QUORVEL_ARCHIVE_${archive} NAMES lib${archive}.a)
    if(NOT QUORVEL_ARCHIVE_${archive})
      # Without every archive, every program links the shared objects.
      set(archives)
      break()
    endif()
    list(APPEND archives ${QUORVEL_ARCHIVE_${archive}})
  endforeach()
  add_library(${name} INTERFACE)
  if(NOT archives)
    target_link_libraries(${name} INTERFACE ${ARG_SHARED})
    return()
  endif()
  foreach(shared ${ARG_SHARED})
    target_link_libraries(${name} INTERFACE "$<$<NOT:${_quorvel_static}>:${shared}>")
    # The headers are the same either way.
    target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${shared},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  foreach(archive ${archives})
    target_link_libraries(${name} INTERFACE "$<${_quorvel_static}:${archive}>")
  endforeach()
  target_link_libraries(${name} INTERFACE "$<${_quorvel_static}:${CMAKE_DL_LIBS}>" "$<${_quorvel_static}:m>"
    Threads::Threads)
endfunction()

quorvel_link_choice(QuorvelICU SHARED ICU::i18n ICU::uc ARCHIVES icui18n icuuc icudata)
# Character properties only: programs that need no formatting (the helper) do not load the i18n library.
quorvel_link_choice(QuorvelICUCommon SHARED ICU::uc ARCHIVES icuuc icudata)
quorvel_link_choice(QuorvelSQLite SHARED SQLite::SQLite3 ARCHIVES sqlite3)

# Test programs link with lld when it is installed. Every build links every test program anew, cached compiles
# or not, and lld links one in about a third of the system linker's time. The programs we ship keep the system
# linker.
find_program(QUORVEL_LLD ld.lld)
if(QUORVEL_LLD)
  set(QUORVEL_TEST_LINK_OPTIONS -fuse-ld=lld)
endif()
