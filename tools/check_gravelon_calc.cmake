# Runs gravelon-calc on the projects of tests/data/calc and checks what it
# prints against quantities worked out by hand:
#   level_fill       200 x 200 ft, existing 100, proposed 102: 2 x 40,000 / 27 yd3
#                    of fill; the balance lowers the grade by 2 ft, then nothing
#                    is left to cut or fill.
#   topsoil_trench   level at 100; 6" stripped off the west half, 3" respread on
#                    the east half; a trench 100 ft x 24" x 4 ft: 800 ft3.
#   report_totals    a site with boring logs: no balance, and why.
#   unusable_*, grid_no_node_inside
#                    a value or grid that gives no finite quantity: the
#                    object and field named on stderr, exit status 2.
#   grid_size_negative
#                    auto_grid with a grid size of -20: named as it is
#                    read, then picked as for auto_grid.
#   auto_grid        as level_fill without a square size: 20 ft squares are
#                    picked and their grid starts on the boundary, so its nodes
#                    lie on the boundary's edges; each counts the part of its
#                    cell inside: 2 x 40,000 / 27 yd3 again.
#   flat_boundary    a boundary without height: no grid, exit status 2.
#   proposed_outside as level_fill with the proposed point outside the boundary:
#                    the surface cannot be modelled, exit status 2.
# Usage: cmake -DTOOL=... -DDATA=... -DWORK=... -P check_gravelon_calc.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

# Runs the tool; sets out_lines (a list of output lines), rc and err.
function(run_tool)
  execute_process(COMMAND "${TOOL}" ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE r OUTPUT_VARIABLE o
                  ERROR_VARIABLE e)
  string(STRIP "${o}" o)
  string(REPLACE ";" "\\;" o "${o}")
  string(REPLACE "\n" ";" lines "${o}")
  set(out_lines "${lines}" PARENT_SCOPE)
  set(rc "${r}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

# The value at a JSON path lies within [lo, hi].
function(expect_between json lo hi)
  string(JSON v ERROR_VARIABLE jerr GET "${json}" ${ARGN})
  if(jerr)
    fail("${ARGN}: ${jerr}")
  elseif(v LESS lo OR v GREATER hi)
    fail("${ARGN} is ${v}, expected between ${lo} and ${hi}")
  endif()
endfunction()

function(expect_equal json want)
  string(JSON v ERROR_VARIABLE jerr GET "${json}" ${ARGN})
  if(jerr)
    fail("${ARGN}: ${jerr}")
  elseif(NOT v STREQUAL want)
    fail("${ARGN} is '${v}', expected '${want}'")
  endif()
endfunction()

# --- level_fill: fill, the balance, and the saved balanced project.
run_tool(--balance --save "${WORK}/balanced.ewd" "${DATA}/level_fill.ewd")
list(LENGTH out_lines n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 2)
  fail("level_fill: exit ${rc}, ${n} lines, stderr: ${err}")
else()
  list(GET out_lines 0 first)
  list(GET out_lines 1 second)
  expect_equal("${first}" 3 units)
  expect_equal("${first}" 20 grid size)
  expect_equal("${first}" 0 grid calc_res)
  expect_equal("${first}" 12 grid cols)
  expect_between("${first}" -10.000001 -9.999999 grid origin 0)
  expect_between("${first}" 39999.999 40000.001 project_area)
  expect_between("${first}" 2962.962962 2962.962963 subsoil fill)
  expect_between("${first}" 0 0 subsoil cut)
  expect_equal("${first}" Lower balance direction)
  expect_between("${first}" 1.999999999 2.000000001 balance depth)
  expect_between("${first}" 0 1e9 timings_ms total)
  expect_between("${second}" -1e-9 1e-9 subsoil fill)
  expect_between("${second}" -1e-9 1e-9 subsoil cut)
  expect_between("${second}" -1e-9 1e-9 balance depth)
endif()
if(NOT EXISTS "${WORK}/balanced.ewd")
  fail("--save wrote no file")
else()
  file(STRINGS "${WORK}/balanced.ewd" balance_lines REGEX "^\\[Balance\\]=")
  if(NOT balance_lines)
    fail("the saved project holds no balance list")
  endif()
  run_tool("${WORK}/balanced.ewd")
  list(GET out_lines 0 reread)
  expect_between("${reread}" -1e-9 1e-9 subsoil fill)
endif()

# --- topsoil_trench
run_tool("${DATA}/topsoil_trench.ewd")
if(NOT rc EQUAL 0)
  fail("topsoil_trench: exit ${rc}: ${err}")
else()
  list(GET out_lines 0 j)
  expect_between("${j}" 370.370370 370.370371 topsoil strip)
  expect_between("${j}" 185.185185 185.185186 topsoil respread)
  expect_between("${j}" 370.370370 370.370371 subsoil fill)
  expect_between("${j}" 185.185185 185.185186 subsoil cut)
  expect_between("${j}" 29.6296296 29.6296297 trenches cut)
  expect_between("${j}" 0 0 trenches bedding)
  string(JSON strata LENGTH "${j}" strata)
  if(NOT strata EQUAL 0)
    fail("topsoil_trench lists ${strata} strata")
  endif()
endif()

# --- report_totals: a site with boring logs shows no balance; the tool says
# why instead of printing one.
run_tool("${DATA}/report_totals.ewd")
if(NOT rc EQUAL 0)
  fail("report_totals: exit ${rc}: ${err}")
else()
  list(GET out_lines 0 j)
  string(JSON none ERROR_VARIABLE jerr GET "${j}" balance none)
  string(JSON direction ERROR_VARIABLE derr GET "${j}" balance direction)
  if(jerr OR NOT none MATCHES "boring logs" OR NOT derr)
    fail("report_totals: balance printed as ${j}")
  endif()
endif()

# --- auto_grid
run_tool("${DATA}/auto_grid.ewd")
if(NOT rc EQUAL 0)
  fail("auto_grid: exit ${rc}: ${err}")
else()
  list(GET out_lines 0 j)
  expect_equal("${j}" 20 grid size)
  expect_between("${j}" 2962.962962 2962.962964 subsoil fill)
endif()

# --- files that cannot be calculated: one line on stderr, exit 2, nothing on stdout.
foreach(bad "${DATA}/flat_boundary.ewd|no width or no height" "missing.ewd|cannot be read")
  string(REPLACE "|" ";" parts "${bad}")
  list(GET parts 0 path)
  list(GET parts 1 reason)
  run_tool("${path}")
  string(STRIP "${err}" err)
  string(FIND "${err}" "\n" newline)
  string(FIND "${err}" "${reason}" found)
  string(FIND "${err}" "${path}" named)
  if(NOT rc EQUAL 2 OR out_lines OR NOT newline EQUAL -1 OR found EQUAL -1 OR named EQUAL -1)
    fail("${path}: exit ${rc}, stdout '${out_lines}', stderr '${err}'")
  endif()
endforeach()

# --- values that give no finite quantity: refused by object and field on
# stderr, exit 2, no figures printed.
foreach(bad "unusable_trench_width.ewd|Trench \"Sewer\": its Width (1E+308)"
            "unusable_layer_depth.ewd|Area \"Pad\": its Depth of layer 1 (-1E+308)"
            "unusable_boring_x.ewd|Boring \"B-1\": its X (1E+308)"
            "unusable_trench_slope.ewd|Trench \"Sewer\"'s Cut is not a finite number"
            "grid_no_node_inside.ewd|The grid size of 2147483647 ft leaves no grid point inside")
  string(REPLACE "|" ";" parts "${bad}")
  list(GET parts 0 name)
  list(GET parts 1 reason)
  run_tool("${DATA}/${name}")
  string(FIND "${err}" "${reason}" found)
  if(NOT rc EQUAL 2 OR out_lines OR found EQUAL -1)
    fail("${name}: exit ${rc}, stdout '${out_lines}', stderr '${err}'")
  endif()
endforeach()

# --- a grid size that lays out no squares is named as the file is read;
# the size is then picked as for a project without one.
run_tool("${DATA}/grid_size_negative.ewd")
string(FIND "${err}" "warning box \"Grid Size\": The grid size \"-20\"" named)
if(NOT rc EQUAL 0 OR named EQUAL -1)
  fail("grid_size_negative: exit ${rc}, stderr '${err}'")
else()
  list(GET out_lines 0 j)
  expect_equal("${j}" 20 grid size)
  expect_between("${j}" 1 1e9 subsoil fill)
endif()

run_tool(--frobnicate)
if(NOT rc EQUAL 2)
  fail("an unknown option: exit ${rc}")
endif()

# --- proposed_outside: the only proposed elevation lies outside the boundary.
# The program says it cannot model the surface; no figures, the box on stderr, exit 2.
run_tool("${DATA}/proposed_outside.ewd")
string(FIND "${err}" "warning box \"Modeling Error\"" box)
if(NOT rc EQUAL 2 OR out_lines OR box EQUAL -1)
  fail("proposed_outside: exit ${rc}, stdout '${out_lines}', stderr '${err}'")
endif()

# --- output that cannot be written: exit 2, and the project is saved all the same.
foreach(how "full" "closed")
  file(REMOVE "${WORK}/saved.ewd")
  if(how STREQUAL "full")
    execute_process(COMMAND "${TOOL}" --save "${WORK}/saved.ewd" "${DATA}/level_fill.ewd"
                    OUTPUT_FILE /dev/full RESULT_VARIABLE rc ERROR_VARIABLE err)
  else()
    execute_process(COMMAND sh -c "\"$0\" \"$@\" >&-" "${TOOL}" --save "${WORK}/saved.ewd" "${DATA}/level_fill.ewd"
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
  endif()
  string(FIND "${err}" "standard output:" said)
  if(NOT rc EQUAL 2 OR said EQUAL -1 OR NOT EXISTS "${WORK}/saved.ewd")
    fail("output ${how}: exit ${rc}, stderr '${err}'")
  endif()
endforeach()

# --- an empty or repeated option: a usage line, exit 2, nothing saved.
foreach(args "--save;;${DATA}/level_fill.ewd"
             "--balance;--balance;${DATA}/level_fill.ewd"
             "--save;${WORK}/a.ewd;--save;${WORK}/b.ewd;${DATA}/level_fill.ewd")
  run_tool(${args})
  string(FIND "${err}" "usage: gravelon-calc" usage)
  if(NOT rc EQUAL 2 OR out_lines OR usage EQUAL -1 OR EXISTS "${WORK}/a.ewd" OR EXISTS "${WORK}/b.ewd")
    fail("'${args}': exit ${rc}, stderr '${err}'")
  endif()
endforeach()
