#pragma once
// `slidora-cli make SHOW.sdx PICTURE... [--delay S] [--transition KIND[:SECONDS]]
// [--pan-zoom off|auto] [--caption-from-name] [--music FILE]... [--duck DB]`: a show made
// from pictures, for scripts.

#include <ostream>
#include <span>
#include <string>

namespace slidora::cli {

/// Writes SHOW.sdx with one slide per picture, in the order given; a folder stands for its
/// pictures in name order (the image list's rule). --delay gives every slide its delay (1 to
/// 255 seconds, default 5); --transition and --pan-zoom become the show's defaults (a
/// transition's time 0.2 to 5 seconds, default 1); --caption-from-name shows each picture's
/// name without its extension as its caption, in 20 points; each --music adds a track to the
/// show's music, in order (a file that is no readable sound is refused with its name), and
/// --duck sets how far the music is lowered under a slide's sound (0 to 40 dB, default 12).
/// Exit 0 with the count on `out`; 2 for a usage
/// error, a file that is no picture, a path longer than a record holds, more than 500
/// slides, none at all, or a document that cannot be written (the old one then stays).
int makeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace slidora::cli
