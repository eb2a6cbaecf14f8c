# knot's sounds and help file in the program directory, and the distribution directory's copies
# of the program, the sounds and the help file.

# The day sounds are made at build time by a small generator of ours.
add_executable(knot_wavegen ${CMAKE_CURRENT_LIST_DIR}/wavegen/WaveGen.cpp)

set(KNOT_APP_FILES "")
foreach(sound KNOTDO NOKNOT)
  add_custom_command(OUTPUT ${KNOT_PROGRAM_DIR}/${sound}.WAV
    COMMAND knot_wavegen ${sound} ${KNOT_PROGRAM_DIR}/${sound}.WAV
    DEPENDS knot_wavegen
    COMMENT "Making ${sound}.WAV"
    VERBATIM)
  list(APPEND KNOT_APP_FILES ${KNOT_PROGRAM_DIR}/${sound}.WAV)
endforeach()

add_custom_command(OUTPUT ${KNOT_PROGRAM_DIR}/KNOT.HLP
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_LIST_DIR}/KNOT.HLP ${KNOT_PROGRAM_DIR}/KNOT.HLP
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/KNOT.HLP
  VERBATIM)
list(APPEND KNOT_APP_FILES ${KNOT_PROGRAM_DIR}/KNOT.HLP)

add_custom_target(knot_app_files ALL DEPENDS ${KNOT_APP_FILES})

# The distribution directory: the program, KNOT.EXE (cli/: the program with its modules inside
# it), beside the files above. The supplied tables are laid there by their own part.
set(KNOT_APP_DIST_FILES "")
foreach(name KNOTDO.WAV NOKNOT.WAV KNOT.HLP)
  add_custom_command(OUTPUT ${KNOT_DIST_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KNOT_PROGRAM_DIR}/${name} ${KNOT_DIST_DIR}/${name}
    DEPENDS ${KNOT_PROGRAM_DIR}/${name}
    VERBATIM)
  list(APPEND KNOT_APP_DIST_FILES ${KNOT_DIST_DIR}/${name})
endforeach()
add_custom_target(knot_app_dist ALL DEPENDS ${KNOT_APP_DIST_FILES})
add_dependencies(knot_app_dist knot_app_files knot_dist)
