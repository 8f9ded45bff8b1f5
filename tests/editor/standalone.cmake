# The stand-alone build: the files it packs and its faults (without windows), the settings
# window, and the editor's command on a main window. Pictures and stand-in data files are
# written at test time; `lhasa` checks the archive when it is installed.
slidora_add_test(standalone_tests
    standalone/standalonefixture.h
    standalone/standalonebuild_test.cpp
    standalone/exportdialog_test.cpp
    standalone/exportcommand_test.cpp
)
target_link_libraries(standalone_tests PRIVATE slidora_editor slidora_testmain)
# The build writes bundles with the real stub.
target_compile_definitions(standalone_tests PRIVATE SLIDORA_STUB_PATH="$<TARGET_FILE:slidora_stub>")
add_dependencies(standalone_tests slidora_stub)
