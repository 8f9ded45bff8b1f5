# Printing: the page arithmetic, contact sheets and single images drawn onto a recording
# device and into PDF files, the print dialog and the File menu's print commands.
slidora_add_test(printing_tests
    printing/recordingoutput.h
    printing/printlayout_test.cpp
    printing/sheetprinter_test.cpp
    printing/printcommands_test.cpp
)
target_link_libraries(printing_tests PRIVATE slidora_editor slidora_testmain)
