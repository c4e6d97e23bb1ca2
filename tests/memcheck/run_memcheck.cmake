# Builds the scripted window session without sanitizers, in a build tree of
# its own, and runs it under valgrind's memcheck: memory that Qt's own
# (uninstrumented) code reads or writes after it was freed escapes the
# sanitizers, not memcheck. Memcheck cannot run a sanitized program, hence
# the second tree.
#   cmake -DSOURCE_DIR=<repo> -DBUILD_DIR=<dir> -DVALGRIND=<valgrind> [-DJOBS=3] -P run_memcheck.cmake
# Prints "memcheck skipped" (the test then counts as skipped) without valgrind.
if(NOT VALGRIND)
  message("memcheck skipped: valgrind was not found")
  return()
endif()
if(NOT JOBS)
  set(JOBS 3)
endif()
if(DEFINED ENV{GRAVELON_MEMCHECK_JOBS})
  set(JOBS $ENV{GRAVELON_MEMCHECK_JOBS})
endif()

# Line tables only (-g1): the reports still name functions and lines, and the
# tree stays small beside the sanitizer build.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
                        -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                        -DGRAVELON_SANITIZE=OFF -DGRAVELON_WERROR=OFF
                        -DGRAVELON_BUILD_BENCH=OFF
                OUTPUT_QUIET RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "configuring the memcheck build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j ${JOBS} --target memcheck_session
                RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "building memcheck_session failed")
endif()

# Leaks are the sanitizer build's to find; here every invalid read, write or
# free, and every use of an uninitialised value, fails the run.
execute_process(COMMAND ${VALGRIND} --tool=memcheck --error-exitcode=99 --leak-check=no --num-callers=40
                        --track-origins=yes --suppressions=${SOURCE_DIR}/tests/memcheck/valgrind.supp
                        ${BUILD_DIR}/bin/memcheck_session
                RESULT_VARIABLE _rc)
if(_rc EQUAL 99)
  message(FATAL_ERROR "memcheck found memory errors in the window session (above)")
elseif(_rc)
  message(FATAL_ERROR "the window session failed under memcheck (exit ${_rc})")
endif()
