# Readers of the show document, of the player's slide list and of the extension block after
# their records.
slidora_fuzz_target(showdocument showdocument_fuzz.cpp slidora_model)
slidora_fuzz_target(slidelist slidelist_fuzz.cpp slidora_model)
slidora_fuzz_target(showextension showextension_fuzz.cpp slidora_model)
