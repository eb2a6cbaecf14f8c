# Fuzz targets of the table kit and the settings file, run in CI for a bounded number of inputs
# from the seed corpus in tests/fuzz/corpus. With clang and its libFuzzer they are built by
# clang as a project of their own and mutate the corpus; without, the main compiler builds them
# as replay programs that run each seed once.
set(KNOT_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR}/fuzz)
set(KNOT_FUZZ_WORK ${CMAKE_BINARY_DIR}/fuzz-work)
find_program(KNOT_CLANGXX NAMES clang++ clang++-14)
set(knot_fuzz_libfuzzer OFF)
if(KNOT_CLANGXX)
  # Whether this clang links libFuzzer (its runtime is a package of its own).
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-probe.cpp
       "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(COMMAND ${KNOT_CLANGXX} -fsanitize=fuzzer ${CMAKE_BINARY_DIR}/fuzz-probe.cpp
                          -o ${CMAKE_BINARY_DIR}/fuzz-probe
                  RESULT_VARIABLE knot_fuzz_probe OUTPUT_QUIET ERROR_QUIET)
  if(knot_fuzz_probe EQUAL 0)
    set(knot_fuzz_libfuzzer ON)
  endif()
endif()

if(knot_fuzz_libfuzzer)
  include(ExternalProject)
  ExternalProject_Add(knot_fuzz
    SOURCE_DIR ${KNOT_FUZZ_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KNOT_CLANGXX} -DKNOT_SOURCE_DIR=${PROJECT_SOURCE_DIR}
               -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  set(knot_fuzz_tables ${CMAKE_BINARY_DIR}/fuzz/fuzz_tables)
  set(knot_fuzz_settings ${CMAKE_BINARY_DIR}/fuzz/fuzz_settings)
  # Bounded runs: new inputs go to the work directory, never into the sources.
  set(knot_fuzz_tables_args -runs=10000 -seed=1 -max_len=8192 -timeout=10)
  set(knot_fuzz_settings_args -runs=20000 -seed=1 -max_len=2048 -timeout=10)
else()
  foreach(target tables settings)
    if(target STREQUAL "tables")
      add_executable(fuzz_tables ${KNOT_FUZZ_DIR}/TableFuzz.cpp ${KNOT_FUZZ_DIR}/ReplayMain.cpp)
      target_link_libraries(fuzz_tables PRIVATE knot_storage)
    else()
      add_executable(fuzz_settings ${KNOT_FUZZ_DIR}/SettingsFuzz.cpp ${KNOT_FUZZ_DIR}/ReplayMain.cpp)
      target_link_libraries(fuzz_settings PRIVATE knot_platform)
    endif()
  endforeach()
  set(knot_fuzz_tables $<TARGET_FILE:fuzz_tables>)
  set(knot_fuzz_settings $<TARGET_FILE:fuzz_settings>)
endif()

foreach(target tables settings)
  file(MAKE_DIRECTORY ${KNOT_FUZZ_WORK}/${target})
  add_test(NAME fuzz_${target}
           COMMAND ${knot_fuzz_${target}} ${knot_fuzz_${target}_args} ${KNOT_FUZZ_WORK}/${target}
                   ${KNOT_FUZZ_DIR}/corpus/${target})
  set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 120 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
endforeach()
