# Small helpers so that each folder's CMakeLists.txt stays a few lines long.
#
#   sorvane_library(NAME [QT] [NO_UNITY] DEPS dep... [REGISTERS symbol...])
#                                               static library of the folder's *.cpp; REGISTERS
#                                               names the symbols of its registrations at start
#                                               (core/util/registration_at_start.h), kept in
#                                               every program that links the library
#   sorvane_gtest(NAME [QT] [NO_UNITY] [ALONE] DEPS dep...)
#                                               one GoogleTest program of the folder's *.cpp, its
#                                               cases registered with CTest one by one; a QT
#                                               program has the Qt test support linked in
#                                               (tests/support-qt: its QApplication and font).
#                                               With SORVANE_GROUP_TESTS, NAME is an object library
#                                               instead and the folders under one tests/<top>/ are
#                                               linked into one program, sorvane_<top>_tests (or
#                                               sorvane_<top>_qt_tests for those with the Qt test
#                                               support); ALONE keeps a folder's own program
#   sorvane_benchmark(NAME [NO_UNITY] DEPS dep...)
#                                               one Google Benchmark program of the folder's *.cpp
#
# Build speed (see the options below): the units share precompiled headers (standard library, Qt widgets, GoogleTest;
# four donor targets, each compiled once), each folder is built as one unity unit, its moc output
# included (NO_UNITY or SORVANE_NO_UNITY below keep a folder out; SORVANE_UNITY_ALONE keeps out a
# file whose file-local names repeat in another file of its folder), every unit carries line
# tables only (SORVANE_DEBUG_INFO; the test units none, SORVANE_TEST_FLAGS), and the programs link with mold (or
# gold) when present.

# All three are on by default (a cold build on two cores takes a fraction of the time without
# them); -DSORVANE_PCH=OFF, -DSORVANE_UNITY=OFF or -DSORVANE_GROUP_TESTS=OFF turn one off, e.g.
# to see a compiler message against the file itself rather than its unity unit.
option(SORVANE_PCH "Precompiled headers (standard library, Qt widgets, GoogleTest)" ON)
option(SORVANE_UNITY "Unity builds of the folders whose sources allow it" ON)
if(SORVANE_UNITY)
  # A file compiled inside a unity unit is not the main file, so GCC warns of every type from an
  # anonymous namespace used by a test class or a member; in a unity unit that says nothing.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
option(SORVANE_GROUP_TESTS "One test program per top folder under tests/ (else one per folder)" ON)
# The test units are most of the build. They are compiled with -Og and no debug information,
# which takes 20-40 % off each unit against -O2 -g1. Not -O0: the linker keeps the test units'
# out-of-line copies of inline and template functions (std::string, std::vector...) for the
# libraries too, and unoptimised copies made library code under test several times slower. With
# -Og a few tests that run library code in long loops still take longer (seconds, not more).
# Nor does -O0 compile faster: measured on single test units, user time within 8 % either way.
set(SORVANE_TEST_FLAGS "-Og;-g0" CACHE STRING "Compile flags of the test units (a list)")
# Line tables are enough for backtraces and profiles; full debug information (-g) makes a cold
# build about a quarter slower.
set(SORVANE_DEBUG_INFO "-g1" CACHE STRING "Debug-information flag of RelWithDebInfo and Debug builds")
foreach(_lang C CXX)
  foreach(_config RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1${SORVANE_DEBUG_INFO}\\2" CMAKE_${_lang}_FLAGS_${_config}
           "${CMAKE_${_lang}_FLAGS_${_config}}")
  endforeach()
endforeach()
# The static libraries are the build's own intermediates (none is installed): each is made by one
# ar that writes its index too ("s", what ranlib would add), as a thin archive ("T": the members
# are named, not copied). CMake's own rule starts cmake to delete the old archive and runs ranlib
# after ar, three processes of which cmake alone costs about 0.1 s of CPU, for some 120 archives.
foreach(_lang C CXX)
  set(CMAKE_${_lang}_CREATE_STATIC_LIBRARY "rm -f <TARGET>" "<CMAKE_AR> qcsT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
set(SORVANE_LINKER "auto" CACHE STRING "Linker of the programs: auto (mold, else gold), default, or a -fuse-ld name")

set(SORVANE_UNITY_BATCH 0 CACHE STRING "Files per unity unit (0: a target's files in one unit)")
# Folders whose files do not share a unit: the transform's kernels, whose inlining is measured.
set(SORVANE_NO_UNITY core_fft)
# Files compiled on their own in a unity build (paths from the top folder): for a file whose
# file-local name (in an anonymous namespace, static, or a macro) another file of its target
# defines too, while that cannot be renamed or shared yet. None at present.
set(SORVANE_UNITY_ALONE)

if(SORVANE_LINKER STREQUAL "auto")
  find_program(SORVANE_MOLD mold)
  find_program(SORVANE_GOLD ld.gold)
  if(SORVANE_MOLD)
    add_link_options(-fuse-ld=mold)
  elseif(SORVANE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
elseif(NOT SORVANE_LINKER STREQUAL "default")
  add_link_options(-fuse-ld=${SORVANE_LINKER})
endif()

function(_sorvane_sources out)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# Moc for a folder with Qt classes. In a unity build the moc output of the folder's headers is
# made per header and compiled inside the folder's unity unit; AUTOMOC would compile it in a unit of
# its own (mocs_compilation.cpp), which loads the precompiled header and instantiates again what
# the folder's unit already has (3-10 s each), after a dependency scan of the folder (1-3 s).
# Without unity builds, or when a .cpp declares a Qt class itself (its `#include "x.moc"` needs
# AUTOMOC), AUTOMOC as usual. A test folder without Qt classes gets no moc at all. The files are
# read when CMake configures: a folder's first Qt class needs a re-run of cmake.
function(_sorvane_moc target no_unity)
  file(GLOB _headers ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB _sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_qt_headers)
  set(_qt_sources FALSE)
  foreach(_file IN LISTS _headers _sources)
    file(STRINGS ${_file} _qt_class REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(NOT _qt_class)
      continue()
    elseif(_file MATCHES "\\.h$")
      list(APPEND _qt_headers ${_file})
    else()
      set(_qt_sources TRUE)
    endif()
  endforeach()
  if(_qt_sources OR (_qt_headers AND (NOT SORVANE_UNITY OR no_unity OR target IN_LIST SORVANE_NO_UNITY)))
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  elseif(_qt_headers)
    # moc is given the project's folder only, not Qt's: reading the Qt headers a class header
    # includes cost about 0.5 s of CPU per header and changed nothing but a redundant
    # #include <QtGui/qtextcursor.h> in two outputs (the unit includes the header before them).
    qt6_wrap_cpp(_moc_sources ${_qt_headers} OPTIONS -I${CMAKE_SOURCE_DIR})
    target_sources(${target} PRIVATE ${_moc_sources})
  endif()
endfunction()

# For a target a folder makes itself: sorvane_moc(TARGET) in place of AUTOMOC ON.
function(sorvane_moc target)
  _sorvane_moc(${target} FALSE)
endfunction()

function(_sorvane_unity target no_unity)
  if(SORVANE_UNITY AND NOT no_unity AND NOT target IN_LIST SORVANE_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SORVANE_UNITY_BATCH})
    get_target_property(_src ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    foreach(_file IN LISTS _src)
      cmake_path(ABSOLUTE_PATH _file BASE_DIRECTORY ${_dir})
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_file})
      if(_rel IN_LIST SORVANE_UNITY_ALONE)
        set_source_files_properties(${_file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# Targets their folders make without these helpers (programs with several sources, the bus test
# programs), built as unity units too.
set(SORVANE_UNITY_TARGETS tovadrex_app devices_bus_tests station_bus_tests app_bus_tests demo_station_tests
    demo_station_run_tests sorvane sorvane_station make_desktop_files demo_library pnn_demo_data colvey_sim quelta_sim
    wendrel_sim positioner_sim macro_parser_fuzz_replay remote_station_writer
    sorvane_test_support sorvane_qt_test_support)

# The donor of a target's precompiled header is chosen once every target exists
# (sorvane_finish_targets): Qt's headers only for targets that reach Qt widgets.
function(_sorvane_register_pch target kind)
  set_property(GLOBAL APPEND PROPERTY SORVANE_PCH_TARGETS "${target}|${kind}")
endfunction()

# ---- the precompiled-header donors -------------------------------------------------------------
if(SORVANE_PCH)
  # A header the consumer compiles differently (flags, macros) is reported and parsed as usual.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  set(_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)
  add_library(sorvane_pch_std STATIC ${_pch_dir}/anchor.cpp)
  target_precompile_headers(sorvane_pch_std PRIVATE ${_pch_dir}/std.h)
  add_library(sorvane_pch_std_qt STATIC ${_pch_dir}/anchor.cpp)
  target_link_libraries(sorvane_pch_std_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(sorvane_pch_std_qt PRIVATE ${_pch_dir}/qt.h)
  add_library(sorvane_pch_gtest STATIC ${_pch_dir}/anchor.cpp)
  target_link_libraries(sorvane_pch_gtest PRIVATE GTest::gtest)
  target_compile_options(sorvane_pch_gtest PRIVATE ${SORVANE_TEST_FLAGS})
  target_precompile_headers(sorvane_pch_gtest PRIVATE ${_pch_dir}/std.h <gtest/gtest.h>)
  add_library(sorvane_pch_gtest_qt STATIC ${_pch_dir}/anchor.cpp)
  target_link_libraries(sorvane_pch_gtest_qt PRIVATE Qt6::Widgets GTest::gtest)
  target_compile_options(sorvane_pch_gtest_qt PRIVATE ${SORVANE_TEST_FLAGS})
  target_precompile_headers(sorvane_pch_gtest_qt PRIVATE ${_pch_dir}/qt.h <gtest/gtest.h>)
endif()

# Whether TARGET reaches one of GOALS (targets other than itself) through its links.
function(_sorvane_links_to target goals out)
  set(_queue ${target})
  set(_seen)
  set(_found FALSE)
  while(_queue)
    list(POP_FRONT _queue _t)
    if(_t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(NOT _t STREQUAL target AND _t IN_LIST goals)
      set(_found TRUE)
      break()
    endif()
    if(NOT TARGET ${_t})
      continue()
    endif()
    set(_deps)
    if(_t STREQUAL target)
      get_target_property(_deps ${_t} LINK_LIBRARIES)
    endif()
    get_target_property(_ideps ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_d IN LISTS _deps _ideps)
      if(_d MATCHES "^\\$<LINK_ONLY:([^$<>]*)>$")
        set(_d ${CMAKE_MATCH_1})
      endif()
      if(_d AND NOT _d MATCHES "NOTFOUND$" AND NOT _d MATCHES "[$<>]")
        list(APPEND _queue ${_d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Whether TARGET reaches Qt6::Widgets through its links.
function(_sorvane_reaches_widgets target out)
  _sorvane_links_to(${target} "Qt6::Widgets" _found)
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# The targets the folders make without these helpers (programs, simulators, fuzz replay programs,
# bus test programs) borrow a donor's header too, where their units are compiled as a donor is:
# the test units' flags with GoogleTest linked (a GoogleTest donor), or the product's flags; and
# position-independent as a library (-fPIC, which Qt adds), not as a program alone (-fPIE). The
# clang build of the fuzz targets keeps its instrumented copies as they are.
function(_sorvane_register_other_pch)
  if(SORVANE_FUZZ)
    return()
  endif()
  get_property(_entries GLOBAL PROPERTY SORVANE_PCH_TARGETS)
  set(_registered)
  foreach(_entry IN LISTS _entries)
    string(REGEX REPLACE "\\|.*" "" _t "${_entry}")
    list(APPEND _registered ${_t})
  endforeach()
  get_property(_dirs GLOBAL PROPERTY SORVANE_UNIT_DIRS)
  foreach(_dir IN LISTS _dirs)
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      if(_t IN_LIST _registered OR NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      get_target_property(_src ${_t} SOURCES)
      set(_cpp FALSE)
      foreach(_file IN LISTS _src)
        if(_file MATCHES "\\.cpp$" AND NOT _file MATCHES "/cmake/pch/anchor\\.cpp$")
          set(_cpp TRUE)
        endif()
      endforeach()
      if(NOT _cpp)
        continue()  # C only, or a test program made of its folders' objects
      endif()
      _sorvane_links_to(${_t} "Qt6::Core" _qt)
      if(_type STREQUAL "EXECUTABLE" AND NOT _qt)
        continue()
      endif()
      get_target_property(_options ${_t} COMPILE_OPTIONS)
      string(FIND "${_options}" "${SORVANE_TEST_FLAGS}" _at)
      if(_at EQUAL -1)
        _sorvane_register_pch(${_t} lib)
      else()
        _sorvane_links_to(${_t} "GTest::gtest;GTest::GTest" _gtest)
        if(_gtest)
          _sorvane_register_pch(${_t} test)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Called once at the end of the top CMakeLists.txt.
function(sorvane_finish_targets)
  # The test programs a folder under tests/ makes itself (bus tests, process tests) get the flags
  # of the test units.
  get_property(_dirs GLOBAL PROPERTY SORVANE_UNIT_DIRS)
  foreach(_dir IN LISTS _dirs)
    if(NOT _dir MATCHES "^${CMAKE_SOURCE_DIR}/tests/")
      continue()
    endif()
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      get_target_property(_options ${_t} COMPILE_OPTIONS)
      string(FIND "${_options}" "${SORVANE_TEST_FLAGS}" _at)
      if(_type STREQUAL "EXECUTABLE" AND _at EQUAL -1)
        target_compile_options(${_t} PRIVATE ${SORVANE_TEST_FLAGS})
      endif()
    endforeach()
  endforeach()
  foreach(_t IN LISTS SORVANE_UNITY_TARGETS)
    if(TARGET ${_t})
      _sorvane_unity(${_t} FALSE)
    endif()
  endforeach()
  _sorvane_merge_test_units()
  _sorvane_merge_product_units()
  if(NOT SORVANE_PCH)
    return()
  endif()
  _sorvane_register_other_pch()
  get_property(_entries GLOBAL PROPERTY SORVANE_PCH_TARGETS)
  foreach(_entry IN LISTS _entries)
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _t)
    list(GET _parts 1 _kind)
    get_target_property(_merged ${_t} SORVANE_COMPILED_IN)
    if(_merged)
      continue()
    endif()
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_own OR _reuse)
      continue()
    endif()
    if(_kind STREQUAL "test")
      set(_donor sorvane_pch_gtest)
    else()
      set(_donor sorvane_pch_std)
    endif()
    _sorvane_reaches_widgets(${_t} _widgets)
    if(_widgets)
      string(APPEND _donor "_qt")
    endif()
    set_target_properties(${_t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${_donor})
  endforeach()
endfunction()

function(sorvane_library name)
  cmake_parse_arguments(A "QT;NO_UNITY" "" "DEPS;REGISTERS" ${ARGN})
  _sorvane_sources(_src)
  if(NOT _src)
    # Headers only (or a folder still being started): an interface library.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  foreach(_symbol IN LISTS A_REGISTERS)
    target_link_options(${name} INTERFACE "LINKER:--undefined=${_symbol}")
  endforeach()
  if(A_REGISTERS)
    set_target_properties(${name} PROPERTIES SORVANE_REGISTERS TRUE)
  endif()
  set_property(GLOBAL APPEND PROPERTY SORVANE_LIBRARIES ${name})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTORCC ON)
    _sorvane_moc(${name} "${A_NO_UNITY}")
  endif()
  _sorvane_unity(${name} "${A_NO_UNITY}")
  _sorvane_register_pch(${name} lib)
endfunction()

function(_sorvane_discover_tests program working_directory)
  if(SORVANE_TEST_BATCHES) # cmake/SorvaneTestBatches.cmake
    sorvane_discover_test_suites(${program} ${working_directory}
                                 "QT_QPA_PLATFORM=offscreen;SORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    return()
  endif()
  gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${working_directory}
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(sorvane_gtest name)
  cmake_parse_arguments(A "QT;NO_UNITY;ALONE" "" "DEPS" ${ARGN})
  _sorvane_sources(_src)
  if(NOT _src)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  # The Qt test support is an object library: linked once, by the program.
  set(_qt_support ${A_QT})
  if(sorvane_qt_test_support IN_LIST A_DEPS)
    set(_qt_support TRUE)
    list(REMOVE_ITEM A_DEPS sorvane_qt_test_support)
  endif()

  if(A_ALONE OR NOT SORVANE_GROUP_TESTS)
    set(A_ALONE TRUE)
    add_executable(${name} ${_src})
    set(_scope PRIVATE)
  else()
    # The program that links the folder's objects links their dependencies too.
    add_library(${name} OBJECT ${_src})
    set(_scope PUBLIC)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} ${_scope} ${A_DEPS} sorvane_test_support GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${SORVANE_TEST_FLAGS})
  if(A_QT)
    _sorvane_moc(${name} "${A_NO_UNITY}")
  endif()
  if(_qt_support)
    target_link_libraries(${name} PRIVATE sorvane_qt_test_support)
  endif()
  _sorvane_unity(${name} "${A_NO_UNITY}")
  if(A_ALONE)
    _sorvane_discover_tests(${name} ${CMAKE_CURRENT_SOURCE_DIR})
    return()
  endif()
  _sorvane_register_pch(${name} test)

  # The program of the folder's top group under tests/ (the folder itself outside tests/); the
  # folders with the Qt test support (a QApplication made before each test) in a program of
  # their own, so that every test keeps the process it had.
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(_rel MATCHES "^\\.\\.")
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(REGEX REPLACE "/.*" "" _top "${_rel}")
  string(MAKE_C_IDENTIFIER "${_top}" _id)
  if(_qt_support)
    set(_program sorvane_${_id}_qt_tests)
  else()
    set(_program sorvane_${_id}_tests)
  endif()
  set_property(GLOBAL APPEND PROPERTY SORVANE_TEST_FOLDERS "${_program}|${name}")
  if(NOT TARGET ${_program})
    add_executable(${_program} ${CMAKE_SOURCE_DIR}/cmake/pch/anchor.cpp)
    set_property(GLOBAL APPEND PROPERTY SORVANE_TEST_PROGRAMS ${_program})
    if(_qt_support)
      target_link_libraries(${_program} PRIVATE sorvane_qt_test_support)
    endif()
    _sorvane_discover_tests(${_program} ${CMAKE_SOURCE_DIR}/tests/${_top})
  endif()
  target_link_libraries(${_program} PRIVATE ${name})
endfunction()

function(sorvane_benchmark name)
  cmake_parse_arguments(A "NO_UNITY" "" "DEPS" ${ARGN})
  _sorvane_sources(_src)
  if(NOT _src)
    message(STATUS "${name}: no benchmark sources yet")
    return()
  endif()
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  _sorvane_unity(${name} "${A_NO_UNITY}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/SorvaneTestUnits.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SorvaneProductUnits.cmake)
