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
# setup from the distribution directory: install with the once-a-day start, uninstall, abort, and
# uninstall with nothing installed.
add_test(NAME setup_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_setup_smoke.sh ${KNOT_DIST_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(setup_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
