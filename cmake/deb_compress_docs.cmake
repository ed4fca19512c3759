# Run by cpack after the files are staged: compresses the manual page and the
# change log with gzip -9n, as Debian policy asks for packaged documentation.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/(man/man1/tandrix\\.1|doc/tandrix/changelog)$")
if(NOT staged)
  message(FATAL_ERROR "no manual page or change log in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(doc ${staged})
  execute_process(COMMAND gzip -9nf "${doc}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${doc}")
  endif()
endforeach()
