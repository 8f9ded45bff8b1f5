# The sound decoder (libsndfile) behind the media player.
slidora_fuzz_target(media media_fuzz.cpp slidora_media)
