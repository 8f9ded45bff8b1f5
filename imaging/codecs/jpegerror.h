#pragma once
// libjpeg error handling shared by the JPEG decoder and the PIC encoder. libjpeg reports a
// fatal error by calling error_exit, which must not return: we jump back to the setjmp of the
// one function that drives the library, keep the message, and let RAII release the rest.
// Frames between setjmp and longjmp are libjpeg's own C frames only.

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace slidora::imaging::jpegdetail {

struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX]{};
    bool endOfData = false; ///< the data ended inside the picture
    unsigned endOfDataRow = 0; ///< the first output row not yet read when it did
};

inline void failWith(j_common_ptr cinfo, const char* text) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", text);
    std::longjmp(err->jump, 1);
}

inline void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are kept quiet (a photo with a few corrupt bytes still shows). The end of data in
// the middle of the picture is noted: the decoder shows what was read of a file cut short.
inline void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF && cinfo->is_decompressor) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        if (!err->endOfData) err->endOfDataRow = reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline;
        err->endOfData = true;
    }
    ++cinfo->err->num_warnings;
}

inline void outputMessage(j_common_ptr) {}

/// Points `cinfo->err` at `err` with the handlers above; call before jpeg_create_*.
inline jpeg_error_mgr* installErrorManager(ErrorManager& err) {
    jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
    pub->error_exit = errorExit;
    pub->emit_message = emitMessage;
    pub->output_message = outputMessage;
    return pub;
}

} // namespace slidora::imaging::jpegdetail
