#pragma once
// `slidora-cli thumb IMAGE OUT.png`: the 80 × 70 slide tile the editor makes for IMAGE.

#include <ostream>
#include <span>
#include <string>

namespace slidora::cli {

/// Writes the tile as PNG. Exit 0 on success; 2 when the arguments are wrong, the image is
/// missing or cannot be decoded, or the PNG cannot be written (nothing on `out` then).
/// Creates an application object on the offscreen platform when none exists (fonts and
/// the photo control need one); an existing one must be a QApplication.
int thumbCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace slidora::cli
