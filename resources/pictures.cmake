# The pictures of the main list (resources/pictures/pic<id>.xpm) are compiled into knot_resources.
target_sources(knot_resources PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pictures/Pictures.cpp)
