# The playback machine (no window) and the viewer window driven through its controls and keys.
slidora_add_test(viewer_tests
    viewer/playback_test.cpp
    viewer/viewerwindow_test.cpp
)
target_link_libraries(viewer_tests PRIVATE slidora_playback slidora_editor slidora_testmain)
