#pragma once
// `slidora-cli soundtrack SHOW.sdx OUT.wav`: the show's whole sound, for scripts and tests.

#include <ostream>
#include <span>
#include <string>

namespace slidora::cli {

/// Renders the music and the slides' sounds at their times on the show's timeline through the
/// mixer, as 16-bit 48 kHz stereo WAV exactly as long as the show. Exit 0 with the length on
/// `out`; 1 when the file was written but a track or slide sound was left out (each named on
/// `err`) or the show is damaged; 2 for a usage error, a show that cannot be read, or a file
/// that cannot be written (no file is left then).
int soundtrackCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace slidora::cli
