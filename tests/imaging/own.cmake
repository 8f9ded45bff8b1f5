# Tests of our own codecs (BMP/DIB, TGA, PCX) and the resampler. Fixture files are written
# at test time by ImageMagick's convert when it is installed; those cases skip otherwise.
find_program(SLIDORA_CONVERT_PROGRAM convert)
if(NOT SLIDORA_CONVERT_PROGRAM)
    set(SLIDORA_CONVERT_PROGRAM "")
endif()

slidora_add_test(codecs_own_tests
    tempdir.h tempdir.cpp
    own/testsupport.h own/testsupport.cpp
    own/convertedfiles_test.cpp
    own/bmpcodec_test.cpp
    own/tgacodec_test.cpp
    own/pcxcodec_test.cpp
    own/scale_test.cpp
    own/arearowscaler_test.cpp
    own/bmpreduced_test.cpp
)
target_include_directories(codecs_own_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/own)
target_compile_definitions(codecs_own_tests PRIVATE
    SLIDORA_CONVERT_PROGRAM="${SLIDORA_CONVERT_PROGRAM}")
target_link_libraries(codecs_own_tests PRIVATE slidora_codecs GTest::gtest_main)
