cmake_minimum_required(VERSION 3.25)
# A manual page renders with every groff warning on and none given. With CLI, the converter's
# page must also say what the program does: every command and option of its usage and no long
# option the usage lacks, and, under EXIT STATUS, exactly the exit codes the program gives for
# success, a file it cannot read and a usage error.
execute_process(COMMAND "${GROFF}" -man -Tutf8 -ww -z "${PAGE}" RESULT_VARIABLE code
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT code STREQUAL "0" OR NOT said STREQUAL "")
  message(FATAL_ERROR "groff -man -ww on ${PAGE} exited ${code}:\n${said}")
endif()
if(NOT CLI)
  return()
endif()

file(READ "${PAGE}" page)
string(REPLACE "\\-" "-" page_text "${page}")  # roff writes a minus as \-
execute_process(COMMAND "${CLI}" --help RESULT_VARIABLE code OUTPUT_VARIABLE usage)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "${CLI} --help exited ${code}")
endif()
set(problems)

# Long options: "--name" in either text, "--" alone where it ends the options.
string(REGEX MATCHALL "--[a-z][a-z-]*" usage_options "${usage}")
string(REGEX MATCHALL "--[a-z][a-z-]*" page_options "${page_text}")
list(REMOVE_DUPLICATES usage_options)
list(REMOVE_DUPLICATES page_options)
foreach(option IN LISTS usage_options)
  # Said in passing is not enough: each option has an entry of its own, a tagged paragraph
  # whose tag names it (".TP" then ".B \-\-trim", ".BI \-\-title ...", ".BR \-\-help ...").
  string(REPLACE "--" "\\\\-\\\\-" escaped "${option}")
  if(NOT page MATCHES "\n\\.TP\n\\.[BIR]+ ${escaped}([^a-z-]|$)")
    list(APPEND problems "the usage's option ${option} has no entry under OPTIONS")
  endif()
endforeach()
foreach(option IN LISTS page_options)
  if(NOT option IN_LIST usage_options)
    list(APPEND problems "${option} is not in the usage")
  endif()
endforeach()
if(usage MATCHES "\n  -- " AND NOT page MATCHES "\n\\.B \\\\-\\\\-\n")
  list(APPEND problems "-- (the end of the options) has no entry")
endif()

# Commands: each "telvar-cli COMMAND" of the usage has an entry under COMMANDS.
string(REGEX MATCHALL "telvar-cli [a-z]+" usage_commands "${usage}")
list(REMOVE_DUPLICATES usage_commands)
foreach(command IN LISTS usage_commands)
  string(REPLACE "telvar-cli " "" command "${command}")
  if(NOT page MATCHES "\n\\.TP\n\\.B ${command}\n")
    list(APPEND problems "the command ${command} has no entry")
  endif()
endforeach()

# Exit codes: what the program gives, against the entries under EXIT STATUS.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(given)
foreach(arguments IN ITEMS "--version" "export;missing.ast;out.ans" "export")
  execute_process(COMMAND "${CLI}" ${arguments} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code
                  OUTPUT_QUIET ERROR_QUIET)
  list(APPEND given ${code})
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(NOT given STREQUAL "0;1;2")
  list(APPEND problems "the program exited ${given} for success, a missing file and a usage error")
endif()
string(REGEX MATCH "\n\\.SH EXIT STATUS\n(.*)" status_section "${page}")
string(REGEX REPLACE "\n\\.SH .*" "" status_section "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\.TP\n\\.B [0-9]+\n" listed "${status_section}")
string(REGEX REPLACE "\\.TP\n\\.B ([0-9]+)\n" "\\1" listed "${listed}")
if(NOT listed STREQUAL "0;1;2")
  list(APPEND problems "EXIT STATUS lists \"${listed}\", not 0, 1 and 2")
endif()

if(problems)
  list(JOIN problems "\n  " said)
  message(FATAL_ERROR "${PAGE} and the usage of ${CLI} differ:\n  ${said}")
endif()
