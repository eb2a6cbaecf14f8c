# Run by cpack once it has installed the package's files into its staging directory, before it
# packs them (CPACK_PRE_BUILD_SCRIPTS). Each binary that is not stripped is split as Debian's
# dh_strip splits it: its debugging information, its sections compressed, goes to
# usr/lib/debug/.build-id/<2 digits>/<rest of the build id>.debug in the debug symbols' tree
# beside the staging directory; the binary itself is stripped and gets a debug link to that file.
# DebugPackage.cmake makes the debug symbols' package of the tree once cpack has made the package.
find_program(KNOT_OBJCOPY objcopy)
find_program(KNOT_READELF readelf)
if(NOT KNOT_OBJCOPY OR NOT KNOT_READELF)
  message(FATAL_ERROR "the debug symbols' package needs objcopy and readelf (binutils)")
endif()

set(debug_root "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-debug-symbols")
file(REMOVE_RECURSE "${debug_root}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}: ${said}")
  endif()
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT files)
foreach(file ${files})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND env LC_ALL=C ${KNOT_READELF} --wide -S -n "${file}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE sections ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "readelf ${file}: ${said}")
  endif()
  # A stripped binary (no symbol table) has nothing to split.
  if(NOT sections MATCHES "\\] \\.symtab ")
    continue()
  endif()
  if(NOT sections MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${file} has no build id: the debug symbols' package finds it by one")
  endif()
  set(debug "${debug_root}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  get_filename_component(directory "${debug}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  run(${KNOT_OBJCOPY} --only-keep-debug --compress-debug-sections "${file}" "${debug}")
  file(CHMOD "${debug}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  run(${KNOT_OBJCOPY} --strip-unneeded --remove-section=.comment --remove-section=.note "${file}")
  run(${KNOT_OBJCOPY} "--add-gnu-debuglink=${debug}" "${file}")
endforeach()
