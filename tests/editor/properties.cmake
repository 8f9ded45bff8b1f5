# The image properties dialog: the conversion between a slide record and the dialog's fields
# on its own, and the dialog driven through its widgets on an offscreen main window. Test
# pictures and sounds are written at test time.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)

slidora_add_test(properties_tests
    properties/slideproperties_test.cpp
    properties/propertiesdialog_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/media/soundfiles.cpp
    ${CMAKE_SOURCE_DIR}/tests/imaging/tempdir.cpp
)
target_include_directories(properties_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/shell ${CMAKE_CURRENT_SOURCE_DIR}/grid
    ${CMAKE_SOURCE_DIR}/tests/platform/media ${CMAKE_SOURCE_DIR}/tests/imaging)
target_link_libraries(properties_tests PRIVATE slidora_editor slidora_testmain PkgConfig::SNDFILE)
