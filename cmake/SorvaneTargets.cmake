# Small helpers so that each folder's CMakeLists.txt stays a few lines long.
#
#   sorvane_library(NAME [QT] DEPS dep... [REGISTERS symbol...])
#                                               static library of the folder's *.cpp; REGISTERS
#                                               names the symbols of its registrations at start
#                                               (core/util/registration_at_start.h), kept in
#                                               every program that links the library
#   sorvane_gtest(NAME [QT] DEPS dep...)        one GoogleTest program of the folder's *.cpp,
#                                               its cases registered with CTest one by one; a
#                                               QT program has the Qt test support linked in
#                                               (tests/support-qt: its QApplication and font)
#   sorvane_benchmark(NAME DEPS dep...)         one Google Benchmark program of the folder's *.cpp

function(_sorvane_sources out)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

function(sorvane_library name)
  cmake_parse_arguments(A "QT" "" "DEPS;REGISTERS" ${ARGN})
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
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

function(sorvane_gtest name)
  cmake_parse_arguments(A "QT" "" "DEPS" ${ARGN})
  _sorvane_sources(_src)
  if(NOT _src)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} sorvane_test_support GTest::gtest GTest::gmock)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    if(NOT sorvane_qt_test_support IN_LIST A_DEPS)
      target_link_libraries(${name} PRIVATE sorvane_qt_test_support)
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(sorvane_benchmark name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  _sorvane_sources(_src)
  if(NOT _src)
    message(STATUS "${name}: no benchmark sources yet")
    return()
  endif()
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
