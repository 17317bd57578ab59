# The manual pages, the documents and the Debian package. Included at the end of the root
# CMakeLists.txt, once every program is defined. The package: scripts/package-deb.sh builds it
# from a Release build with `cpack -G DEB`.
if(WIN32)
  return()  # the Windows installer is packaging/windows/'s
endif()

set(TELVAR_PACKAGE_MAINTAINER "The telvar authors <telvar@example.org>"
    CACHE STRING "The Debian package's maintainer, \"NAME <ADDRESS>\"")
option(TELVAR_DEBIAN_PACKAGE
       "Install the documents as the Debian package has them: its copyright file and changelog"
       OFF)

find_program(TELVAR_GZIP gzip REQUIRED)
set(telvar_packaging_dir ${CMAKE_BINARY_DIR}/packaging)
set(telvar_packaging_outputs)

# gzip -9n: the best compression, and no name or time stamp, so that the same input gives the
# same bytes (what Debian asks of manual pages and changelogs).
function(telvar_gzip source)
  add_custom_command(OUTPUT ${source}.gz
                     COMMAND ${TELVAR_GZIP} -9nf -k ${source}
                     DEPENDS ${source}
                     COMMENT "Compressing ${source}" VERBATIM)
  set(telvar_packaging_outputs ${telvar_packaging_outputs} ${source}.gz PARENT_SCOPE)
endfunction()

# The manual pages of the programs this build makes. telvar-mac.1 leads to telvar.1.
set(telvar_man_pages)
if(TARGET telvar-cli)
  list(APPEND telvar_man_pages telvar-cli)
endif()
if(TELVAR_BUILD_WINDOW)
  list(APPEND telvar_man_pages telvar)
endif()
foreach(page IN LISTS telvar_man_pages)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.in
                 ${telvar_packaging_dir}/man/${page}.1 @ONLY)
  telvar_gzip(${telvar_packaging_dir}/man/${page}.1)
  install(FILES ${telvar_packaging_dir}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
if(TELVAR_BUILD_WINDOW)
  file(CREATE_LINK telvar.1.gz ${telvar_packaging_dir}/man/telvar-mac.1.gz SYMBOLIC)
  install(FILES ${telvar_packaging_dir}/man/telvar-mac.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The documents: the licence and the notices, or, in the Debian package, its machine-readable
# copyright file (which says the same) and its changelog. The package is made here, not from a
# Debian source package, so it is a native one and its changelog is changelog.gz.
if(TELVAR_DEBIAN_PACKAGE)
  # The changelog's date as Debian writes it: the release day at noon UTC.
  execute_process(COMMAND date -u -R -d "${TELVAR_RELEASE_DATE} 12:00:00 UTC"
                  OUTPUT_VARIABLE TELVAR_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
                 ${telvar_packaging_dir}/doc/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
                 ${telvar_packaging_dir}/doc/changelog @ONLY)
  telvar_gzip(${telvar_packaging_dir}/doc/changelog)
  install(FILES ${telvar_packaging_dir}/doc/copyright
                ${telvar_packaging_dir}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(telvar_packaging_files ALL DEPENDS ${telvar_packaging_outputs})

if(BUILD_TESTING)
  add_subdirectory(tests/packaging)
endif()

# The Debian package: telvar_VERSION_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvar)
set(CPACK_PACKAGE_VENDOR "The telvar authors")
set(CPACK_PACKAGE_CONTACT "${TELVAR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "shade text-mode art with block characters and export it as ANSI")
# Lines of at most 72 characters: the control file keeps them as written.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "telvar paints smooth gradients of the four code-page-437 block shades"
  "(blank, light, medium and dark) on a grid of 80 x 1000 character cells."
  "Each cell holds one of twelve levels on a ramp of four colours picked"
  "from the 16 PC text-mode colours; a mouse stroke steps the cells under"
  "the brush lighter or darker. Gradient lines and boxes spread the levels"
  "evenly by number or by lightness as the eye sees it."
  ""
  "The work exports as an ANSI art file, with an optional SAUCE record, and"
  "is kept in a project file (*.ast). Imported ANSI art keeps the"
  "characters the shades cannot express."
  ""
  "The package holds the window programs telvar and telvar-mac (Qt 6), the"
  "latter with the layout of the macOS build, and telvar-cli, a converter"
  "for the command line that writes ANSI art, text for terminals and PNG"
  "pictures.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TELVAR_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed through DESTDIR, so that the install rules that run tools on the system (the MIME
# database) leave the package alone: dpkg's triggers do that on the machine that installs it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the shared libraries the programs link, through dpkg-shlibdeps, and Qt's
# platform plugins, which Qt loads at run time where dpkg-shlibdeps cannot see them: without them
# the window programs cannot open a window ("could not find the Qt platform plugin"), and
# libqt6gui6 only recommends them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
