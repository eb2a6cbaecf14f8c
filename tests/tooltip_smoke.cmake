# The toolbar tips, F10, F1 and a screen scaled by 2, in a real X window under Xvfb; screenshots in build/test-artifacts.
set(KNOT_TEST_ARTIFACTS ${CMAKE_BINARY_DIR}/test-artifacts)
add_test(NAME knot_tooltip_smoke_x11
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke/run_tooltip_smoke.sh ${KNOT_PROGRAM_DIR} ${KNOT_TEST_ARTIFACTS})
set_tests_properties(knot_tooltip_smoke_x11 PROPERTIES TIMEOUT 180 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
