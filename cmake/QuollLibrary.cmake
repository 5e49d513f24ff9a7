# quoll_library(NAME DIR DEPS...): a static library of every .cpp in DIR
# (not recursive), headers included as "<dir>/<file>.h" from the source root.
function(quoll_library name)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${Q_DEPS})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${Q_DEPS})
  endif()
endfunction()

# quoll_test_suite(NAME DEPS...): one GoogleTest executable of every .cpp in
# the current folder, registered with CTest test by test. Each runs with HOME
# and XDG_CONFIG_HOME in build/<preset>/test-home (tests/support/test_home/).
function(quoll_test_suite name)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/test_home/test_home.cpp)
  # Test libraries loaded with dlopen call back into the exported functions.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${name} PRIVATE ${Q_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE QUOLL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             QUOLL_TEST_HOME="${CMAKE_BINARY_DIR}/test-home")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
