# The Debian package of the installed station: `cpack -G DEB` in the build folder (or
# scripts/package.sh) writes sorvane_<version>_<arch>.deb. Its dependencies are those of the
# libraries the programs link (dpkg-shlibdeps) and what the station starts or loads at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "open-path FTIR gas monitoring station")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Sorvane collects interferograms from an FTIR frame by frame, computes spectra,\n"
       "quantifies gases and keeps results, reports, alarms and macros; Tovadrex, the\n"
       "positioner server, owns the positioner's serial line. Includes a demo station\n"
       "on simulated devices.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded or started at run time, so not found by dpkg-shlibdeps: the Qt platform plugins (the
# window, or offscreen for a service), the SQLite driver of the chemical database, the session
# bus (dbus-run-session for the demo station and the service), the desktop's file-type tools, and
# the time-zone database (without it the results files carry no zone name).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "dbus-daemon, dbus-bin, qt6-qpa-plugins, libqt6sql6-sqlite, shared-mime-info, desktop-file-utils, xdg-utils, tzdata")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The maintainer scripts stop, disable and restart the station's services (packaging/debian).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
