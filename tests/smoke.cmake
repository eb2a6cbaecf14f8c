# The smoke tests of knot in a real X window under Xvfb; their screenshots stay in build/test-artifacts.
set(KNOT_TEST_ARTIFACTS ${CMAKE_BINARY_DIR}/test-artifacts)
# Start, the About box from the Help menu, File Exit.
add_test(NAME knot_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
# The demonstration events of one fixed day drawn with their pictures; the end-of-run keys.
add_test(NAME knot_mainview_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_mainview_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_smoke_x11 knot_mainview_smoke_x11 PROPERTIES
  TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
# A birthday added in the event editor through the keyboard, then in the list and the table.
add_test(NAME knot_editor_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_editor_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_editor_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
