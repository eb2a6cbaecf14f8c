# The Debian package built by cpack and judged by lintian, appstreamcli, desktop-file-validate and
# man, then unpacked and run in a temporary root with a fresh home.
add_test(NAME knot_package
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package/run_package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(knot_package PROPERTIES TIMEOUT 300)
