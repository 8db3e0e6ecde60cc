# The Debian package, built by scripts/package.sh: `cpack -G DEB` in a build configured with
# CMAKE_INSTALL_PREFIX=/usr. dpkg-shlibdeps finds the libraries the programs link; the Qt plugins
# they load at run time (the SQLite driver of Qt SQL, the platform plugins) are named here; the
# PostgreSQL driver only catalogs on a server need, so it is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voldex)
set(CPACK_PACKAGE_VENDOR "Voldex")
set(CPACK_PACKAGE_CONTACT "Voldex developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue diskettes and other removable media")
# The long description under the summary; CPack indents each line for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Voldex records each diskette (its name, format, capacity and free space) and\nevery file on it in a catalog, optionally with the entries inside ZIP\narchives, and searches, lists and keeps the catalog. voldex-cli runs the\nsame commands from a shell, with no display.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, libqt6sql6-psql")
set(CPACK_STRIP_FILES ON)
include(CPack)
