# Readers of the show document and of the player's slide list.
slidora_fuzz_target(showdocument showdocument_fuzz.cpp slidora_model)
slidora_fuzz_target(slidelist slidelist_fuzz.cpp slidora_model)
