# The imaging library of stand-alone shows: a picture loaded at an offset of a file of
# pictures (the extent finder, the header reader, every decoder) and painted into a small view.
slidora_fuzz_target(imaginglib imaginglib_fuzz.cpp slidora_imaginglib_core)
