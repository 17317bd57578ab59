# The project file type as a file manager sees it: the shared-mime-info package compiled into a
# database of its own, which must map *.ast to the type the .desktop entry lists.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/mime/packages")
file(COPY "${MIME_XML}" DESTINATION "${WORK}/mime/packages")
# It warns that the folder is not where desktops look; only a failure counts.
execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${WORK}/mime" RESULT_VARIABLE failed
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "update-mime-database refused ${MIME_XML}:\n${said}")
endif()
file(READ "${WORK}/mime/globs2" globs)
if(NOT globs MATCHES "application/x-telvar-project:\\*\\.ast")
  message(FATAL_ERROR "*.ast is not application/x-telvar-project:\n${globs}")
endif()
file(READ "${DESKTOP}" desktop)
if(NOT desktop MATCHES "\nMimeType=([^\n]*;)?application/x-telvar-project;")
  message(FATAL_ERROR "the .desktop entry does not list application/x-telvar-project")
endif()
file(REMOVE_RECURSE "${WORK}")
