# Readers of what other programs and the user's files hand the editor: the single-instance
# hand-off message, the settings file, the names in a folder the image list shows, and the
# desktop's list of recently used files.
slidora_fuzz_target(handoff handoff_fuzz.cpp slidora_platform)
slidora_fuzz_target(settings settings_fuzz.cpp slidora_shell)
slidora_fuzz_target(folderlisting folderlisting_fuzz.cpp slidora_listing)
slidora_fuzz_target(recentlyused recentlyused_fuzz.cpp slidora_platform Qt6::Xml)
