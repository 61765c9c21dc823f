# Several small product libraries compiled as one unit (SORVANE_PRODUCT_UNIT_BYTES).
#
# Each folder's library is one unity unit already; what a small unit costs is mostly what every
# unit pays: loading the precompiled header (6-9 s of CPU with Qt's widgets) and instantiating
# Qt's and the standard library's templates again. The libraries of one top folder in
# SORVANE_PRODUCT_UNIT_TOPS are therefore compiled together, in folder order, up to
# SORVANE_PRODUCT_UNIT_BYTES of sources a unit, apart by precompiled header (Qt widgets or not).
# A unit is a static library of its own (<first library>_unit_<hash of its libraries>) that
# compiles the libraries' sources, their moc output included, and links what all of them link;
# each library then compiles nothing and passes the unit on to its users. The libraries' names,
# and what links them, stay the same; a program that links one of them gets the objects of the
# whole unit it needs.
#
# A library stays in a unit of its own when: its sources are larger than the limit, it is kept
# out of unity builds (NO_UNITY), it names registrations at start (REGISTERS: its object must
# not reach programs that never linked it), its folder builds another target too, a .cpp of it
# needs AUTOMOC, its definitions or options differ from the unit's, it links a library of the
# unit or is linked by one (its moc output would wait for the unit that compiles it), or it is
# named in SORVANE_PRODUCT_UNITS_ALONE (for a file-local name that another library of the unit
# defines too). -DSORVANE_PRODUCT_UNIT_BYTES=0 compiles every library alone again (e.g. to see a
# compiler message against its own folder's unit).
set(SORVANE_PRODUCT_UNIT_BYTES 100000 CACHE STRING "Sources of product libraries compiled as one unit (bytes; 0: each library alone)")
# The top folders whose libraries share units: each added once its units compile and its tests pass.
set(SORVANE_PRODUCT_UNIT_TOPS views setup devices app positioner-server reports analysis)
# Libraries (paths from the top folder) compiled alone. None at present.
set(SORVANE_PRODUCT_UNITS_ALONE)

# Whether the library T may share a unit, and its sources (absolute, moc output included) and
# their size (the .cpp files the folder holds).
function(_sorvane_product_unit_candidate t out_ok out_sources out_bytes)
  set(${out_ok} FALSE PARENT_SCOPE)
  get_target_property(_dir ${t} SOURCE_DIR)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_dir})
  get_target_property(_unity ${t} UNITY_BUILD)
  get_target_property(_automoc ${t} AUTOMOC)
  get_target_property(_registers ${t} SORVANE_REGISTERS)
  get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
  list(REMOVE_ITEM _targets ${t})
  if(NOT _unity OR _automoc OR _registers OR _targets OR _rel IN_LIST SORVANE_PRODUCT_UNITS_ALONE)
    return()
  endif()
  _sorvane_unit_sources(${t} ${SORVANE_PRODUCT_UNIT_BYTES} TRUE _ok _abs _bytes)
  set(${out_ok} ${_ok} PARENT_SCOPE)
  set(${out_sources} ${_abs} PARENT_SCOPE)
  set(${out_bytes} ${_bytes} PARENT_SCOPE)
endfunction()

# One unit for LIBRARIES (two or more): a static library named for its libraries (a new name
# when they change, so no build folder keeps the dependencies of a unit that held others).
function(_sorvane_product_unit libraries)
  list(GET libraries 0 _holder)
  string(MD5 _hash "${libraries}")
  string(SUBSTRING ${_hash} 0 8 _hash)
  set(_unit ${_holder}_unit_${_hash})
  set(_sources)
  set(_mocs)
  set(_deps)
  foreach(_t IN LISTS libraries)
    get_target_property(_dir ${_t} SOURCE_DIR)
    _sorvane_product_unit_candidate(${_t} _ok _abs _bytes)
    list(APPEND _sources ${_abs})
    foreach(_file IN LISTS _abs)
      if(_file MATCHES "/moc_[^/]*\\.cpp$")
        list(APPEND _mocs ${_file})
      endif()
    endforeach()
    # In the library's own folder its files are no longer compiled, the moc output still made.
    get_target_property(_src ${_t} SOURCES)
    set_source_files_properties(${_src} DIRECTORY ${_dir} PROPERTIES HEADER_FILE_ONLY ON)
    set_target_properties(${_t} PROPERTIES SORVANE_COMPILED_IN ${_unit})
    get_target_property(_d ${_t} LINK_LIBRARIES)
    if(_d)
      list(APPEND _deps ${_d})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _deps)
  list(REMOVE_ITEM _deps ${libraries})
  add_library(${_unit} STATIC ${_sources})
  target_include_directories(${_unit} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${_unit} PUBLIC ${_deps})
  get_target_property(_definitions ${_holder} COMPILE_DEFINITIONS)
  get_target_property(_options ${_holder} COMPILE_OPTIONS)
  if(_definitions)
    target_compile_definitions(${_unit} PRIVATE ${_definitions})
  endif()
  if(_options)
    target_compile_options(${_unit} PRIVATE ${_options})
  endif()
  # The moc output is made in the libraries' folders; CMake orders a unit only after the
  # custom commands of its own folder, so the unit waits for these files by name.
  if(_mocs)
    add_custom_target(${_unit}_moc DEPENDS ${_mocs})
    add_dependencies(${_unit} ${_unit}_moc)
  endif()
  _sorvane_unity(${_unit} FALSE)
  _sorvane_register_pch(${_unit} lib)
  # The libraries link the unit for their users only: a library's own moc output must not
  # wait for the unit that compiles it.
  foreach(_t IN LISTS libraries)
    target_link_libraries(${_t} INTERFACE ${_unit})
  endforeach()
endfunction()

# Called by sorvane_finish_targets, before the precompiled headers are chosen.
function(_sorvane_merge_product_units)
  if(NOT SORVANE_UNITY OR NOT SORVANE_PRODUCT_UNIT_BYTES GREATER 0)
    return()
  endif()
  get_property(_libraries GLOBAL PROPERTY SORVANE_LIBRARIES)
  set(_keys)
  foreach(_t IN LISTS _libraries)
    get_target_property(_dir ${_t} SOURCE_DIR)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_dir})
    string(REGEX REPLACE "/.*" "" _top "${_rel}")
    if(NOT _top IN_LIST SORVANE_PRODUCT_UNIT_TOPS)
      continue()
    endif()
    _sorvane_reaches_widgets(${_t} _widgets)
    string(MAKE_C_IDENTIFIER "${_top}_${_widgets}" _key)
    list(APPEND _keys ${_key})
    list(APPEND _libraries_${_key} ${_t})
  endforeach()
  list(REMOVE_DUPLICATES _keys)
  foreach(_key IN LISTS _keys)
    set(_batch)
    set(_batch_bytes 0)
    set(_batch_definitions)
    set(_batch_options)
    # A trailing "-" flushes the last batch.
    foreach(_t IN LISTS _libraries_${_key} ITEMS -)
      set(_ok FALSE)
      if(NOT _t STREQUAL "-")
        _sorvane_product_unit_candidate(${_t} _ok _src _bytes)
      endif()
      set(_clash FALSE)
      if(_ok)
        get_target_property(_definitions ${_t} COMPILE_DEFINITIONS)
        get_target_property(_options ${_t} COMPILE_OPTIONS)
        if(NOT _definitions)
          set(_definitions)
        endif()
        if(NOT _options)
          set(_options)
        endif()
        math(EXPR _sum "${_batch_bytes} + ${_bytes}")
        # Only libraries that do not link one another: one that links a library of the unit would
        # wait for the holder, whose unit compiles its moc output (a cycle).
        _sorvane_links_to(${_t} "${_batch}" _links)
        foreach(_b IN LISTS _batch)
          _sorvane_links_to(${_b} "${_t}" _linked)
          if(_linked)
            set(_links TRUE)
          endif()
        endforeach()
        if(_batch AND (_links OR (NOT "${_definitions}" STREQUAL "${_batch_definitions}"
                       OR NOT "${_options}" STREQUAL "${_batch_options}"
                       OR _sum GREATER SORVANE_PRODUCT_UNIT_BYTES)))
          set(_clash TRUE)
        endif()
      endif()
      if(NOT _ok OR _clash)
        list(LENGTH _batch _n)
        if(_n GREATER 1)
          _sorvane_product_unit("${_batch}")
        endif()
        set(_batch)
        set(_batch_bytes 0)
      endif()
      if(_ok)
        list(APPEND _batch ${_t})
        math(EXPR _batch_bytes "${_batch_bytes} + ${_bytes}")
        set(_batch_definitions "${_definitions}")
        set(_batch_options "${_options}")
      endif()
    endforeach()
  endforeach()
endfunction()
