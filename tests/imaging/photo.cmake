# The photo control over the codec layer.
slidora_add_test(photo_tests
    photo/photo_test.cpp
)
target_link_libraries(photo_tests PRIVATE slidora_photo slidora_testmain)
