# Readers of what other programs and the user's files hand the editor: the single-instance
# hand-off message, the settings file, and the names in a folder the image list shows.
slidora_fuzz_target(handoff handoff_fuzz.cpp slidora_platform)
slidora_fuzz_target(settings settings_fuzz.cpp slidora_shell)
slidora_fuzz_target(folderlisting folderlisting_fuzz.cpp slidora_listing)
