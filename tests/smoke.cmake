# The smoke tests of knot and setup in a real X window under Xvfb; their screenshots stay in build/test-artifacts.
set(KNOT_TEST_ARTIFACTS ${CMAKE_BINARY_DIR}/test-artifacts)
# One row a test: its name, its script in smoke/, the directory the script runs from.
set(KNOT_SMOKE_TESTS
  # Start, the About box from the Help menu, File Exit.
  knot_smoke_x11 run_smoke.sh ${KNOT_PROGRAM_DIR}
  # The demonstration events of one fixed day drawn with their pictures; the end-of-run keys.
  knot_mainview_smoke_x11 run_mainview_smoke.sh ${KNOT_PROGRAM_DIR}
  # Preferences from the Options menu: the look-ahead set to 30 redraws the coming heading.
  knot_preferences_smoke_x11 run_preferences_smoke.sh ${KNOT_PROGRAM_DIR}
  # The missed appointments at start-up marked with Purge All Now, purged and reported at exit.
  knot_missed_smoke_x11 run_missed_smoke.sh ${KNOT_PROGRAM_DIR}
  # The physical sort by the keyboard: the question, the final message, the sorted table.
  knot_sort_smoke_x11 run_sort_smoke.sh ${KNOT_PROGRAM_DIR}
  # A double click on an event line opens its detail; Print through the print dialog into a PDF.
  knot_detail_smoke_x11 run_detail_smoke.sh ${KNOT_PROGRAM_DIR}
  # setup from the distribution directory: install with the once-a-day start, uninstall, abort,
  # and uninstall with nothing installed.
  setup_smoke_x11 run_setup_smoke.sh ${KNOT_DIST_DIR}
  # The calendar opened with F2 and paged; a new events list typed into the chooser.
  knot_calendar_smoke_x11 run_calendar_smoke.sh ${KNOT_PROGRAM_DIR}
  # A birthday added in the event editor through the keyboard, then in the list and the table.
  knot_editor_smoke_x11 run_editor_smoke.sh ${KNOT_PROGRAM_DIR}
  # The toolbar tips, F10, F1 and a screen scaled by 2.
  knot_tooltip_smoke_x11 run_tooltip_smoke.sh ${KNOT_PROGRAM_DIR}
  # File, Import Birthdays... by the keyboard: an address book's path typed into the file dialog.
  knot_import_smoke_x11 run_import_smoke.sh ${KNOT_PROGRAM_DIR}
  # knot --notify to a real dunst through a session on a moved clock: the day's lists, reminders,
  # Later, a missed appointment, a hand-over, an unreadable table, no service at first.
  knot_notify_smoke_x11 run_notify_smoke.sh ${KNOT_PROGRAM_DIR}
  # Through AT-SPI: the list's lines, the header, the toolbar; the editor's labels and radio buttons.
  knot_accessibility_smoke_x11 run_accessibility_smoke.sh ${KNOT_PROGRAM_DIR}
  # setup's entries validated and run: windows of class knot with icons; Read Me as text.
  desktop_entries_smoke_x11 run_desktop_smoke.sh ${KNOT_DIST_DIR}
  # Help from inside each dialog has the keyboard while the dialog stays open, at scale 1 and 2.
  knot_help_smoke_x11 run_help_smoke.sh ${KNOT_PROGRAM_DIR}
  # A second start brings the running window to the front; an option still works; a kill leaves
  # nothing in the way.
  knot_instance_smoke_x11 run_instance_smoke.sh ${KNOT_PROGRAM_DIR}
)
set(KNOT_SMOKE_TEST_NAMES)
while(KNOT_SMOKE_TESTS)
  list(POP_FRONT KNOT_SMOKE_TESTS name script dir)
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/${script} ${dir} ${KNOT_TEST_ARTIFACTS})
  list(APPEND KNOT_SMOKE_TEST_NAMES ${name})
endwhile()
set_tests_properties(${KNOT_SMOKE_TEST_NAMES} PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
