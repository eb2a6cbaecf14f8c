# The shared libraries each command of the built knot loads, seen from outside by the dynamic loader.
add_test(NAME knot_libraries_loaded COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli/libraries_loaded.sh $<TARGET_FILE:knot>)
set_tests_properties(knot_libraries_loaded PROPERTIES TIMEOUT 60 ENVIRONMENT "TZ=UTC;LANG=C.UTF-8")
