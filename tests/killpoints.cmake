# The writer the storage tests kill at each of its file system calls (under strace).
add_executable(knot_kill_point_writer ${CMAKE_CURRENT_SOURCE_DIR}/storage/killpoints/KillPointWriter.cpp)
target_link_libraries(knot_kill_point_writer PRIVATE knot_storage)
target_include_directories(knot_kill_point_writer PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(storage_tests knot_kill_point_writer)
target_compile_definitions(storage_tests PRIVATE KNOT_KILL_POINT_WRITER="$<TARGET_FILE:knot_kill_point_writer>")
