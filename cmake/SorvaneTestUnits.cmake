# Several small test folders compiled as one unit (SORVANE_TEST_UNIT_BYTES).
#
# A test folder's unit spends most of its time on what every unit pays: loading the precompiled
# header (200 MB with Qt's and GoogleTest's headers: 6-9 s of CPU for a Qt test unit of a few
# hundred lines) and instantiating GoogleTest's and Qt's templates again. The folders linked into
# one program (sorvane_<top>_tests, sorvane_<top>_qt_tests) of SORVANE_TEST_UNIT_PROGRAMS are
# therefore compiled together, a few at a time, in a unity unit of the program
# (<program>_unit<N>), in folder order, up to SORVANE_TEST_UNIT_BYTES of sources a unit. Each
# folder keeps its object library (its dependencies, definitions and add_dependencies stay where
# its CMakeLists.txt puts them); its sources are only compiled in the shared unit instead. The
# programs, and so the tests CTest lists, are the same.
#
# A folder stays in a unit of its own when: its sources are larger than the limit, it is kept out
# of unity builds (NO_UNITY), its folder builds another target too (whose sources could share its
# files), its definitions give a macro another value than a folder already in the unit, or it is
# named in SORVANE_TEST_UNITS_ALONE (for a file-local name that another folder of its program
# defines too, until one of them is renamed). A compiler message names the folder's file as
# usual; -DSORVANE_TEST_UNIT_BYTES=0 compiles every folder alone again.
set(SORVANE_TEST_UNIT_BYTES 250000 CACHE STRING "Sources of test folders compiled as one unit (bytes; 0: each folder alone)")
# The programs whose small folders share units: each added once its units compile and its tests
# pass (a file-local name that two folders define breaks the shared unit).
set(SORVANE_TEST_UNIT_PROGRAMS sorvane_devices_tests sorvane_positioner_server_tests sorvane_processing_tests
    sorvane_reports_tests
    sorvane_simulators_tests sorvane_views_qt_tests sorvane_setup_qt_tests
    sorvane_analysis_qt_tests sorvane_plotting_qt_tests sorvane_app_qt_tests
    sorvane_core_tests sorvane_analysis_tests sorvane_devices_qt_tests
    sorvane_app_tests sorvane_data_tests sorvane_data_qt_tests sorvane_integration_tests
    sorvane_positioner_server_qt_tests sorvane_processing_qt_tests sorvane_reports_qt_tests)
# Test folders (paths from the source folder) compiled alone, for a file-local name that another
# folder of their program defines too, until one of them is renamed: SaveArtifact, which
# tests/plotting/text's support header lends to other folders and tests/plotting/graph and
# spectrum define for themselves.
set(SORVANE_TEST_UNITS_ALONE tests/plotting/text)

# Whether DEFINITIONS give a macro of BATCH_DEFINITIONS another value.
function(_sorvane_definitions_clash batch_definitions definitions out)
  set(_clash FALSE)
  foreach(_d IN LISTS definitions)
    string(REGEX REPLACE "=.*" "" _name "${_d}")
    foreach(_b IN LISTS batch_definitions)
      string(REGEX REPLACE "=.*" "" _bname "${_b}")
      if(_name STREQUAL _bname AND NOT _d STREQUAL _b)
        set(_clash TRUE)
      endif()
    endforeach()
  endforeach()
  set(${out} ${_clash} PARENT_SCOPE)
endfunction()

# The sources of target T (absolute) and the size of its .cpp files, for a unit of at most LIMIT
# bytes; OK is false when one is not a .cpp file of the tree or they reach the limit. With MOC,
# moc output of the build folder is taken too (made by then, so not counted).
function(_sorvane_unit_sources t limit moc out_ok out_sources out_bytes)
  set(${out_ok} FALSE PARENT_SCOPE)
  set(${out_sources} "" PARENT_SCOPE)
  set(${out_bytes} 0 PARENT_SCOPE)
  get_target_property(_dir ${t} SOURCE_DIR)
  get_target_property(_src ${t} SOURCES)
  set(_abs)
  set(_bytes 0)
  foreach(_file IN LISTS _src)
    cmake_path(ABSOLUTE_PATH _file BASE_DIRECTORY ${_dir})
    if(moc AND _file MATCHES "^${CMAKE_BINARY_DIR}/.*/moc_[^/]*\\.cpp$")
      list(APPEND _abs ${_file})
      continue()
    endif()
    if(NOT _file MATCHES "\\.cpp$" OR NOT EXISTS ${_file})
      return()
    endif()
    file(SIZE ${_file} _size)
    math(EXPR _bytes "${_bytes} + ${_size}")
    list(APPEND _abs ${_file})
  endforeach()
  if(_bytes GREATER_EQUAL limit)
    return()
  endif()
  set(${out_ok} TRUE PARENT_SCOPE)
  set(${out_sources} ${_abs} PARENT_SCOPE)
  set(${out_bytes} ${_bytes} PARENT_SCOPE)
endfunction()

# Whether the folder target T may share a unit, and its sources (absolute) and their size.
function(_sorvane_test_unit_candidate t out_ok out_sources out_bytes)
  set(${out_ok} FALSE PARENT_SCOPE)
  get_target_property(_dir ${t} SOURCE_DIR)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_dir})
  get_target_property(_unity ${t} UNITY_BUILD)
  # Other targets of the folder (but the group's program, which the first folder makes).
  get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_programs GLOBAL PROPERTY SORVANE_TEST_PROGRAMS)
  list(REMOVE_ITEM _targets ${t} ${_programs})
  if(NOT _unity OR _targets OR _rel IN_LIST SORVANE_TEST_UNITS_ALONE)
    return()
  endif()
  get_target_property(_automoc ${t} AUTOMOC)
  if(_automoc)
    return()
  endif()
  _sorvane_unit_sources(${t} ${SORVANE_TEST_UNIT_BYTES} FALSE _ok _abs _bytes)
  set(${out_ok} ${_ok} PARENT_SCOPE)
  set(${out_sources} ${_abs} PARENT_SCOPE)
  set(${out_bytes} ${_bytes} PARENT_SCOPE)
endfunction()

# One unit of PROGRAM for the folder targets FOLDERS (two or more).
function(_sorvane_test_unit program index folders)
  set(_unit ${program}_unit${index})
  set(_sources)
  set(_definitions)
  set(_options)
  foreach(_t IN LISTS folders)
    get_target_property(_dir ${_t} SOURCE_DIR)
    get_target_property(_src ${_t} SOURCES)
    foreach(_file IN LISTS _src)
      cmake_path(ABSOLUTE_PATH _file BASE_DIRECTORY ${_dir})
      list(APPEND _sources ${_file})
    endforeach()
    # The folder's own target compiles nothing: its files are compiled in the unit.
    set_source_files_properties(${_src} DIRECTORY ${_dir} PROPERTIES HEADER_FILE_ONLY ON)
    set_target_properties(${_t} PROPERTIES SORVANE_COMPILED_IN ${_unit})
    get_target_property(_d ${_t} COMPILE_DEFINITIONS)
    get_target_property(_o ${_t} COMPILE_OPTIONS)
    if(_d)
      list(APPEND _definitions ${_d})
    endif()
    if(_o)
      list(APPEND _options ${_o})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _definitions)
  list(REMOVE_DUPLICATES _options)
  add_library(${_unit} OBJECT ${_sources})
  # The folders' dependencies (include folders, definitions) through their object libraries,
  # which hold no objects now.
  target_link_libraries(${_unit} PRIVATE ${folders})
  target_include_directories(${_unit} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${_unit} PRIVATE ${_definitions})
  target_compile_options(${_unit} PRIVATE ${_options})
  _sorvane_unity(${_unit} FALSE)
  _sorvane_register_pch(${_unit} test)
  target_link_libraries(${program} PRIVATE ${_unit})
endfunction()

# Called by sorvane_finish_targets, before the precompiled headers are chosen.
function(_sorvane_merge_test_units)
  if(NOT SORVANE_UNITY OR NOT SORVANE_TEST_UNIT_BYTES GREATER 0)
    return()
  endif()
  get_property(_entries GLOBAL PROPERTY SORVANE_TEST_FOLDERS)
  # The folders of each program, apart by precompiled header (Qt widgets or not).
  set(_keys)
  foreach(_entry IN LISTS _entries)
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _program)
    list(GET _parts 1 _t)
    if(NOT _program IN_LIST SORVANE_TEST_UNIT_PROGRAMS)
      continue()
    endif()
    _sorvane_reaches_widgets(${_t} _widgets)
    set(_key "${_program}|${_widgets}")
    list(APPEND _keys "${_key}")
    list(APPEND _folders_${_program}_${_widgets} ${_t})
  endforeach()
  list(REMOVE_DUPLICATES _keys)
  foreach(_key IN LISTS _keys)
    string(REPLACE "|" ";" _parts "${_key}")
    list(GET _parts 0 _program)
    list(GET _parts 1 _widgets)
    get_property(_index GLOBAL PROPERTY SORVANE_TEST_UNITS_OF_${_program})
    if(NOT _index)
      set(_index 0)
    endif()
    set(_batch)
    set(_batch_bytes 0)
    set(_batch_definitions)
    # A trailing "-" flushes the last batch.
    foreach(_t IN LISTS _folders_${_program}_${_widgets} ITEMS -)
      set(_ok FALSE)
      if(NOT _t STREQUAL "-")
        _sorvane_test_unit_candidate(${_t} _ok _src _bytes)
      endif()
      set(_clash FALSE)
      if(_ok)
        get_target_property(_definitions ${_t} COMPILE_DEFINITIONS)
        if(NOT _definitions)
          set(_definitions)
        endif()
        _sorvane_definitions_clash("${_batch_definitions}" "${_definitions}" _clash)
        math(EXPR _sum "${_batch_bytes} + ${_bytes}")
        if(_sum GREATER SORVANE_TEST_UNIT_BYTES)
          set(_clash TRUE)
        endif()
      endif()
      if(NOT _ok OR _clash)
        list(LENGTH _batch _n)
        if(_n GREATER 1)
          _sorvane_test_unit(${_program} ${_index} "${_batch}")
          math(EXPR _index "${_index} + 1")
        endif()
        set(_batch)
        set(_batch_bytes 0)
        set(_batch_definitions)
      endif()
      if(_ok)
        list(APPEND _batch ${_t})
        math(EXPR _batch_bytes "${_batch_bytes} + ${_bytes}")
        list(APPEND _batch_definitions ${_definitions})
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY SORVANE_TEST_UNITS_OF_${_program} ${_index})
  endforeach()
endfunction()
