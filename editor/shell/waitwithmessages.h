#pragma once
// A wait that keeps the user interface alive: window messages are processed while it runs,
// so menu commands, hand-offs and drops can run inside it. It blocks in the event loop (no
// busy polling) and wakes at the deadline or on the next event.

#include "slideshow/playback/tickclock.h"

namespace slidora {

/// Waits about `ms` milliseconds while processing window messages (at least once, also for
/// ms <= 0). Clears `stopRequested` at the start and ends early when a handler sets it.
void waitWithMessages(int ms, bool& stopRequested, TickClock& clock = systemTickClock());

} // namespace slidora
