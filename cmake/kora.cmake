# Our libraries in a link list, higher ones (defined later) first, then everything else in its given order.
# Libraries are defined bottom-up, so this order never asks the linker to see one of ours twice.
function(kora_order_deps out)
  get_property(all GLOBAL PROPERTY KORA_LIBRARIES)
  set(ours)
  set(others)
  foreach(dep ${ARGN})
    list(FIND all "${dep}" index)
    if(index GREATER -1)
      list(APPEND ours "${index}")
    else()
      list(APPEND others "${dep}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES ours)
  list(SORT ours COMPARE NATURAL ORDER DESCENDING)
  set(ordered)
  foreach(index ${ours})
    list(GET all ${index} lib)
    list(APPEND ordered ${lib})
  endforeach()
  set(${out} ${ordered} ${others} PARENT_SCOPE)
endfunction()

# kora_library(NAME DIR DEPS...): a static library of every .cpp in DIR.
# Component and remote-call registration runs from static initialisers, so the libraries are linked whole.
function(kora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no sources yet, not built")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  kora_order_deps(deps ${ARG_DEPS})
  target_link_libraries(${name} PUBLIC kora_options ${deps} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY KORA_LIBRARIES ${name})
endfunction()

# Link game and platform libraries so that no registration is dropped by the linker: every one of our
# libraries that ends up on the target's link line (directly or through another) is linked whole, and once.
function(kora_link_whole target)
  kora_order_deps(libs ${ARGN})
  target_link_libraries(${target} PRIVATE ${libs})
  get_property(all GLOBAL PROPERTY KORA_LIBRARIES)
  string(JOIN "," whole ${all})
  set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${whole}")
endfunction()

# kora_test(NAME LIBS...): one GoogleTest binary of every .cpp in the calling folder. A folder may set
# KORA_TEST_PROPERTIES (test properties such as TIMEOUT 120) before the call.
function(kora_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no tests yet, not built")
    return()
  endif()
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib})
      message(STATUS "${name}: ${lib} is not built, so neither are its tests")
      return()
    endif()
  endforeach()
  add_executable(${name} ${sources})
  kora_link_whole(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE kora_options GTest::gtest GTest::gtest_main GTest::gmock)
  # Shared test helpers are included as "tests/common/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ${KORA_TEST_PROPERTIES}
    ENVIRONMENT "KORA_CONTENT=${PROJECT_SOURCE_DIR}/content;KORA_NAV_CACHE=${PROJECT_BINARY_DIR}/test-navmesh-cache")
endfunction()

# kora_bench(NAME SOURCES... LIBS lib...): a Google Benchmark binary, built by the `benchmarks` target.
function(kora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kora_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE kora_options benchmark::benchmark)
  add_dependencies(benchmarks ${name})
endfunction()
