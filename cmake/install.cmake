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
# program's --help and --version, with the sections of man/<program>.h2m
# (EXIT STATUS, ENVIRONMENT, FILES, EXAMPLES) and a SEE ALSO that names the
# rest of the family. Only where the build can run its programs (not on
# Windows, not cross-compiled).
set(PROGRAM_FAMILY buildstrings checkstrings watchstrings exportstrings importstrings gamewindow)
set(MAN_PAGES OFF)
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_program(HELP2MAN_PROGRAM help2man)
  find_program(GZIP_PROGRAM gzip)
  if(HELP2MAN_PROGRAM AND GZIP_PROGRAM)
    set(MAN_PAGES ON)
  else()
    message(WARNING "help2man or gzip not found (Debian: help2man gzip): "
                    "the programs are installed without their man pages")
  endif()
endif()

# Installs the program TARGET into bin/ and its man page into man1/;
# SUMMARY is the page's one-line description.
function(install_program target summary)
  install(TARGETS ${target} RUNTIME DESTINATION ${PROGRAM_DESTINATION})
  # The compilers' version notes (.comment) are no part of a program.
  if(NOT WIN32 AND CMAKE_OBJCOPY)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_DESTINATION}/${target}\"
                    RESULT_VARIABLE failed)
                  if(failed)
                    message(FATAL_ERROR \"objcopy could not remove .comment from ${target}\")
                  endif()")
  endif()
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
    # SEE ALSO: the family but the program itself, and the README.
    set(see_also "[SEE ALSO]\n")
    foreach(other ${PROGRAM_FAMILY})
      if(NOT other STREQUAL target)
        string(APPEND see_also ".BR ${other} (1),\n")
      endif()
    endforeach()
    string(APPEND see_also "and the README in the package's documentation folder\n"
                           "(\\fBshare/doc/${PROJECT_NAME}\\fP).\n")
    set(see_also_file ${PROJECT_BINARY_DIR}/man/${target}-see-also.h2m)
    file(WRITE ${see_also_file}.new "${see_also}")
    configure_file(${see_also_file}.new ${see_also_file} COPYONLY)
    set(sections ${PROJECT_SOURCE_DIR}/man/${target}.h2m)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${HELP2MAN_PROGRAM} --no-info --no-discard-stderr --section=1
              --name=${summary} --include=${sections} --include=${see_also_file}
              --output=${page} $<TARGET_FILE:${target}>
      COMMAND ${GZIP_PROGRAM} -9 -n -f ${page}
      DEPENDS ${target} ${sections} ${see_also_file}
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
  # Debian's documentation files: the changelog (compressed, as policy has
  # it) and the copyright file, which says that the project states no licence.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION ${DOC_DESTINATION})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${DOC_DESTINATION}/examples
        FILES_MATCHING PATTERN "strings.*")
