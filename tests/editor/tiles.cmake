# Tiles without widgets: the tile maker (checked against the photo control route), the
# desktop's shared thumbnail cache and the tile cache's worker threads.
slidora_add_test(tiles_tests
    tiles/tilemaker_test.cpp
    tiles/thumbnailcache_test.cpp
    tiles/tilecache_test.cpp
)
target_link_libraries(tiles_tests PRIVATE slidora_tiles slidora_slidetiles slidora_testmain)
