# The image list, its folder box and drag onto the show grid, the find and select dialogs,
# and the preview's placement rule.
slidora_add_test(browser_tests
    browser/browserfixture.h
    browser/imagefilelist_test.cpp
    browser/folderlisting_test.cpp
    browser/previewplacement_test.cpp
    browser/imagebrowser_test.cpp
    browser/imagedrag_test.cpp
    browser/browserdialogs_test.cpp
    browser/listtiles_test.cpp
)
target_include_directories(browser_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell)
target_link_libraries(browser_tests PRIVATE slidora_editor slidora_testmain)
