# Where `cmake --install` (and the Debian package made from it) puts the station, relative to the
# prefix, the Linux way:
#   bin/                        sorvane, tovadrex
#   libexec/sorvane/            the device simulators, make_demo_station, rlt-check and
#                               run-demo-station (the demo station on its own bus)
#   share/sorvane/              help/, data/{data-sources,demo-library,demo-run}/,
#                               demo-station/demo.mac, station-bus/ (the demo bus's
#                               configuration and the simulators' service files)
#   share/applications, share/mime/packages, share/icons/hicolor/scalable/apps,
#   share/dbus-1/services, share/man/man1, share/doc/sorvane (copyright, changelog.gz)
#   lib/systemd/system/sorvane@.service, lib/systemd/user/sorvane.service
#                               the station as a service (libexec/sorvane/sorvane-service)
# The installed program finds share/sorvane from its own folder (core/util/installed_data.h);
# the few files that must name absolute paths (bus service files) are written at install time
# for the prefix of that install, so `--prefix` and the package's /usr both come out right.
include(GNUInstallDirs)

set(SORVANE_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/sorvane)
set(SORVANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/sorvane)
foreach(_dir BINDIR LIBEXECDIR DATADIR MANDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    message(FATAL_ERROR "CMAKE_INSTALL_${_dir} must be relative to the prefix: the installed station finds its "
                        "files from its own folder")
  endif()
endforeach()
file(RELATIVE_PATH _bin_to_data /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${SORVANE_INSTALL_DATADIR})
if(NOT _bin_to_data STREQUAL "../share/sorvane")
  message(FATAL_ERROR "the installed program looks for its data in ../share/sorvane, not ${_bin_to_data}")
endif()
file(RELATIVE_PATH _libexec_to_prefix /prefix/${SORVANE_INSTALL_LIBEXECDIR} /prefix)

set(_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(_generated ${CMAKE_BINARY_DIR}/packaging)

# The desktop entry, the file types and the bus service, from the code that registers them per
# user. The service names the program by a placeholder that the install replaces.
add_executable(make_desktop_files ${_packaging}/make_desktop_files.cpp ${CMAKE_SOURCE_DIR}/app/shell/shell_registration.cpp
               ${CMAKE_SOURCE_DIR}/app/shell/desktop_entry.cpp)
target_include_directories(make_desktop_files PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(make_desktop_files PRIVATE sorvane_platform Qt6::Core)
set(_desktop_files ${_generated}/sorvane.desktop ${_generated}/sorvane.xml ${_generated}/Sorvane.Document.service)
add_custom_command(OUTPUT ${_desktop_files}
                   COMMAND make_desktop_files ${_generated} "@SORVANE_INSTALL_PREFIX@/${CMAKE_INSTALL_BINDIR}/sorvane"
                   DEPENDS make_desktop_files
                   COMMENT "Writing the installed desktop entry and file types")

# Debian keeps manual pages compressed.
set(_man_pages)
foreach(_page sorvane.1 tovadrex.1)
  add_custom_command(OUTPUT ${_generated}/${_page}.gz
                     COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${_packaging}/${_page} ${_generated}/${_page}.gz
                     DEPENDS ${_packaging}/${_page} VERBATIM
                     COMMENT "Compressing the manual page ${_page}")
  list(APPEND _man_pages ${_generated}/${_page}.gz)
endforeach()
# Who the package names as its maintainer (packaging/debian/changelog names the same).
set(SORVANE_PACKAGE_MAINTAINER "Sorvane Maintainers <maintainers@sorvane.org>" CACHE STRING
    "the maintainer the Debian package names")
# A build folder configured before keeps the old placeholder, which no package may name.
if(SORVANE_PACKAGE_MAINTAINER STREQUAL "Sorvane developers <sorvane@localhost>")
  set(SORVANE_PACKAGE_MAINTAINER "Sorvane Maintainers <maintainers@sorvane.org>" CACHE STRING
      "the maintainer the Debian package names" FORCE)
endif()
# The package's change log (packaging/debian/changelog, its newest entry the project's version)
# and its copyright file, as Debian keeps them beside every package's documentation.
set(_debian ${_packaging}/debian)
file(STRINGS ${_debian}/changelog _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^sorvane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog's newest entry is not version ${PROJECT_VERSION}: ${_changelog_head}")
endif()
add_custom_command(OUTPUT ${_generated}/changelog.gz
                   COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${_debian}/changelog ${_generated}/changelog.gz
                   DEPENDS ${_debian}/changelog VERBATIM)
add_custom_target(install_files ALL DEPENDS ${_desktop_files} ${_man_pages} ${_generated}/changelog.gz)

# The demo bus: one service file per server the station reaches, and its configuration.
set(_bus_templates ${_generated}/station-bus)
set(_station_bus_programs
    "Colvey.Document|${SORVANE_INSTALL_LIBEXECDIR}/colvey-sim|--bus-activated"
    "Wendrel.Document|${SORVANE_INSTALL_LIBEXECDIR}/wendrel-sim|--bus-activated"
    "Quelta.Document|${SORVANE_INSTALL_LIBEXECDIR}/quelta-sim|--bus-activated"
    "Brantis.Document|${SORVANE_INSTALL_LIBEXECDIR}/brantis-sim|--bus-activated"
    "Tovadrex.Document|${CMAKE_INSTALL_BINDIR}/tovadrex|-Automation")
set(_bus_service_templates)
foreach(_entry IN LISTS _station_bus_programs)
  string(REPLACE "|" ";" _parts "${_entry}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _program)
  list(GET _parts 2 _arguments)
  file(WRITE ${_bus_templates}/services/${_name}.service
       "[D-BUS Service]\nName=${_name}\nExec=\"@SORVANE_INSTALL_PREFIX@/${_program}\" ${_arguments}\n")
  list(APPEND _bus_service_templates ${_bus_templates}/services/${_name}.service)
endforeach()
set(SERVICE_DIR "@SORVANE_INSTALL_PREFIX@/${SORVANE_INSTALL_DATADIR}/station-bus/services")
configure_file(${CMAKE_SOURCE_DIR}/simulators/bus/station-session-bus.conf.in ${_bus_templates}/sorvane-station-bus.conf @ONLY)

set(LIBEXEC_TO_PREFIX ${_libexec_to_prefix})
set(BINDIR ${CMAKE_INSTALL_BINDIR})
set(DATADIR ${CMAKE_INSTALL_DATADIR})
set(_configured_prefix ${CMAKE_INSTALL_PREFIX})
set(CMAKE_INSTALL_PREFIX "@SORVANE_INSTALL_PREFIX@")
configure_file(${_packaging}/run-demo-station.in ${_generated}/run-demo-station @ONLY)
set(CMAKE_INSTALL_PREFIX ${_configured_prefix})

# Installs a file of the build with @SORVANE_INSTALL_PREFIX@ replaced by the prefix of this
# install (not of the configuration: `cmake --install --prefix` and CPack choose their own).
function(sorvane_install_for_prefix template destination)
  cmake_parse_arguments(A "PROGRAM" "" "" ${ARGN})
  get_filename_component(_name ${template} NAME)
  set(_type FILE)
  set(_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(A_PROGRAM)
    set(_type PROGRAM)
    list(APPEND _permissions OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
  install(CODE "
    file(READ \"${template}\" _text)
    string(REPLACE \"@SORVANE_INSTALL_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" _text \"\${_text}\")
    file(WRITE \"${_generated}/for-prefix/${destination}/${_name}\" \"\${_text}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE ${_type}
         PERMISSIONS ${_permissions} FILES \"${_generated}/for-prefix/${destination}/${_name}\")")
endfunction()

install(TARGETS sorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS brantis-sim colvey-sim wendrel-sim quelta-sim positioner-sim make_demo_station rlt-check
        RUNTIME DESTINATION ${SORVANE_INSTALL_LIBEXECDIR})
sorvane_install_for_prefix(${_generated}/run-demo-station ${SORVANE_INSTALL_LIBEXECDIR} PROGRAM)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/help DESTINATION ${SORVANE_INSTALL_DATADIR})
# The data folders are also the build folders of the programs that write them: only the data
# goes. The neural-network demo data stays out: its files name each other by absolute paths of
# the build tree.
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/data-sources ${CMAKE_BINARY_DIR}/data/demo-library
                  ${CMAKE_BINARY_DIR}/data/demo-run
        DESTINATION ${SORVANE_INSTALL_DATADIR}/data
        PATTERN CMakeFiles EXCLUDE PATTERN "*.cmake" EXCLUDE PATTERN "make_*" EXCLUDE PATTERN "*.a" EXCLUDE
        PATTERN "*.partial" EXCLUDE PATTERN pnn EXCLUDE PATTERN demo_identification.spi EXCLUDE
        PATTERN neuralnet_database32.sqlite EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/demo-station/demo.mac DESTINATION ${SORVANE_INSTALL_DATADIR}/demo-station)
sorvane_install_for_prefix(${_bus_templates}/sorvane-station-bus.conf ${SORVANE_INSTALL_DATADIR}/station-bus)
foreach(_service IN LISTS _bus_service_templates)
  sorvane_install_for_prefix(${_service} ${SORVANE_INSTALL_DATADIR}/station-bus/services)
endforeach()

install(FILES ${_generated}/sorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_generated}/sorvane.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${_packaging}/sorvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
sorvane_install_for_prefix(${_generated}/Sorvane.Document.service ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
file(WRITE ${_generated}/Tovadrex.Document.service
     "[D-BUS Service]\nName=Tovadrex.Document\nExec=\"@SORVANE_INSTALL_PREFIX@/${CMAKE_INSTALL_BINDIR}/tovadrex\" -Automation\n")
sorvane_install_for_prefix(${_generated}/Tovadrex.Document.service ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_generated}/changelog.gz ${_debian}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sorvane)

# The station as a service: the system unit of one user (sorvane@<user>.service), the user's own
# unit, and what both run. The units name the program by the prefix of the install.
configure_file(${_packaging}/sorvane-service.in ${_generated}/sorvane-service @ONLY)
install(PROGRAMS ${_generated}/sorvane-service DESTINATION ${SORVANE_INSTALL_LIBEXECDIR})
set(SORVANE_INSTALL_PREFIX "@SORVANE_INSTALL_PREFIX@")
foreach(_unit system/sorvane@.service user/sorvane.service)
  configure_file(${_packaging}/systemd/${_unit} ${_generated}/systemd/${_unit} @ONLY)
  get_filename_component(_kind ${_unit} DIRECTORY)
  sorvane_install_for_prefix(${_generated}/systemd/${_unit} lib/systemd/${_kind})
endforeach()

include(cmake/PackageSorvane.cmake)
