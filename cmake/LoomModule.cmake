include(${CMAKE_CURRENT_LIST_DIR}/LoomAddModule.cmake)

# loom_module(CLASS SOURCES file... [COMMON file...] [LIBS target...])
#
# One of Loom's own plug-ins: loom_add_module() built into the modules folder, compiling in the
# named files of common/. No module links another.
function(loom_module class)
  cmake_parse_arguments(M "" "" "SOURCES;COMMON;LIBS" ${ARGN})
  string(REPLACE "~" "_tilde" target "${class}")
  set(common_sources "")
  foreach(file ${M_COMMON})
    list(APPEND common_sources ${CMAKE_SOURCE_DIR}/common/${file})
  endforeach()
  loom_add_module(${class} SOURCES ${M_SOURCES} ${common_sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/common)
  target_link_libraries(${target} PRIVATE ${M_LIBS})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${LOOM_MODULE_DIR})
  set_property(GLOBAL APPEND PROPERTY LOOM_MODULE_TARGETS ${target})
endfunction()

# loom_test(NAME SOURCES file... [LIBS target...]): a GoogleTest program run by ctest, built
# after every module so that tests can load any of them.
function(loom_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE loom_harness GTest::gtest GTest::gtest_main ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_property(GLOBAL APPEND PROPERTY LOOM_TEST_TARGETS ${name})
endfunction()

# loom_bench(NAME SOURCES file... [LIBS target...]): a Google Benchmark program run by `make bench`.
function(loom_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE loom_harness benchmark::benchmark ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY LOOM_BENCH_TARGETS ${name})
endfunction()
