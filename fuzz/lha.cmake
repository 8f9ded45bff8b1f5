# The LHA archive reader on arbitrary bytes (the self-extracting stub unpacks through it).
slidora_fuzz_target(lha lha_fuzz.cpp slidora_lha)
