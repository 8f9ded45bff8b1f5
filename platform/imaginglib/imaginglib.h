#ifndef SLIDORA_IMAGINGLIB_H
#define SLIDORA_IMAGINGLIB_H
/* The imaging library of stand-alone shows (shipped as slidora3.dat, unpacked as
 * imw32d30.dll): a shared library with a C ABI that keeps decoded pictures in buffers and draws
 * them in views. Callers bind its operations by ordinal number: the library exports one entry
 * point, ImGetOrdinalTable, that hands out the table; entry n is the operation of ordinal n,
 * or null where the table has no operation.
 *
 * Ids of buffers and views are 32-bit values handed out by ImNewBuffer and ImNewView; -1 is
 * no buffer. A "window" is an opaque handle chosen by the caller (the control's own id); a
 * "device context" is a caller-supplied pixel buffer that ImPaintView paints the window's view
 * into, so the library needs no window system. Texts are zero-terminated, at most 255 bytes,
 * in buffers of 256 bytes.
 *
 * Every operation may be called from any thread; buffers loaded on a worker thread can be
 * shown by a view on another. Callbacks run on the thread that made the call raising them. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IM_LIBRARY_FILE_NAME "imw32d30.dll"
#define IM_ENTRY_POINT_NAME "ImGetOrdinalTable"
#define IM_ABI_VERSION 1u

typedef intptr_t ImWindow;

/* Rows of 0xAARRGGBB pixels, top down; `stride` counts pixels per row (at least `width`).
 * ImPaintView paints the whole area: the view's background where the picture does not lie. */
typedef struct ImDeviceContext {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t stride;
    uint32_t background; /* 0xAARRGGBB */
} ImDeviceContext;

typedef struct ImRect {
    int32_t left, top, right, bottom;
} ImRect;

typedef void (*ImStatusProc)(void* user, int32_t view, int32_t typeCode, int32_t data);
typedef void (*ImPaintProc)(void* user, ImDeviceContext* dc, const ImRect* view, const ImRect* update);

/* Buffer status bits (ImGetStatus). */
#define IM_STATUS_DEFINED 1
#define IM_STATUS_OPENED 2
#define IM_STATUS_DECODED 4
#define IM_STATUS_ERROR 8

/* View flags (ImSetViewFlags). */
#define IM_VIEW_ALIGN_TOP 0x1
#define IM_VIEW_ALIGN_BOTTOM 0x2
#define IM_VIEW_ALIGN_LEFT 0x4
#define IM_VIEW_ALIGN_RIGHT 0x8
#define IM_VIEW_PROGRESSIVE 0x80
#define IM_VIEW_DITHER_ENABLE 0x100
#define IM_VIEW_DITHER_FAST 0x200
#define IM_VIEW_ANTI_ALIAS 0x400
#define IM_VIEW_SCROLLBARS 0x800
#define IM_VIEW_POPUP_MENU 0x2000
#define IM_VIEW_SCALE_MAX 0x4000
#define IM_VIEW_SCALE_MIN 0x8000

/* Scale words (ImSetViewScale): 0 or more is a percentage for shrink-to-fit (0 counts as 100);
 * the negative codes are the other fitting modes. */
#define IM_SCALE_GROW_TO_FIT (-1)
#define IM_SCALE_STRETCH_TO_FIT (-2)
#define IM_SCALE_GROW_TO_WIDTH (-3)
#define IM_SCALE_GROW_TO_HEIGHT (-4)

/* Results of operations and of ImGetResult: 0 is success, the negative codes say what failed. */
#define IM_OK 0
#define IM_ERROR_UNKNOWN_ID (-1)    /* no such buffer or view (never handed out, or freed) */
#define IM_ERROR_BAD_ARGUMENT (-2)  /* a null or out-of-range argument */
#define IM_ERROR_CANNOT_READ (-3)   /* the file is missing or unreadable */
#define IM_ERROR_BAD_OFFSET (-4)    /* the offset lies before the start or at/after the end */
#define IM_ERROR_CANNOT_DECODE (-5) /* not a picture the library reads, or a damaged one */
#define IM_ERROR_NO_VIEW (-6)       /* no view is bound to the window */
#define IM_ERROR_NO_PAGE (-7)       /* the page number is not one of the file's pages */
#define IM_ERROR_OUT_OF_MEMORY (-8)

/* Image type codes (ImGetImageType); 0 is none or unknown. The type texts are "BMP", "JPEG",
 * "PNG", "TIFF", "TGA", "PCX", "PIC", "KQP", "HEIF", "AVIF" and "WEBP". JPEG data inside an
 * image data file reports JPEG: a PIC stream is a JPEG stream. */
#define IM_TYPE_BMP 1
#define IM_TYPE_JPEG 2
#define IM_TYPE_PNG 3
#define IM_TYPE_TIFF 4
#define IM_TYPE_TGA 5
#define IM_TYPE_PCX 6
#define IM_TYPE_PIC 7
#define IM_TYPE_KQP 8
#define IM_TYPE_HEIF 9
#define IM_TYPE_AVIF 10
#define IM_TYPE_WEBP 11

/* Compression codes (ImGetCompression); the texts name them ("Baseline DCT", "Deflate", ...). */
#define IM_COMPRESSION_UNKNOWN 0
#define IM_COMPRESSION_NONE_OR_RLE 1 /* BMP, TGA, PCX */
#define IM_COMPRESSION_DCT 2         /* JPEG, PIC, KQP */
#define IM_COMPRESSION_DEFLATE 3     /* PNG */
#define IM_COMPRESSION_TIFF 4        /* whatever the TIFF file names */
#define IM_COMPRESSION_HEVC 5        /* HEIF */
#define IM_COMPRESSION_AV1 6         /* AVIF */
#define IM_COMPRESSION_VP8 7         /* WebP */

/* Status callback type codes. */
#define IM_STATUS_LOADED 1 /* data: the buffer id */
#define IM_STATUS_FAILED 2 /* data: the buffer id */

/* Operations by ordinal. */
typedef int32_t (*ImFreeBufferFn)(int32_t buffer, const char* text);                           /* 1 */
typedef int32_t (*ImLoadFileAtFn)(int32_t buffer, const char* file, int32_t offset, int32_t, int32_t); /* 2 */
typedef int32_t (*ImOpenFileFn)(int32_t buffer, const char* file, int32_t, int32_t, int32_t page); /* 4 */
typedef int32_t (*ImCloseBufferFn)(int32_t buffer, const char* text);                          /* 5 */
typedef int32_t (*ImLoadFileFn)(int32_t buffer, const char* file, int32_t, int32_t, int32_t page); /* 6 */
typedef int32_t (*ImCreateViewFn)(ImWindow window, int32_t view, int32_t buffer, int32_t, int32_t,
                                  int32_t, int32_t, uint32_t style);                          /* 7 */
typedef int32_t (*ImSetViewBufferFn)(int32_t view, int32_t buffer);                            /* 8 */
typedef int32_t (*ImStartupFn)(int32_t reserved);                                             /* 13 */
typedef int32_t (*ImShutdownFn)(void);                                                        /* 14 */
typedef int32_t (*ImBufferQueryFn)(int32_t buffer); /* 17 width, 18 height, 19 colours, 20 status, 21 result,
                                                       49 page count, 57 aspect x, 58 aspect y,
                                                       100 image type, 101 compression */
typedef int32_t (*ImSetViewScaleFn)(int32_t view, int32_t scale);                              /* 26 */
/* Fills `text` (cut to size - 1 bytes, always zero-terminated) and answers 1; answers 0, with an
 * empty text, for an unknown buffer or one without that text. */
typedef int32_t (*ImGetTextFn)(int32_t buffer, char* text, int32_t size); /* 27 file name, 102 type text,
                                                                            103 compression text */
typedef int32_t (*ImPaintViewFn)(ImWindow window, ImDeviceContext* dc, int32_t reserved);     /* 29 */
typedef int32_t (*ImNewIdFn)(void);                                   /* 31 new view, 32 new buffer */
typedef int32_t (*ImGetPaletteFn)(ImWindow window);                                           /* 35 */
typedef int32_t (*ImRotateViewFn)(int32_t view, int32_t rotation, int32_t reserved);          /* 44 */
typedef int32_t (*ImMirrorViewFn)(int32_t view, int32_t mode);                                /* 46 */
typedef int32_t (*ImOrdinal47Fn)(int32_t value);                                              /* 47 */
typedef int32_t (*ImSetViewFlagsFn)(int32_t view, int32_t flags);                             /* 51 */
typedef int32_t (*ImSetAspectFn)(int32_t buffer, int32_t x, int32_t y);                       /* 59 */
typedef int32_t (*ImSetViewToolFn)(int32_t view, int32_t slot, int32_t tool);                 /* 92 */
typedef int32_t (*ImViewQueryFn)(int32_t view);                        /* 95 view flags, 104 view scale */
typedef int32_t (*ImSetStatusCallbackFn)(int32_t view, ImStatusProc proc, void* user);        /* 97 */
typedef int32_t (*ImSetPaintCallbackFn)(int32_t view, ImPaintProc proc, void* user);          /* 118 */

enum ImOrdinal {
    ImOrdFreeBuffer = 1,
    ImOrdLoadFileAt = 2,
    ImOrdOpenFile = 4,
    ImOrdCloseBuffer = 5,
    ImOrdLoadFile = 6,
    ImOrdCreateView = 7,
    ImOrdSetViewBuffer = 8,
    ImOrdStartup = 13,
    ImOrdShutdown = 14,
    ImOrdGetWidth = 17,
    ImOrdGetHeight = 18,
    ImOrdGetColors = 19,
    ImOrdGetStatus = 20,
    ImOrdGetResult = 21,
    ImOrdSetViewScale = 26,
    ImOrdGetFileName = 27,
    ImOrdPaintView = 29,
    ImOrdNewView = 31,
    ImOrdNewBuffer = 32,
    ImOrdGetPalette = 35,
    ImOrdRotateView = 44,
    ImOrdMirrorView = 46,
    ImOrdOrdinal47 = 47,
    ImOrdGetPageCount = 49,
    ImOrdSetViewFlags = 51,
    ImOrdGetAspectX = 57,
    ImOrdGetAspectY = 58,
    ImOrdSetAspect = 59,
    ImOrdSetViewTool = 92,
    ImOrdGetViewFlags = 95,
    ImOrdSetStatusCallback = 97,
    ImOrdGetImageType = 100,
    ImOrdGetCompression = 101,
    ImOrdGetImageTypeText = 102,
    ImOrdGetCompressionText = 103,
    ImOrdGetViewScale = 104,
    ImOrdSetPaintCallback = 118,
    ImOrdinalCount = 119 /* entries 0 .. 118 */
};

typedef void (*ImProc)(void);

typedef struct ImOrdinalTable {
    uint32_t abiVersion; /* IM_ABI_VERSION */
    uint32_t count;      /* ImOrdinalCount */
    const ImProc* entries;
} ImOrdinalTable;

typedef const ImOrdinalTable* (*ImGetOrdinalTableFn)(void);

/* The one exported entry point. */
const ImOrdinalTable* ImGetOrdinalTable(void);

#ifdef __cplusplus
}
#endif

#endif
