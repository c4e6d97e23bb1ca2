# Runs gravelon-report on the projects of tests/data/calc and checks that the
# printed cut and fill reports carry the quantities gravelon-calc works out
# for the same files, that the spreadsheet holds numbers, that the CSV takes
# the separator of the settings file, and that failures give one line and
# exit status 2.
# Usage: cmake -DTOOL=... -DCALC=... -DDATA=... -DWORK=... -P check_gravelon_report.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_CONFIG_HOME} "${WORK}/home/.config")
set(ENV{QT_QPA_PLATFORM} "offscreen")

function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

find_program(PDFTOTEXT pdftotext)
find_program(UNZIP unzip)
if(NOT PDFTOTEXT OR NOT UNZIP)
  message(FATAL_ERROR "pdftotext and unzip are needed (scripts/install-deps.sh installs them)")
endif()

# A JSON number rounded to `decimals` (0 to 3) places, as the report prints it.
function(rounded out value decimals)
  if(NOT value MATCHES "^(-?)([0-9]+)(\\.([0-9]*))?")
    set(${out} "?" PARENT_SCOPE)
    return()
  endif()
  set(sign "${CMAKE_MATCH_1}")
  set(int "${CMAKE_MATCH_2}")
  set(frac "${CMAKE_MATCH_4}0000")
  math(EXPR keep "${decimals} + 1")
  string(SUBSTRING "${frac}" 0 ${keep} digits)
  math(EXPR scaled "(${int}${digits} + 5) / 10")
  math(EXPR p "1")
  foreach(i RANGE 1 ${decimals})
    if(decimals GREATER 0)
      math(EXPR p "${p} * 10")
    endif()
  endforeach()
  math(EXPR whole "${scaled} / ${p}")
  math(EXPR part "${scaled} % ${p}")
  if(decimals GREATER 0)
    string(LENGTH "${part}" n)
    while(n LESS decimals)
      set(part "0${part}")
      math(EXPR n "${n} + 1")
    endwhile()
    set(${out} "${sign}${whole}.${part}" PARENT_SCOPE)
  else()
    set(${out} "${sign}${whole}" PARENT_SCOPE)
  endif()
endfunction()

function(pdf_text out pdf)
  execute_process(COMMAND "${PDFTOTEXT}" -layout "${pdf}" - OUTPUT_VARIABLE t RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    fail("pdftotext ${pdf}: ${r}")
  endif()
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

# --- the list
execute_process(COMMAND "${TOOL}" --list OUTPUT_VARIABLE names RESULT_VARIABLE r)
if(NOT r EQUAL 0 OR NOT names MATCHES "cut-fill\n" OR NOT names MATCHES "cut-fill-summary\n")
  fail("--list: ${r}: ${names}")
endif()
foreach(name 3d plan-cut-fill takeoff)
  if(NOT names MATCHES "(^|\n)${name}\n")
    fail("--list does not name ${name}")
  endif()
endforeach()

# --- the totals of gravelon-calc in both cut and fill reports
foreach(project topsoil_trench level_fill)
  execute_process(COMMAND "${CALC}" "${DATA}/${project}.ewd" OUTPUT_VARIABLE json RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    fail("gravelon-calc ${project}: ${r}")
    continue()
  endif()
  foreach(report cut-fill cut-fill-summary)
    set(pdf "${WORK}/${project}-${report}.pdf")
    execute_process(COMMAND "${TOOL}" "${DATA}/${project}.ewd" ${report} "${pdf}" RESULT_VARIABLE r ERROR_VARIABLE e)
    if(NOT r EQUAL 0 OR NOT e STREQUAL "")
      fail("${project} ${report}: exit ${r}: ${e}")
      continue()
    endif()
    pdf_text(text "${pdf}")
    # Volumes with one decimal (the default), the balance with two.
    foreach(path "subsoil;cut" "subsoil;fill")
      string(JSON v GET "${json}" ${path})
      rounded(want "${v}" 1)
      if(NOT text MATCHES "Subsoil[^\n]*\n.*[ \n]${want} CY")
        fail("${project} ${report}: ${path} ${want} CY not printed")
      endif()
    endforeach()
    string(JSON strip GET "${json}" topsoil strip)
    rounded(want "${strip}" 1)
    if(NOT strip STREQUAL "0" AND NOT text MATCHES "Strip: +${want} CY")
      fail("${project} ${report}: topsoil strip ${want} CY not printed")
    endif()
    string(JSON depth GET "${json}" balance depth)
    string(JSON direction GET "${json}" balance direction)
    rounded(want "${depth}" 2)
    if(NOT text MATCHES "${direction} proposed elevations by +${want} ft")
      fail("${project} ${report}: balance ${direction} ${want} ft not printed")
    endif()
    if(NOT text MATCHES "Page: 1" OR NOT text MATCHES "${project}.ewd")
      fail("${project} ${report}: footer without page or file name")
    endif()
  endforeach()
endforeach()

# The square report's total line sums the squares to the same cut.
pdf_text(text "${WORK}/topsoil_trench-cut-fill.pdf")
if(NOT text MATCHES "Total +555.6 +555.6 +370.4 +185.2 +185.2 +370.4")
  fail("topsoil_trench cut-fill: total line missing")
endif()

# --- the trench report carries the trench cut gravelon-calc works out
execute_process(COMMAND "${CALC}" "${DATA}/topsoil_trench.ewd" OUTPUT_VARIABLE json)
string(JSON cut GET "${json}" trenches cut)
rounded(want "${cut}" 1)
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" trench "${WORK}/trench.pdf" RESULT_VARIABLE r)
pdf_text(text "${WORK}/trench.pdf")
if(NOT r EQUAL 0 OR NOT text MATCHES "Cut: +${want} CY" OR NOT text MATCHES "Flat Bottom Drain")
  fail("trench: exit ${r}; cut ${want} CY not printed")
endif()
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" stake "${WORK}/stake.pdf" RESULT_VARIABLE r)
pdf_text(text "${WORK}/stake.pdf")
if(NOT r EQUAL 0 OR NOT text MATCHES "K11 +100.00 +100.00 +0.00" OR NOT text MATCHES "Stake Report")
  fail("stake: exit ${r}; the last node inside the boundary not printed")
endif()

# --- the spreadsheet holds numbers
set(xlsx "${WORK}/summary.xlsx")
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" cut-fill-summary "${xlsx}" RESULT_VARIABLE r)
execute_process(COMMAND "${UNZIP}" -p "${xlsx}" xl/worksheets/sheet1.xml OUTPUT_VARIABLE sheet)
if(NOT r EQUAL 0 OR NOT sheet MATCHES "<c r=\"[A-Z]+[0-9]+\"( s=\"[0-9]+\")?><v>370.4</v></c>")
  fail("summary.xlsx: exit ${r}; no numeric cell of 370.4 in ${sheet}")
endif()

# --- the grid-data export: the squares with the lines above and below them
execute_process(COMMAND "${TOOL}" --list OUTPUT_VARIABLE names)
if(NOT names MATCHES "\ngrid-data\n" OR names MATCHES "Grid Data")
  fail("--list does not offer grid-data by its one name: ${names}")
endif()
execute_process(COMMAND "${CALC}" "${DATA}/topsoil_trench.ewd" OUTPUT_VARIABLE json)
string(JSON direction GET "${json}" balance direction)
set(txt "${WORK}/grid.txt")
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" "Grid Data" "${txt}" RESULT_VARIABLE r ERROR_VARIABLE e)
file(READ "${txt}" t)
# CMake's expressions do not match a carriage return: lines end in LF here.
string(REPLACE "\r\n" "\n" t "${t}")
if(NOT r EQUAL 0 OR NOT t MATCHES "^\nScale: \t[^\n]*\nSquare Size: \t[0-9]+\n\n"
   OR NOT t MATCHES "\nStake dimension is calculated after topsoil strip[.]\n"
   OR NOT t MATCHES "\n   ${direction} proposed elevations by \t\t\t[0-9.]+\tft\n"
   OR NOT t MATCHES "\nFile: [^\n]*topsoil_trench[.]ewd\n$")
  fail("grid.txt: exit ${r}: ${e}: ${t}")
endif()
# The stake report of the same tool says the same of its stakes; the old
# name of the export is the new one's alias.
pdf_text(stakes "${WORK}/stake.pdf")
if(NOT stakes MATCHES "after topsoil strip")
  fail("stake.pdf does not say its stakes are after the strip")
endif()
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" grid-data "${WORK}/grid2.txt" RESULT_VARIABLE r)
file(READ "${WORK}/grid2.txt" t2)
string(REPLACE "\r\n" "\n" t2 "${t2}")
if(NOT r EQUAL 0 OR NOT t2 STREQUAL t)
  fail("grid-data and Grid Data differ: exit ${r}")
endif()
find_program(SQLITE3 sqlite3)
if(SQLITE3)
  set(db "${WORK}/grid.sqlite")
  execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" "Grid Data" "${db}" RESULT_VARIABLE r)
  execute_process(COMMAND "${SQLITE3}" "${db}" "SELECT count(*) FROM EXPORT_TABLE;" OUTPUT_VARIABLE n)
  # As many records as the text export has lines between its captions and its footer.
  file(STRINGS "${txt}" squares REGEX "^[A-Z]+[0-9]+ +[0-9-]")
  list(LENGTH squares want)
  string(STRIP "${n}" n)
  if(NOT r EQUAL 0 OR NOT n EQUAL want OR n EQUAL 0)
    fail("grid.sqlite: exit ${r}: ${n} records, ${want} squares")
  endif()
endif()
set(ods "${WORK}/grid.ods")
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" "Grid Data" "${ods}" RESULT_VARIABLE r)
execute_process(COMMAND "${UNZIP}" -p "${ods}" content.xml OUTPUT_VARIABLE content)
if(NOT r EQUAL 0 OR NOT content MATCHES "table:name=\"Sheet 1\"" OR NOT content MATCHES "office:value-type=\"float\"")
  fail("grid.ods: exit ${r}")
endif()
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" "Grid Data" "${WORK}/grid.pdf" RESULT_VARIABLE r)
pdf_text(text "${WORK}/grid.pdf")
if(NOT r EQUAL 0 OR NOT text MATCHES "Page 1 of [0-9]+" OR NOT text MATCHES "Stake dimension is calculated")
  fail("grid.pdf: exit ${r}")
endif()

# --- CSV: comma by default, tab when the settings file says so
set(csv "${WORK}/squares.csv")
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" cut-fill "${csv}" RESULT_VARIABLE r)
file(READ "${csv}" t)
if(NOT r EQUAL 0 OR NOT t MATCHES "\nB2,0.50,7.4,7.4,7.4,0.0,0.0,7.4,20.00,20.00[\r\n]")
  fail("squares.csv with commas: ${r}")
endif()
file(WRITE "${WORK}/home/Documents/Hollenbrak/Gravelon/Gravelon.ini"
     "[Main Form]\r\nCSV Separator is Comma=0\r\nExport Report Headers=0\r\n")
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" cut-fill "${csv}" RESULT_VARIABLE r)
file(READ "${csv}" t)
if(NOT r EQUAL 0 OR NOT t MATCHES "^A1\tO.B.\t1.2\t" OR t MATCHES "Total")
  fail("squares.csv with tabs and no headers: ${r}: ${t}")
endif()
# The summary has no rows of its own: without headers it keeps its lines;
# the text file starts with the rows, not the title.
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" cut-fill-summary "${csv}" RESULT_VARIABLE r)
file(READ "${csv}" t)
if(NOT r EQUAL 0 OR NOT t MATCHES "Total Cut:\t555.6\t" OR t MATCHES "Page:" OR t MATCHES "Cut and Fill Summary")
  fail("summary.csv with tabs and no headers: ${r}: ${t}")
endif()
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" cut-fill "${WORK}/squares.txt" RESULT_VARIABLE r)
file(READ "${WORK}/squares.txt" t)
if(NOT r EQUAL 0 OR NOT t MATCHES "^A1 " OR t MATCHES "Cut and Fill Report")
  fail("squares.txt without headers: ${r}: ${t}")
endif()

# --- the section reports: drawn pictures, so the file is what is checked
execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" cross-sections "${WORK}/sections.pdf" RESULT_VARIABLE r)
file(SIZE "${WORK}/sections.pdf" size)
if(NOT r EQUAL 0 OR size LESS 10000)
  fail("cross-sections: exit ${r}, ${size} bytes")
endif()

# --- the pictures: the 3-D captions with the page's decimals, the plan
# map's node labels as text, an empty take-off's note
execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" 3d "${WORK}/3d.pdf" RESULT_VARIABLE r)
pdf_text(text "${WORK}/3d.pdf")
if(NOT r EQUAL 0 OR NOT text MATCHES "100\\.0 +101\\.0 +102\\.0")
  fail("3d: exit ${r}; captions 100.0 101.0 102.0 not printed: ${text}")
endif()
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" plan-cut-fill "${WORK}/plan.pdf" RESULT_VARIABLE r)
pdf_text(text "${WORK}/plan.pdf")
if(NOT r EQUAL 0 OR NOT text MATCHES "Plan Cut/Fill Report" OR NOT text MATCHES "K11" OR NOT text MATCHES "F0\\.00"
   OR text MATCHES "A1 ")
  fail("plan-cut-fill: exit ${r}; node labels not printed: ${text}")
endif()
# Without the elevations the settings file's "Elevations" box turned off:
# the square names and depths only (the colour bar keeps its three captions).
string(REGEX MATCHALL "100\\.00" before "${text}")
file(APPEND "${WORK}/home/Documents/Hollenbrak/Gravelon/Gravelon.ini" "[Plan Cut/Fill]\r\nPrint Elevations=0\r\n")
execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" plan-cut-fill "${WORK}/plan.pdf" RESULT_VARIABLE r)
pdf_text(text "${WORK}/plan.pdf")
string(REGEX MATCHALL "100\\.00" after "${text}")
list(LENGTH before was)
list(LENGTH after now)
if(NOT r EQUAL 0 OR NOT text MATCHES "K11" OR NOT text MATCHES "F0\\.00" OR NOT now LESS 4 OR NOT was GREATER 100)
  fail("plan-cut-fill without elevations: exit ${r}; ${was} elevations before, ${now} after")
endif()
# The HTML pages carry their pictures.
foreach(report plan-cut-fill 3d takeoff)
  execute_process(COMMAND "${TOOL}" "${DATA}/topsoil_trench.ewd" ${report} "${WORK}/${report}.html" RESULT_VARIABLE r)
  file(READ "${WORK}/${report}.html" html)
  if(NOT r EQUAL 0 OR NOT html MATCHES "<img src=\"data:image/png;base64,[A-Za-z0-9+/]+=*\"")
    fail("${report}.html: exit ${r}; no picture")
  endif()
endforeach()
# The take-off prints the grid and the boundaries, as its dialog opens;
# --layers chooses others, here every layer with the contours' elevations.
execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" takeoff "${WORK}/takeoff-default.pdf" RESULT_VARIABLE r)
pdf_text(plain "${WORK}/takeoff-default.pdf")
execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" takeoff "${WORK}/takeoff-all.pdf" --layers all
                RESULT_VARIABLE r2 ERROR_VARIABLE e2)
pdf_text(all "${WORK}/takeoff-all.pdf")
string(REGEX MATCHALL "[0-9]+[.][0-9][0-9]" plain_numbers "${plain}")
string(REGEX MATCHALL "[0-9]+[.][0-9][0-9]" all_numbers "${all}")
list(LENGTH plain_numbers np)
list(LENGTH all_numbers na)
if(NOT r EQUAL 0 OR NOT r2 EQUAL 0 OR NOT np EQUAL 0 OR na EQUAL 0 OR NOT all MATCHES "A1")
  fail("takeoff --layers all: exit ${r} ${r2}: ${e2}: ${np} elevations by default, ${na} with every layer")
endif()
execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" takeoff "${WORK}/x.pdf" --layers grid,rivers
                RESULT_VARIABLE r ERROR_VARIABLE e)
if(NOT r EQUAL 2 OR NOT e MATCHES "rivers" OR NOT e MATCHES "existing-contours" OR EXISTS "${WORK}/x.pdf")
  fail("--layers grid,rivers: ${e}")
endif()
execute_process(COMMAND "${TOOL}" "${DATA}/flat_boundary.ewd" takeoff "${WORK}/takeoff.pdf" RESULT_VARIABLE r ERROR_VARIABLE e)
pdf_text(text "${WORK}/takeoff.pdf")
string(REGEX REPLACE "[ \n]+" " " text "${text}")
if(NOT r EQUAL 0 OR NOT e STREQUAL "" OR NOT text MATCHES "nothing to draw")
  fail("takeoff of a project without extent: exit ${r}: ${e}: ${text}")
endif()

# --- failures: one line, exit status 2
function(expect_refused what)
  string(REGEX MATCHALL "\n" breaks "${e}")
  list(LENGTH breaks lines)
  if(NOT r EQUAL 2 OR NOT lines EQUAL 1)
    fail("${what}: exit ${r}, ${lines} lines: ${e}")
  endif()
endfunction()
foreach(case "${DATA}/level_fill.ewd;soil-analysis;${WORK}/x.pdf"
             "${DATA}/flat_boundary.ewd;cut-fill;${WORK}/x.pdf"
             "${WORK}/missing.ewd;cut-fill;${WORK}/x.pdf"
             "${DATA}/level_fill.ewd;cut-fill;${WORK}/no/such/folder/x.pdf"
             "${DATA}/level_fill.ewd;no-such-report;${WORK}/x.pdf"
             "${DATA}/level_fill.ewd;cut-fill;${WORK}/x.doc"
             "${DATA}/level_fill.ewd;3d;${WORK}/x.csv"
             "${DATA}/level_fill.ewd;Grid Data;${WORK}/x.doc"
             "${DATA}/level_fill.ewd;Grid Data;${WORK}/no/such/folder/x.pdf"
             # a quantity that would not be finite is not printed
             "${DATA}/unusable_trench_width.ewd;trench;${WORK}/x.pdf"
             "${DATA}/unusable_trench_slope.ewd;trench;${WORK}/x.pdf"
             "${DATA}/unusable_layer_depth.ewd;cut-fill-summary;${WORK}/x.pdf"
             "${DATA}/grid_no_node_inside.ewd;cut-fill;${WORK}/x.pdf")
  execute_process(COMMAND "${TOOL}" ${case} RESULT_VARIABLE r ERROR_VARIABLE e)
  expect_refused("${case}")
endforeach()
if(EXISTS "${WORK}/x.pdf")
  fail("a failed run left x.pdf behind")
endif()

# --- hostile outputs and inputs: each fails with one line and exit status 2,
# leaving what was there as it was.
set(hostile "${WORK}/hostile")
file(MAKE_DIRECTORY "${hostile}")

# Past a file-size limit (as on a full disk): the reason, the previous file
# kept, no temporary file left, and no signal ending the tool.
foreach(format csv txt rtf html pdf xlsx)
  file(WRITE "${hostile}/limit.${format}" "previous")
  execute_process(COMMAND sh -c "ulimit -f 2; exec \"$0\" \"$@\"" "${TOOL}" "${DATA}/topsoil_trench.ewd" cut-fill
                          "${hostile}/limit.${format}" RESULT_VARIABLE r ERROR_VARIABLE e TIMEOUT 300)
  # The workbook library has its say on standard error first: the limit
  # holds for the memory it writes to as well.
  if(NOT format MATCHES "^xlsx$")
    expect_refused("file-size limit, ${format}")
  endif()
  file(READ "${hostile}/limit.${format}" kept)
  file(GLOB left "${hostile}/limit.${format}?*")
  if(NOT r EQUAL 2 OR NOT kept STREQUAL "previous" OR left OR NOT e MATCHES "File too large")
    fail("file-size limit, ${format}: '${kept}' kept, left ${left}: ${e}")
  endif()
endforeach()

# A full disk, where a small file system can be mounted for the test.
execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/full_disk_reports.sh" "${TOOL}" "${DATA}/topsoil_trench.ewd"
                        "${hostile}/full" OUTPUT_VARIABLE full RESULT_VARIABLE r TIMEOUT 600)
if(full MATCHES "no-namespace")
  message(STATUS "no file system can be mounted here; the full disk is left to the file-size limit")
else()
  foreach(format csv txt rtf html pdf xlsx)
    if(NOT full MATCHES "(^|\n)${format} 2 previous 0 1\n")
      fail("full disk, ${format}: ${full}")
    endif()
  endforeach()
endif()

# A FIFO or a device at OUT is refused untouched, in every format.
execute_process(COMMAND mkfifo "${hostile}/pipe")
file(CREATE_LINK /dev/null "${hostile}/null" SYMBOLIC)
foreach(format csv txt rtf html pdf xlsx)
  foreach(name pipe null)
    file(CREATE_LINK "${hostile}/${name}" "${hostile}/${name}.${format}" SYMBOLIC)
    execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" cut-fill-summary "${hostile}/${name}.${format}"
                    RESULT_VARIABLE r ERROR_VARIABLE e TIMEOUT 300)
    expect_refused("${name}.${format}")
    if(NOT e MATCHES "not a regular file")
      fail("${name}.${format}: ${e}")
    endif()
  endforeach()
endforeach()
file(CREATE_LINK "${hostile}/pipe" "${hostile}/pipe.sqlite" SYMBOLIC)
execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" "Grid Data" "${hostile}/pipe.sqlite" RESULT_VARIABLE r
                ERROR_VARIABLE e TIMEOUT 300)
expect_refused("pipe.sqlite")
execute_process(COMMAND test -p "${hostile}/pipe" RESULT_VARIABLE still_fifo)
if(NOT still_fifo EQUAL 0)
  fail("the FIFO was replaced")
endif()

# The project itself as OUT, by its name, a link or a hard link.
file(COPY_FILE "${DATA}/level_fill.ewd" "${hostile}/proj.csv")
file(CREATE_LINK "${hostile}/proj.csv" "${hostile}/soft.csv" SYMBOLIC)
file(CREATE_LINK "${hostile}/proj.csv" "${hostile}/hard.csv")
foreach(out proj.csv soft.csv hard.csv)
  execute_process(COMMAND "${TOOL}" "${hostile}/proj.csv" cut-fill-summary "${hostile}/${out}" RESULT_VARIABLE r
                  ERROR_VARIABLE e)
  expect_refused("the project as ${out}")
  if(NOT e MATCHES "project file being reported")
    fail("the project as ${out}: ${e}")
  endif()
endforeach()
file(SHA256 "${DATA}/level_fill.ewd" want)
file(SHA256 "${hostile}/proj.csv" have)
if(NOT have STREQUAL want)
  fail("the project was written over")
endif()

# A FIFO or a device as the project file: refused at once, not waited on.
foreach(input "${hostile}/pipe" /dev/zero)
  execute_process(COMMAND "${TOOL}" "${input}" cut-fill "${hostile}/x.pdf" RESULT_VARIABLE r ERROR_VARIABLE e
                  TIMEOUT 120)
  expect_refused("${input} as the project")
  execute_process(COMMAND "${CALC}" "${input}" RESULT_VARIABLE r ERROR_VARIABLE e TIMEOUT 120)
  expect_refused("gravelon-calc on ${input}")
endforeach()

# A settings file that is a FIFO, or a link to a device, is passed over;
# one of 100,000 keys with a huge project count is read in one pass.
set(ini "${WORK}/home/Documents/Hollenbrak/Gravelon/Gravelon.ini")
file(RENAME "${ini}" "${ini}.kept")
foreach(kind fifo device big)
  file(REMOVE "${ini}")
  if(kind STREQUAL "fifo")
    execute_process(COMMAND mkfifo "${ini}")
  elseif(kind STREQUAL "device")
    file(CREATE_LINK /dev/zero "${ini}" SYMBOLIC)
  else()
    execute_process(COMMAND sh -c "{ printf '[Project Files]\\r\\nProject Count=2147483647\\r\\n'; i=0; while [ $i -lt 100000 ]; do printf 'Key%d=%d\\r\\n' $i $i; i=$((i+1)); done; } > \"$0\"" "${ini}")
  endif()
  execute_process(COMMAND "${TOOL}" "${DATA}/level_fill.ewd" cut-fill-summary "${hostile}/settings-${kind}.csv"
                  RESULT_VARIABLE r ERROR_VARIABLE e TIMEOUT 300)
  if(NOT r EQUAL 0 OR NOT EXISTS "${hostile}/settings-${kind}.csv")
    fail("settings file ${kind}: exit ${r}: ${e}")
  endif()
endforeach()
file(REMOVE "${ini}")
file(RENAME "${ini}.kept" "${ini}")
