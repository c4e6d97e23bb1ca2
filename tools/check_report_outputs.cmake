# gravelon-report's outputs beyond their content: a name that is no UTF-8
# is written under its own bytes, the numbers of a file follow one rule
# whatever the locale, and a failure names its cause.
# Usage: cmake -DTOOL=... -DDATA=... -DWORK=... -P check_report_outputs.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_CONFIG_HOME} "${WORK}/home/.config")
set(ENV{QT_QPA_PLATFORM} "offscreen")
set(project "${DATA}/topsoil_trench.ewd")

function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

# --- names that are no UTF-8: the bytes as given, in every way of writing
# (whole bytes, a device, a library that opens the file by name), also in
# a folder of such a name.
file(MAKE_DIRECTORY "${WORK}/names")
foreach(case "cut-fill;rep\\377.csv" "cut-fill;rep\\377.pdf" "cut-fill-summary;rep\\377.xlsx"
             "Grid Data;grid\\377.sqlite" "cut-fill;d\\377/rep.csv")
  list(GET case 0 report)
  list(GET case 1 name)
  # The shell makes the bytes: CMake's strings are text.
  execute_process(COMMAND sh -c "cd \"$1\" && mkdir -p \"$(printf 'd\\377')\" && exec \"$0\" \"$2\" \"$3\" \"$(printf \"$4\")\""
                          "${TOOL}" "${WORK}/names" "${project}" "${report}" "${name}"
                  RESULT_VARIABLE r ERROR_VARIABLE e)
  execute_process(COMMAND sh -c "cd \"$0\" && test -s \"$(printf \"$1\")\"" "${WORK}/names" "${name}" RESULT_VARIABLE there)
  if(NOT r EQUAL 0 OR NOT there EQUAL 0)
    fail("${name}: exit ${r}, written ${there}: ${e}")
  endif()
endforeach()
execute_process(COMMAND sh -c "cd \"$0\" && find . | LC_ALL=C grep -c \"$(printf '\\357\\277\\275')\"" "${WORK}/names"
                OUTPUT_VARIABLE mangled OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT mangled STREQUAL "0")
  fail("${mangled} names were written with a replacement character")
endif()

# The project itself under such a name, as OUT: refused, the project kept.
execute_process(COMMAND sh -c "cd \"$1\" && cp \"$2\" \"$(printf 'p\\377.csv')\" && \"$0\" \"$(printf 'p\\377.csv')\" cut-fill-summary \"$(printf 'p\\377.csv')\"; r=$?; cmp -s \"$2\" \"$(printf 'p\\377.csv')\" && exit $r; exit 99"
                        "${TOOL}" "${WORK}/names" "${project}"
                RESULT_VARIABLE r ERROR_VARIABLE e)
if(NOT r EQUAL 2 OR NOT e MATCHES "project file being reported")
  fail("the project as OUT under a name that is no UTF-8: exit ${r}: ${e}")
endif()

# --- numbers: a point whatever the locale's decimal separator. A locale
# with a decimal comma is made for the run (none may be installed).
find_program(LOCALEDEF localedef)
if(NOT LOCALEDEF)
  message(STATUS "localedef is missing: the locale check is skipped")
else()
  file(MAKE_DIRECTORY "${WORK}/locale")
  file(WRITE "${WORK}/locale/comma.src"
       "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\nEND LC_NUMERIC\n")
  execute_process(COMMAND "${LOCALEDEF}" -c -i "${WORK}/locale/comma.src" -f ANSI_X3.4-1968 "${WORK}/locale/xx_XX"
                  RESULT_VARIABLE r OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS "${WORK}/locale/xx_XX")
    message(STATUS "no locale could be made here (${r}): the locale check is skipped")
  else()
    foreach(report cut-fill cut-fill-summary stake)
      foreach(suffix csv txt)
        execute_process(COMMAND "${TOOL}" "${project}" ${report} "${WORK}/c.${suffix}" RESULT_VARIABLE r1)
        execute_process(COMMAND env "LOCPATH=${WORK}/locale" LC_ALL=xx_XX "${TOOL}" "${project}" ${report}
                                "${WORK}/comma.${suffix}" RESULT_VARIABLE r2 ERROR_VARIABLE e)
        file(READ "${WORK}/c.${suffix}" c)
        file(READ "${WORK}/comma.${suffix}" comma)
        if(NOT r1 EQUAL 0 OR NOT r2 EQUAL 0 OR NOT c STREQUAL comma OR NOT c MATCHES "[0-9][.][0-9]")
          fail("${report}.${suffix} under a locale with a decimal comma: exit ${r1} ${r2}: ${e}\n${comma}")
        endif()
      endforeach()
    endforeach()
  endif()
endif()

# --- failures name their cause, in one line of the tool's own.
function(one_line what reason)
  string(REGEX MATCHALL "\n" breaks "${e}")
  list(LENGTH breaks lines)
  if(NOT r EQUAL 2 OR NOT lines EQUAL 1 OR NOT e MATCHES "${reason}" OR e MATCHES "Unknown error|new page|ERROR")
    fail("${what}: exit ${r}, ${lines} lines: ${e}")
  endif()
endfunction()

# Past a file-size limit at any point of the file.
file(MAKE_DIRECTORY "${WORK}/limit")
# (The cut and fill report is some 24 KB as PDF, 9 KB as a workbook.)
foreach(case "pdf;1" "pdf;4" "pdf;16" "xlsx;1" "xlsx;4")
  list(GET case 0 format)
  list(GET case 1 kb)
  execute_process(COMMAND sh -c "ulimit -f ${kb}; exec \"$0\" \"$@\"" "${TOOL}" "${project}" cut-fill
                          "${WORK}/limit/out.${format}" RESULT_VARIABLE r ERROR_VARIABLE e TIMEOUT 300)
  one_line("${format} past ${kb} KB" "File too large")
endforeach()

# A disk that fills part way through a write.
foreach(case "pdf;12" "xlsx;4" "csv;4")
  list(GET case 0 format)
  list(GET case 1 kb)
  execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/nearly_full_disk.sh" "${TOOL}" "${project}" cut-fill
                          ${format} ${kb} "${WORK}/full" OUTPUT_VARIABLE out TIMEOUT 600)
  if(out MATCHES "no-namespace")
    message(STATUS "no file system can be mounted here: the nearly full disk is skipped")
    break()
  endif()
  if(NOT out MATCHES "^exit ([0-9]+)\n(.*)$")
    fail("nearly full disk, ${format}: ${out}")
    continue()
  endif()
  set(r "${CMAKE_MATCH_1}")
  set(e "${CMAKE_MATCH_2}")
  one_line("nearly full disk, ${format}" "No space left on device")
endforeach()
