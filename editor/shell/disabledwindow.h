#pragma once
// Keeps a window disabled for as long as the object lives, enabled again on every path out of
// a scope (a long command that must not be re-entered from the window's own controls).

#include <QWidget>

namespace slidora {

class DisabledWindow {
public:
    explicit DisabledWindow(QWidget& window) : mWindow(window) { mWindow.setEnabled(false); }
    ~DisabledWindow() { mWindow.setEnabled(true); }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    QWidget& mWindow;
};

} // namespace slidora
