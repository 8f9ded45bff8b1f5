#pragma once
// Keeps the screen saver away while a show plays, through the freedesktop ScreenSaver
// interface on the session bus. Where there is no session bus or no such service nothing
// happens, silently: a show still plays, the screen may just blank.

#include <QObject>

#include <cstdint>

namespace slidora {

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override; ///< lets the screen saver back in

    /// Holds the screen saver off (true) or lets it back in (false); repeated calls with the
    /// same value change nothing.
    void setInhibited(bool on);
    bool isInhibited() const { return mWanted; }

private:
    void release();

    bool mWanted = false;
    bool mPending = false;     ///< an Inhibit call is on its way
    std::uint32_t mCookie = 0; ///< the service's token for our hold; 0 for none
};

} // namespace slidora
