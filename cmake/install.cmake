# Installing and packaging: `cmake --install BUILD --prefix PREFIX` puts the
# program in PREFIX/bin and its type font (and the help file, once the build
# makes one beside the program) in PREFIX/share/tandrix, where the program looks
# for them as ../share/tandrix from its own directory; the manual page and the
# notices go under PREFIX/share/man and PREFIX/share/doc/tandrix.
# `cpack -G DEB` in the build folder makes tandrix_VERSION_ARCH.deb from the
# same rules, with its library dependencies worked out by dpkg-shlibdeps.
include(GNUInstallDirs)

set(TANDRIX_PACKAGE_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the Debian package")
set(TANDRIX_PACKAGE_MAINTAINER "Tandrix Editor developers <maintainer@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

install(TARGETS tandrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/TANDRIX.FON DESTINATION ${CMAKE_INSTALL_DATADIR}/tandrix)
# The help file is made beside the program by its own build step; a build
# without it installs everything else.
install(FILES $<TARGET_FILE_DIR:tandrix>/TANDRIX.HLP DESTINATION ${CMAKE_INSTALL_DATADIR}/tandrix OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/man/tandrix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The notices, and the change log that Debian packages carry.
configure_file(${CMAKE_SOURCE_DIR}/doc/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME FONT.md)

# The installed program is linked with read-only relocations, as Debian's
# hardening asks.
target_link_options(tandrix PRIVATE "LINKER:-z,relro,-z,now")

# ---- the Debian package ------------------------------------------------------------
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tandrix")
set(CPACK_PACKAGE_VERSION "${TANDRIX_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tandrix Editor developers")
set(CPACK_PACKAGE_CONTACT "${TANDRIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen, menu-driven text editor for the terminal")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME "tandrix")
set(CPACK_DEBIAN_PACKAGE_VERSION "${TANDRIX_PACKAGE_VERSION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TANDRIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tandrix Editor keeps two text files in memory at once, shown one at a time
or both in a split screen, with one clipboard shared by both. Commands are
reached through pull-down menus, control-key shortcuts and dialogs with hot
keys, and with the mouse where the terminal reports it.
.
It offers search and replace, printing with page margins to a printer, a
serial port or a file, a page-layout view, a large-type display, word and
byte counts, case changes and the removal of line breaks inside paragraphs.
Files are read and written byte for byte; DOS line ends (CR LF) are kept.")
# Debian wants the manual page and the change log compressed (gzip -9n, no
# time stamp); this runs on the package's staging copy, after the install.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_compress_docs.cmake)
include(CPack)
