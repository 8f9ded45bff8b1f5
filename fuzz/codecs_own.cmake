# Our own decoders: BMP/DIB, TGA, PCX (each target also runs the resampler on what decodes).
slidora_fuzz_target(bmp fuzz_bmp.cpp slidora_codecs)
slidora_fuzz_target(tga fuzz_tga.cpp slidora_codecs)
slidora_fuzz_target(pcx fuzz_pcx.cpp slidora_codecs)
