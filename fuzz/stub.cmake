# The self-extracting stub: locating the archive after its ELF image and unpacking it into a
# new folder (the LHA reader itself has its own target, lha).
slidora_fuzz_target(stub stub_fuzz.cpp slidora_stub_unpack)
