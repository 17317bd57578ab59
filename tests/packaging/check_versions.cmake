cmake_minimum_required(VERSION 3.25)
# Each program of PROGRAMS ("PATH=NAME;...") run with --version writes "NAME VERSION" and a line
# end to standard output, nothing to standard error, and exits 0.
foreach(entry IN LISTS PROGRAMS)
  string(REGEX MATCH "^(.*)=([^=]*)$" matched "${entry}")
  set(program "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  execute_process(COMMAND "${program}" --version RESULT_VARIABLE code OUTPUT_VARIABLE said
                  ERROR_VARIABLE complained TIMEOUT 30)
  if(NOT code STREQUAL "0" OR NOT said STREQUAL "${name} ${VERSION}\n" OR
     NOT complained STREQUAL "")
    message(FATAL_ERROR "${name} --version exited ${code}, wrote \"${said}\" and on standard "
                        "error \"${complained}\"; expected \"${name} ${VERSION}\" and exit 0")
  endif()
endforeach()
