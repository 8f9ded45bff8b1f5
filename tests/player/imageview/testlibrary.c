/* A stand-in library file for the binding tests: its table is complete (every entry set) but
 * only ImNewView does anything; it answers 4242. Built a second time under another entry-point
 * name to stand for a library without the entry point. */
#include "platform/imaginglib/imaginglib.h"

#ifndef TEST_LIBRARY_ENTRY_POINT
#define TEST_LIBRARY_ENTRY_POINT ImGetOrdinalTable
#endif

static void notCalled(void) {}
static int32_t newView(void) {
    return 4242;
}

static ImProc entries[ImOrdinalCount];
static const ImOrdinalTable table = {IM_ABI_VERSION, ImOrdinalCount, entries};

__attribute__((visibility("default"))) const ImOrdinalTable* TEST_LIBRARY_ENTRY_POINT(void) {
    for (int ordinal = 1; ordinal < ImOrdinalCount; ++ordinal)
        entries[ordinal] = notCalled;
    entries[ImOrdNewView] = (ImProc)newView;
    return &table;
}
