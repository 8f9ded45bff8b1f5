# Slide thumbnails: scaling rule, tile layout, audio mark, cell painter and MakeSlideThumb
# against a real main window.
slidora_add_test(show_tests
    show/thumbscaling_test.cpp
    show/slidetile_test.cpp
    show/tilepainter_test.cpp
    show/slidethumbs_test.cpp
)
target_link_libraries(show_tests PRIVATE slidora_slidetiles slidora_editor slidora_testmain)

# The thumb command of slidora-cli, tested with the tiles.
slidora_add_test(thumbcommand_tests show/thumbcommand_test.cpp)
target_link_libraries(thumbcommand_tests PRIVATE slidora_cli_commands slidora_testmain)

# Tiles for high-density screens: made at the screen's pixel ratio, painted into cells, and
# kept per ratio by the image list.
slidora_add_test(tilescale_tests show/tilescale_test.cpp)
target_link_libraries(tilescale_tests PRIVATE slidora_editor slidora_testmain)
