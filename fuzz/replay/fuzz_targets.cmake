# sorvane_fuzz_target(NAME SOURCE_DIRS dir... LIBS lib... [DICT file])
#
# Always: NAME_replay, a plain program of the folder's *.cpp that runs the target once over every
# file in the folder's seeds/ and crashes/, registered with CTest.
# With SORVANE_FUZZ=ON under clang: NAME, the libFuzzer target, with AddressSanitizer and
# UndefinedBehaviorSanitizer. The sources of SOURCE_DIRS (the readers and what they use) are
# compiled again with coverage instrumentation and the sanitizers, once per folder for all
# targets; LIBS are linked as they are.
option(SORVANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(SORVANE_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

function(_sorvane_fuzz_instrumented_library dir out)
  string(REPLACE "/" "_" _name "fuzz_instrumented_${dir}")
  if(NOT TARGET ${_name})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    add_library(${_name} STATIC ${_src})
    target_include_directories(${_name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${_name} PRIVATE SORVANE_VERSION="${PROJECT_VERSION}")
    target_compile_options(${_name} PRIVATE -fsanitize=fuzzer-no-link ${SORVANE_FUZZ_FLAGS})
  endif()
  set(${out} ${_name} PARENT_SCOPE)
endfunction()

function(sorvane_fuzz_target name)
  cmake_parse_arguments(A "" "" "SOURCE_DIRS;LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)

  add_executable(${name}_replay ${_src})
  target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_replay PRIVATE fuzz_replay_main fuzz_input_file ${A_LIBS})
  add_test(NAME ${name}_replay
           COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/seeds ${CMAKE_CURRENT_SOURCE_DIR}/crashes)
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT 60 LABELS fuzz)

  if(SORVANE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_instrumented)
    foreach(_dir IN LISTS A_SOURCE_DIRS)
      _sorvane_fuzz_instrumented_library(${_dir} _lib)
      list(APPEND _instrumented ${_lib})
    endforeach()
    add_executable(${name} ${_src} ${CMAKE_SOURCE_DIR}/fuzz/replay/fuzz_input_file.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${SORVANE_FUZZ_FLAGS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer ${SORVANE_FUZZ_FLAGS})
    # Listed twice: the instrumented libraries call each other in both directions.
    target_link_libraries(${name} PRIVATE ${_instrumented} ${_instrumented} sorvane_platform Threads::Threads)
  endif()
endfunction()
