#pragma once
// Shows the busy cursor for as long as the object lives, on every path out of a scope.

#include <QCursor>
#include <QGuiApplication>

namespace slidora {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { restore(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    /// Restores the normal cursor early (before a message, say); later calls do nothing.
    void restore() {
        if (mActive) QGuiApplication::restoreOverrideCursor();
        mActive = false;
    }

private:
    bool mActive = true;
};

} // namespace slidora
