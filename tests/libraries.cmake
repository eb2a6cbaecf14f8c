# The shared libraries each command of the built knot and KNOT.EXE loads, seen from outside by the
# dynamic loader, and which of their files holds each layer.
add_test(NAME knot_libraries_loaded
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli/libraries_loaded.sh ${KNOT_PROGRAM_DIR} ${KNOT_DIST_DIR}/KNOT.EXE)
set_tests_properties(knot_libraries_loaded PROPERTIES TIMEOUT 60 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
add_test(NAME knot_modules_in_gdb
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli/modules_in_gdb.sh ${KNOT_PROGRAM_DIR} ${KNOT_DIST_DIR}/KNOT.EXE)
set_tests_properties(knot_modules_in_gdb PROPERTIES TIMEOUT 300)
