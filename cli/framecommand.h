#pragma once
// `slidora-cli frame SHOW.sdx SECONDS OUT.png [--size WxH]`: the frame of a show at a moment,
// drawn by the renderer the viewer, the player and the exports share.

#include <ostream>
#include <span>
#include <string>

namespace slidora::cli {

/// Writes the frame at SECONDS (0 or more, decimals allowed; past the end, the last frame) as
/// PNG, 1280 × 720 unless --size says otherwise (each side 16 to 8192): the picture fitted or
/// panned, the transition running at that moment, the caption on its band. Pictures and
/// sounds are found as the editor finds them. Exit 0; 1 when a slide's picture could not be
/// read (the frame is written without it); 2 for a usage error, a file that is no show
/// document, a show without slides or an unwritable target. Needs no display: it draws on
/// the offscreen platform when no application object exists.
int frameCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace slidora::cli
