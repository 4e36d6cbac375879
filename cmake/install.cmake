# Install rules of the project's programs, with a man page for each, and the
# README and the examples beside them. One call per program:
#   install_program(TARGET "what it does, in a few words")
include(GNUInstallDirs)

# Windows users get one folder: the programs, README.txt and examples\ side by
# side (the zip's layout). Elsewhere the usual tree: bin/, share/doc/<project>/
# and share/man/man1/.
if(WIN32)
  set(PROGRAM_DESTINATION .)
  set(DOC_DESTINATION .)
else()
  set(PROGRAM_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(DOC_DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Man pages: a hand-written page man/<program>.1.in (with @PROJECT_VERSION@
# filled in) where there is one, else one that help2man makes from the built
# program's --help and --version. Only where the build can run its programs
# (not on Windows, not cross-compiled).
set(MAN_PAGES OFF)
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_program(HELP2MAN_PROGRAM help2man)
  find_program(GZIP_PROGRAM gzip)
  if(HELP2MAN_PROGRAM AND GZIP_PROGRAM)
    set(MAN_PAGES ON)
    # The sections that help2man adds to every generated page.
    configure_file(${PROJECT_SOURCE_DIR}/man/see-also.h2m.in
                   ${PROJECT_BINARY_DIR}/man/see-also.h2m @ONLY)
  else()
    message(WARNING "help2man or gzip not found (Debian: help2man gzip): "
                    "the programs are installed without their man pages")
  endif()
endif()

# Installs the program TARGET into bin/ and its man page into man1/;
# SUMMARY is the page's one-line description.
function(install_program target summary)
  install(TARGETS ${target} RUNTIME DESTINATION ${PROGRAM_DESTINATION})
  if(NOT MAN_PAGES)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
  set(written ${PROJECT_SOURCE_DIR}/man/${target}.1.in)
  if(EXISTS ${written})
    configure_file(${written} ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${page}
      DEPENDS ${page}
      COMMENT "Compressing the man page of ${target}"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${HELP2MAN_PROGRAM} --no-info --no-discard-stderr --section=1
              --name=${summary} --include=${PROJECT_BINARY_DIR}/man/see-also.h2m
              --output=${page} $<TARGET_FILE:${target}>
      COMMAND ${GZIP_PROGRAM} -9 -n -f ${page}
      DEPENDS ${target} ${PROJECT_BINARY_DIR}/man/see-also.h2m
      COMMENT "Making the man page of ${target} from its --help"
      VERBATIM)
  endif()
  add_custom_target(${target}_man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The README (as README.txt with CR LF line ends on Windows, for Notepad) and
# the sample source files; tables made from them in examples/ are left out.
if(WIN32)
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION ${DOC_DESTINATION})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${DOC_DESTINATION})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${DOC_DESTINATION}/examples
        FILES_MATCHING PATTERN "strings.*")
