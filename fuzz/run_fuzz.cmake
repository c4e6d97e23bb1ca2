# Configures, builds and runs one fuzzer for a bounded time.
#   cmake -DSOURCE_DIR=<repo> -DBUILD_DIR=<dir> -DCLANGXX=<clang++> [-DFUZZER=fuzz_project_reader]
#         [-DSECONDS=45] [-DTIMEOUT=10] [-DRSS_MB=2048] [-DSEEDS=<more seed folders>] -P run_fuzz.cmake
# Prints "fuzzing skipped" (the test then counts as skipped) without clang.
if(NOT CLANGXX)
  message("fuzzing skipped: clang++ was not found")
  return()
endif()
if(NOT FUZZER)
  set(FUZZER fuzz_project_reader)
endif()
if(NOT SECONDS)
  set(SECONDS 45)
endif()
if(NOT TIMEOUT)
  set(TIMEOUT 10)
endif()
if(NOT RSS_MB)
  set(RSS_MB 2048)
endif()
if(DEFINED ENV{GRAVELON_FUZZ_SECONDS})
  set(SECONDS $ENV{GRAVELON_FUZZ_SECONDS})
endif()

cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/fuzz -B ${BUILD_DIR} -G Ninja
                        -DCMAKE_CXX_COMPILER=${CLANGXX}
                RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "configuring the fuzz build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j ${_cores} --target ${FUZZER} RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "building the fuzz target failed")
endif()

# New inputs the fuzzer finds go into a working corpus; the seeds stay as they are.
# The document lives from one input to the next, so the records it holds are
# no leak; leaks are the unit tests' to find (they run under LeakSanitizer).
set(_work ${BUILD_DIR}/corpus-${FUZZER})
set(_artifacts ${BUILD_DIR}/artifacts-${FUZZER}/)
file(MAKE_DIRECTORY ${_work} ${_artifacts})
execute_process(COMMAND ${BUILD_DIR}/${FUZZER}
                        -max_total_time=${SECONDS} -timeout=${TIMEOUT} -rss_limit_mb=${RSS_MB} -max_len=16384
                        -print_final_stats=1 -detect_leaks=0 -artifact_prefix=${_artifacts}
                        ${_work} ${SOURCE_DIR}/fuzz/corpus ${SEEDS}
                RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "the fuzzer found a failing input (see ${_artifacts}); make it a test in tests/document")
endif()
