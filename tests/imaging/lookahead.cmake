# The ordered look-ahead pool shared by the print run and the stand-alone build.
slidora_add_test(lookahead_tests lookahead/orderedlookahead_test.cpp)
target_link_libraries(lookahead_tests PRIVATE slidora_lookahead GTest::gtest_main)
