# The reader of the desktop's shared thumbnail cache, whose PNG files other programs write.
slidora_fuzz_target(thumbnail thumbnail_fuzz.cpp slidora_tiles)
