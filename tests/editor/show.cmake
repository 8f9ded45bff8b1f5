# Slide thumbnails: scaling rule, tile layout, audio mark, cell painter and MakeSlideThumb
# against a real main window.
if(NOT TARGET slidora_slidetiles)
    add_subdirectory(${CMAKE_SOURCE_DIR}/editor/show ${CMAKE_BINARY_DIR}/editor/show)
endif()

slidora_add_test(show_tests
    show/thumbscaling_test.cpp
    show/slidetile_test.cpp
    show/tilepainter_test.cpp
    show/slidethumbs_test.cpp
)
target_link_libraries(show_tests PRIVATE slidora_slidetiles slidora_editor slidora_testmain)

# The thumb command of slidora-cli, built here from its source so it is tested with the tiles.
slidora_add_test(thumbcommand_tests
    show/thumbcommand_test.cpp
    ${CMAKE_SOURCE_DIR}/cli/thumbcommand.cpp
)
target_link_libraries(thumbcommand_tests PRIVATE slidora_slidetiles slidora_testmain)
