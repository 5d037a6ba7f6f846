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
  target_link_libraries(${name} PUBLIC kora_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY KORA_LIBRARIES ${name})
endfunction()

# Link game and platform libraries so that no registration is dropped by the linker: every one of our
# libraries that ends up on the target's link line (directly or through another) is linked whole. A library
# linked whole must appear once: list dependents before their dependencies (kora_ui before kora_engine),
# in DEPS as well, or just the top library.
function(kora_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  get_property(all GLOBAL PROPERTY KORA_LIBRARIES)
  string(JOIN "," libs ${all})
  set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${libs}")
endfunction()

# kora_test(NAME LIBS...): one GoogleTest binary of every .cpp in the calling folder.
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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "KORA_CONTENT=${PROJECT_SOURCE_DIR}/content;KORA_NAV_CACHE=${PROJECT_BINARY_DIR}/test-navmesh-cache")
endfunction()

# kora_bench(NAME SOURCES... LIBS lib...): a Google Benchmark binary, built by the `benchmarks` target.
function(kora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kora_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE kora_options benchmark::benchmark)
  add_dependencies(benchmarks ${name})
endfunction()
