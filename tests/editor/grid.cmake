# Editing the show in its grid and the slide clipboard, driven through the main window's
# widgets with mouse and key events.
slidora_add_test(grid_tests
    grid/gridfixture.h
    grid/showlistmoves_test.cpp
    grid/showgrid_test.cpp
    grid/griddrag_test.cpp
    grid/slideclipboard_test.cpp
)
target_include_directories(grid_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell)
target_link_libraries(grid_tests PRIVATE slidora_editor slidora_testmain)
