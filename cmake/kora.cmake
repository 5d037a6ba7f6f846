# kora_library(NAME DIR DEPS...): a static library of every .cpp in DIR.
# Component and remote-call registration runs from static initialisers, so the libraries are linked whole.
function(kora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  # Our own libraries are always linked whole, also transitively, so a target never sees one both ways.
  set(deps)
  foreach(dep ${ARG_DEPS})
    if(dep MATCHES "^kora_")
      list(APPEND deps "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC kora_options ${deps} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Link game and platform libraries so that no registration is dropped by the linker.
function(kora_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# kora_test(NAME LIBS...): one GoogleTest binary of every .cpp in the calling folder.
function(kora_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  kora_link_whole(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE kora_options GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "KORA_CONTENT=${PROJECT_SOURCE_DIR}/content")
endfunction()

# kora_bench(NAME SOURCES... LIBS lib...): a Google Benchmark binary, built by the `benchmarks` target.
function(kora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kora_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE kora_options benchmark::benchmark)
  add_dependencies(benchmarks ${name})
endfunction()
