#pragma once
// `slidora-cli thumb IMAGE OUT.png`: the 80 × 70 slide tile the editor makes for IMAGE.
// `slidora-cli thumb --size N SHOW.sdx OUT.png`: the picture of a show's first slide with
// one, fitted to N × N, for file managers' thumbnails.

#include <ostream>
#include <span>
#include <string>

namespace slidora::cli {

/// With --size, writes the first non-blank slide's picture (the first one that can be read)
/// shrunk to fit N × N, proportions kept, never enlarged; exit 2 for a size outside
/// 1…4096, a file that is no show document, a show without a readable picture, or an
/// unwritable target. Needs no application object.
/// Otherwise writes the tile as PNG. Exit 0 on success; 2 when the arguments are wrong, the image is
/// missing or cannot be decoded, or the PNG cannot be written (nothing on `out` then).
/// Creates an application object on the offscreen platform when none exists (fonts and
/// the photo control need one); an existing one must be a QApplication.
int thumbCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace slidora::cli
