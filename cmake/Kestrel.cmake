# Project-wide compile settings and the helpers every directory uses.
add_library(kestrel_options INTERFACE)
target_compile_options(kestrel_options INTERFACE -Wall -Wextra -Wpedantic)
if(KESTREL_WERROR)
  target_compile_options(kestrel_options INTERFACE -Werror)
endif()
if(KESTREL_SANITIZE)
  target_compile_options(kestrel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kestrel_options INTERFACE -fsanitize=address,undefined)
endif()
# Includes are written from the tree's roots: "platform/core/GameObject.h", "server/relay/Room.h".
target_include_directories(kestrel_options INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
target_compile_definitions(kestrel_options INTERFACE
  KESTREL_VERSION="${PROJECT_VERSION}"
  KESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# kestrel_library(NAME <target> [DEPS ...]): one library from the *.cpp files of the current directory.
function(kestrel_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_link_libraries(${ARG_NAME} PUBLIC kestrel_options ${ARG_DEPS})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_link_libraries(${ARG_NAME} INTERFACE kestrel_options ${ARG_DEPS})
  endif()
endfunction()

# kestrel_tests(NAME <target> [SERIAL] [TIMEOUT <seconds>] [DEPS ...]): one gtest binary from the *.cpp
# files of the current directory. SERIAL: its tests run while no other test runs (real-time network
# tests, whose pacing a loaded machine would break). TIMEOUT: a longer limit than the preset's for
# binaries holding whole battles, which take ten times longer under the sanitizers.
function(kestrel_tests)
  cmake_parse_arguments(ARG "SERIAL" "NAME;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${ARG_NAME}: no test sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE kestrel_options kestrel_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  set(timeout_property)
  if(ARG_TIMEOUT)
    set(timeout_property TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "KESTREL_CONTENT_DIR=${CMAKE_SOURCE_DIR}/content" RUN_SERIAL ${serial} ${timeout_property})
endfunction()

# kestrel_program_test(NAME <test> [EXIT <code>] [OUTPUT <regex>] [NO_OUTPUT <regex>] COMMAND <program> [args...]):
# a test of a whole program that passes only on the given exit code (0 unless said) and, when given,
# output matching OUTPUT and none matching NO_OUTPUT. <program> may be a target name.
function(kestrel_program_test)
  cmake_parse_arguments(ARG "" "NAME;EXIT;OUTPUT;NO_OUTPUT" "COMMAND" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "kestrel_program_test needs NAME and COMMAND")
  endif()
  if(NOT DEFINED ARG_EXIT)
    set(ARG_EXIT 0)
  endif()
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  set(checks -DEXIT=${ARG_EXIT})
  if(DEFINED ARG_OUTPUT)
    list(APPEND checks "-DOUTPUT=${ARG_OUTPUT}")
  endif()
  if(DEFINED ARG_NO_OUTPUT)
    list(APPEND checks "-DNO_OUTPUT=${ARG_NO_OUTPUT}")
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${CMAKE_COMMAND} ${checks} -P ${PROJECT_SOURCE_DIR}/cmake/RunProgram.cmake
    -- ${program} ${ARG_COMMAND})
endfunction()
