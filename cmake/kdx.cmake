# Build helpers: one static library per source folder, one GoogleTest binary per
# test folder. Sources are globbed, so adding a unit needs no edit of the build.

# kdx_library(name [SUBDIRS ...] DEPS ...): kdx_<name> from the folder's *.cpp and those of the SUBDIRS
# named (the units of a large subsystem grouped by concern). A library links only the layers below it,
# named in DEPS; the house rules check every include against these dependencies.
function(kdx_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subdir IN LISTS ARG_SUBDIRS)
    file(GLOB subdir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp)
    list(APPEND sources ${subdir_sources})
  endforeach()
  if(NOT sources)
    # An empty folder still gets a real static library, so links need no special case.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/kdx_${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no units yet.\n")
    set(sources ${stub})
  endif()
  add_library(kdx_${name} STATIC ${sources})
  target_include_directories(kdx_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kdx_${name} PUBLIC ${ARG_DEPS})
endfunction()

# The include lines through which a test reaches the whole program: a header of shell/ or app/, or a
# test header under tests/ that includes one (followed a few levels deep).
function(kdx_frame_include_pattern out)
  get_property(pattern GLOBAL PROPERTY KDX_FRAME_INCLUDE_PATTERN)
  if(pattern)
    set(${out} "${pattern}" PARENT_SCOPE)
    return()
  endif()
  file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/tests/*.h)
  set(pattern "#include \"(shell|app)/")
  set(frame_headers "")
  foreach(pass RANGE 3)
    foreach(header IN LISTS headers)
      if(header IN_LIST frame_headers)
        continue()
      endif()
      file(STRINGS ${header} hits REGEX "${pattern}")
      if(hits)
        list(APPEND frame_headers ${header})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
        string(REPLACE "." "\\." relative "${relative}")
        set(pattern "${pattern}|#include \"${relative}\"")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY KDX_FRAME_INCLUDE_PATTERN "${pattern}")
  set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# kdx_test_binary(target GUI|FRAME|PLAIN sources... DEPS ...): one GoogleTest binary under CTest.
function(kdx_test_binary target kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} kdx_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE KDX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(env "KDX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(kind STREQUAL "FRAME")
    target_link_libraries(${target} PRIVATE kdx_frame_test_main)
  elseif(kind STREQUAL "GUI")
    target_link_libraries(${target} PRIVATE kdx_gui_test_main)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  if(NOT kind STREQUAL "PLAIN")
    # Qt and the font libraries keep caches to exit; leak reports would be noise.
    list(APPEND env "QT_QPA_PLATFORM=offscreen" "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # The ENVIRONMENT property keeps only the first of several variables here, so
  # every run (discovery included) goes through env with all of them.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "env;${env}")
  # Tests run in the build tree, so a file a test writes by a relative name
  # never lands in the sources.
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()

# kdx_test_folder(folder [GUI] [FRAME] DEPS ...): <folder>_tests from the folder's *_test.cpp files,
# linking the folder's library and those below it. GUI tests run under Qt's offscreen platform with
# their own main. In a FRAME folder the tests that drive the whole program through its frame (they
# include the shell, directly or through a fixture) go into <folder>_frame_tests, which also links
# the program and installs its command table.
function(kdx_test_folder folder)
  cmake_parse_arguments(ARG "GUI;FRAME" "" "DEPS;SUBDIRS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(subdir IN LISTS ARG_SUBDIRS)
    file(GLOB subdir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*_test.cpp)
    list(APPEND sources ${subdir_sources})
  endforeach()
  set(unit_sources ${sources})
  set(frame_sources "")
  if(ARG_FRAME)
    set(ARG_GUI TRUE)
    kdx_frame_include_pattern(pattern)
    set(unit_sources "")
    foreach(source IN LISTS sources)
      file(STRINGS ${source} hits REGEX "${pattern}")
      if(hits)
        list(APPEND frame_sources ${source})
      else()
        list(APPEND unit_sources ${source})
      endif()
    endforeach()
  endif()
  if(ARG_GUI)
    set(kind GUI)
  else()
    set(kind PLAIN)
  endif()
  if(unit_sources)
    kdx_test_binary(${folder}_tests ${kind} SOURCES ${unit_sources} DEPS ${ARG_DEPS})
  endif()
  if(frame_sources)
    kdx_test_binary(${folder}_frame_tests FRAME SOURCES ${frame_sources} DEPS ${ARG_DEPS})
  endif()
endfunction()

# kdx_fuzz_target(name SOURCE file DEPS ...): the libFuzzer target kdx_<name>_fuzz, built only in the
# clang fuzz build of scripts/fuzz. Its kept inputs live in tests/<folder>/fuzz_corpus/<name>/, and
# kdx_fuzz_test(name) runs it, bounded, in the test command.
function(kdx_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  if(NOT KDX_FUZZ)
    return()
  endif()
  add_executable(kdx_${name}_fuzz ${ARG_SOURCE})
  target_compile_options(kdx_${name}_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(kdx_${name}_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(kdx_${name}_fuzz PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY KDX_FUZZ_TARGETS kdx_${name}_fuzz)
endfunction()

# kdx_fuzz_build_test(): the one test that makes the fuzz build, the fixture every fuzz run needs.
# Declared once, before the test folders (a TEST check cannot see tests of other directories).
function(kdx_fuzz_build_test)
  find_program(KDX_CLANGXX clang++)
  if(NOT KDX_CLANGXX)
    return()
  endif()
  add_test(NAME fuzz_build COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz build)
  set_tests_properties(fuzz_build PROPERTIES
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    TIMEOUT 900
    FIXTURES_SETUP kdx_fuzz_build
    ENVIRONMENT "KDX_FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz")
endfunction()

# kdx_fuzz_test(name [SECONDS n]): a bounded run of kdx_<name>_fuzz over its corpus, after the fuzz
# build has been made once (the fixture) for every run.
function(kdx_fuzz_test name)
  cmake_parse_arguments(ARG "" "SECONDS" "" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  find_program(KDX_CLANGXX clang++)
  if(NOT KDX_CLANGXX)
    return()
  endif()
  add_test(NAME fuzz_${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz ${name} ${ARG_SECONDS})
  set_tests_properties(fuzz_${name} PROPERTIES
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    TIMEOUT 600
    FIXTURES_REQUIRED kdx_fuzz_build
    ENVIRONMENT "KDX_FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz")
endfunction()
