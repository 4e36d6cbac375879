# Packages of the installed tree (cpack, or the `package` target): a Debian
# package from a native build, a zip from a Windows build.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "string tables for a game's localisation: build, check and try them")
set(BUILDSTRINGS_PACKAGE_CONTACT "Localisation tools <localisation-tools@example.com>"
    CACHE STRING "The maintainer named in the packages")
set(CPACK_PACKAGE_CONTACT ${BUILDSTRINGS_PACKAGE_CONTACT})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  # buildstrings-<version>-win64.zip, one folder inside with the same name.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # exportstrings.exe and importstrings.exe have pugixml and libgettextpo
  # linked in: the zip carries their licences in licenses\, and its README
  # ends with their versions, as scripts/build-windows-deps.sh recorded them.
  if(BUILDSTRINGS_INTERCHANGE)
    set(versions_file ${BUILDSTRINGS_WINDOWS_DEPS}/VERSIONS)
    if(NOT EXISTS ${versions_file})
      message(FATAL_ERROR "${versions_file} is missing: run scripts/build-windows-deps.sh again")
    endif()
    file(STRINGS ${versions_file} versions)
    foreach(line IN LISTS versions)
      if(line MATCHES "^([a-z]+) (.+)$")
        set(built_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    set(libraries_section "
## The libraries in exportstrings.exe and importstrings.exe

Both programs have two libraries linked in, built by
`scripts/build-windows-deps.sh` from the source packages of ${built_source}
(`apt-get source pugixml=${built_pugixml} gettext=${built_gettext}`):

- pugixml ${built_pugixml}, under the MIT licence (`licenses\\pugixml\\LICENSE.md`);
- libgettextpo of gettext ${built_gettext}, under the GNU General Public License,
  version 3 or later (`licenses\\gettext\\COPYING`).
")
    string(REPLACE "\n" "\r\n" libraries_section "${libraries_section}")
    file(APPEND ${PROJECT_BINARY_DIR}/README.txt "${libraries_section}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${versions_file})
    install(DIRECTORY ${BUILDSTRINGS_WINDOWS_DEPS}/licenses/ DESTINATION licenses)
  endif()
else()
  # buildstrings_<version>_<arch>.deb, installing under /usr; its
  # dependencies are the shared libraries that the programs link, as
  # dpkg-shlibdeps finds them.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "buildstrings converts a game's source string files (UTF-16 text) into the
binary string tables that the game loads, and tells the running game to
switch language. The programs beside it check the strings before a build
and stand in for the game. The README and sample strings are in
/usr/share/doc/buildstrings.")
endif()

include(CPack)
