# Undo and redo of every edit of the show, driven through the main window's widgets and keys.
slidora_add_test(undo_tests
    undo/showedits_test.cpp
)
target_include_directories(undo_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/shell ${CMAKE_CURRENT_SOURCE_DIR}/grid)
target_link_libraries(undo_tests PRIVATE slidora_editor slidora_testmain)

# The show document alone: no window, no widgets.
slidora_add_test(showdocument_tests
    document/showdocument_test.cpp
    document/showgridmodel_test.cpp
)
target_link_libraries(showdocument_tests PRIVATE slidora_document Qt6::Test slidora_testmain)
