# quorvel_place_functions_first(<target> <list>): links <target> with the linker's own script for its kind of
# link, with the code sections named in <list> put at the start of the program's code.
#
# The kernel maps a program's code in 64 KB windows around every page it runs, so functions run by one session
# but scattered over the whole code make most of it resident. Every function has a section of its own
# (-ffunction-sections), so the linker can place the listed ones side by side inside the one code section,
# where debuggers and valgrind still find them. Without the linker's script to start from, the program links as
# before.

function(quorvel_place_functions_first target list)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/FunctionOrder)
  file(WRITE ${folder}/empty.cpp "int main() { return 0; }\n")
  get_target_property(options ${target} LINK_OPTIONS)
  string(REPLACE "LINKER:" "-Wl," options "${options}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${options} -Wl,--verbose ${folder}/empty.cpp -o ${folder}/empty
                  OUTPUT_VARIABLE output ERROR_QUIET RESULT_VARIABLE result)
  set(rule "==================================================\n")
  string(FIND "${output}" "${rule}" first)
  string(FIND "${output}" "${rule}" last REVERSE)
  set(code "  .text           :\n  {\n")
  if(NOT result EQUAL 0 OR first EQUAL -1 OR last LESS_EQUAL first)
    message(STATUS "${target}: the linker shows no script of its own; functions keep the linker's order")
    return()
  endif()
  string(LENGTH "${rule}" skip)
  math(EXPR start "${first} + ${skip}")
  math(EXPR length "${last} - ${start}")
  string(SUBSTRING "${output}" ${start} ${length} script)
  string(FIND "${script}" "${code}" at)
  if(at EQUAL -1)
    message(STATUS "${target}: the linker's script has no code section to order; functions keep their order")
    return()
  endif()
  string(REPLACE "${code}" "${code}    INCLUDE \"${list}\"\n" script "${script}")
  file(WRITE ${folder}/${target}.ld "${script}")
  target_link_options(${target} PRIVATE "LINKER:-T,${folder}/${target}.ld")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list} ${folder}/${target}.ld)
endfunction()
