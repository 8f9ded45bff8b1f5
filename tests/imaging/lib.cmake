# Library-backed codecs (JPEG, PNG, TIFF, PIC/KQP, HEIF, AVIF, WebP) and the sniffing decoder.
slidora_add_test(codecs_lib_tests
    tempdir.h tempdir.cpp
    lib/fixtures.h lib/fixtures.cpp
    lib/jpeg_test.cpp
    lib/png_test.cpp
    lib/tiff_test.cpp
    lib/tiffsamples_test.cpp
    lib/pic_test.cpp
    lib/dispatch_test.cpp
    lib/badinput_test.cpp
    lib/modernformats_test.cpp
    lib/memorycap_test.cpp
)
target_link_libraries(codecs_lib_tests PRIVATE slidora_codecs GTest::gtest_main)
