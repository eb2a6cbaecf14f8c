# The supplied tables, written by make_tables from the readable sources beside this file:
# HOLIDAY and KNOTQ in the program directory, an empty KNOTAN in the distribution directory and
# the demonstration KNOTAN in the build's program directory.
set(KNOT_TABLE_SOURCES ${CMAKE_CURRENT_LIST_DIR})

add_custom_command(
  OUTPUT ${KNOT_PROGRAM_DIR}/HOLIDAY.DBF ${KNOT_PROGRAM_DIR}/HOLIDAY.DBT
  COMMAND make_tables events ${KNOT_TABLE_SOURCES}/holidays.txt ${KNOT_PROGRAM_DIR}/HOLIDAY
  DEPENDS make_tables ${KNOT_TABLE_SOURCES}/holidays.txt
  COMMENT "Writing the holiday table HOLIDAY")

add_custom_command(
  OUTPUT ${KNOT_PROGRAM_DIR}/KNOTQ.DBF
  COMMAND make_tables quotes ${KNOT_TABLE_SOURCES}/quotations.txt ${KNOT_PROGRAM_DIR}/KNOTQ
  DEPENDS make_tables ${KNOT_TABLE_SOURCES}/quotations.txt
  COMMENT "Writing the quotations table KNOTQ")

add_custom_command(
  OUTPUT ${KNOT_DIST_DIR}/KNOTAN.DBF ${KNOT_DIST_DIR}/KNOTAN.DBT
  COMMAND make_tables empty-events ${KNOT_DIST_DIR}/KNOTAN
  DEPENDS make_tables
  COMMENT "Writing the empty events table KNOTAN of the distribution")

# The demonstration events are the user's data once knot has run from the build tree (marked
# appointments, rolled-over fortnightly rows, the user's own edits): they are written again only
# when their source changes, not when the tool is rebuilt.
add_custom_command(
  OUTPUT ${KNOT_PROGRAM_DIR}/KNOTAN.DBF ${KNOT_PROGRAM_DIR}/KNOTAN.DBT
  COMMAND make_tables events ${KNOT_TABLE_SOURCES}/demo_events.txt ${KNOT_PROGRAM_DIR}/KNOTAN
  DEPENDS ${KNOT_TABLE_SOURCES}/demo_events.txt
  COMMENT "Writing the demonstration events table KNOTAN")

# The distribution carries the same supplied tables as the program directory.
set(KNOT_DIST_TABLES "")
foreach(name HOLIDAY.DBF HOLIDAY.DBT KNOTQ.DBF)
  add_custom_command(OUTPUT ${KNOT_DIST_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KNOT_PROGRAM_DIR}/${name} ${KNOT_DIST_DIR}/${name}
    DEPENDS ${KNOT_PROGRAM_DIR}/${name})
  list(APPEND KNOT_DIST_TABLES ${KNOT_DIST_DIR}/${name})
endforeach()

add_custom_target(knot_tables ALL
  DEPENDS ${KNOT_PROGRAM_DIR}/HOLIDAY.DBF ${KNOT_PROGRAM_DIR}/KNOTQ.DBF
          ${KNOT_DIST_DIR}/KNOTAN.DBF ${KNOT_PROGRAM_DIR}/KNOTAN.DBF ${KNOT_DIST_TABLES})
add_dependencies(knot_tables make_tables)
