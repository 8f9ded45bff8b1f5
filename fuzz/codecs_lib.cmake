# Library-backed codecs: the whole sniffing decoder, and the PIC/KQP container with the encoder.
slidora_fuzz_target(picture fuzz_picture.cpp slidora_codecs)
slidora_fuzz_target(pic fuzz_pic.cpp slidora_codecs)
