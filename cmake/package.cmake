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
