# Undo and redo of every edit of the show, driven through the main window's widgets and keys.
slidora_add_test(undo_tests
    undo/showedits_test.cpp
)
target_include_directories(undo_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/shell ${CMAKE_CURRENT_SOURCE_DIR}/grid)
target_link_libraries(undo_tests PRIVATE slidora_editor slidora_testmain)

# The show document alone: no window, no widgets.
if(NOT TARGET PkgConfig::SNDFILE)
    pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
endif()
slidora_add_test(showdocument_tests
    document/showdocument_test.cpp
    document/showgridmodel_test.cpp
    document/showrunningtime_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/media/soundfiles.cpp
    ${CMAKE_SOURCE_DIR}/tests/imaging/tempdir.cpp
)
target_include_directories(showdocument_tests PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/platform/media ${CMAKE_SOURCE_DIR}/tests/imaging)
target_link_libraries(showdocument_tests PRIVATE slidora_document Qt6::Test slidora_testmain
    PkgConfig::SNDFILE)
