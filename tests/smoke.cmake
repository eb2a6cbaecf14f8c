# The smoke tests of knot in a real X window under Xvfb; their screenshots stay in build/test-artifacts.
set(KNOT_TEST_ARTIFACTS ${CMAKE_BINARY_DIR}/test-artifacts)
# Start, the About box from the Help menu, File Exit.
add_test(NAME knot_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
# The demonstration events of one fixed day drawn with their pictures; the end-of-run keys.
add_test(NAME knot_mainview_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_mainview_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
# Preferences from the Options menu: the look-ahead set to 30 redraws the coming heading.
add_test(NAME knot_preferences_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_preferences_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
# The missed appointments at start-up marked with Purge All Now, purged and reported at exit.
add_test(NAME knot_missed_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_missed_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_smoke_x11 knot_mainview_smoke_x11 knot_preferences_smoke_x11 knot_missed_smoke_x11 PROPERTIES
  TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
# The physical sort by the keyboard: the question, the final message, the sorted table.
add_test(NAME knot_sort_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_sort_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_sort_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
# A double click on an event line opens its detail; Print through the print dialog into a PDF.
add_test(NAME knot_detail_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_detail_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_detail_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
# setup from the distribution directory: install with the once-a-day start, uninstall, abort, and
# uninstall with nothing installed.
add_test(NAME setup_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_setup_smoke.sh ${KNOT_DIST_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(setup_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
# The calendar opened with F2 and paged; a new events list typed into the chooser.
add_test(NAME knot_calendar_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_calendar_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_calendar_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
# A birthday added in the event editor through the keyboard, then in the list and the table.
add_test(NAME knot_editor_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_editor_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_editor_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
