# The playback machine (no window) and the viewer window driven through its controls and keys.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
slidora_add_test(viewer_tests
    viewer/playback_test.cpp
    viewer/viewerwindow_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/media/soundfiles.cpp
    ${CMAKE_SOURCE_DIR}/tests/imaging/tempdir.cpp
)
target_include_directories(viewer_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/media)
target_link_libraries(viewer_tests PRIVATE slidora_playback slidora_editor slidora_testmain
    PkgConfig::SNDFILE)
