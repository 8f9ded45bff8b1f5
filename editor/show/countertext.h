#pragma once
// The texts of the main window's two counters: the caption, the number and 24 trailing
// spaces, which the counters have always carried (only the screen reader is spared them).

#include <QLabel>
#include <QString>

namespace slidora {

inline QString counterText(const QString& caption, int count) {
    return caption + QString::number(count) + QString(24, ' ');
}

/// The image list's counter, "Files: N".
inline QString fileCounterText(int count) { return counterText(QStringLiteral("Files: "), count); }

/// The show's counter, "Images: N".
inline QString slideCounterText(int count) {
    return counterText(QStringLiteral("Images: "), count);
}

/// Puts `text` in a counter; a screen reader reads it without the padding.
inline void setCounterText(QLabel& counter, const QString& text) {
    counter.setText(text);
    counter.setAccessibleName(text.trimmed());
}

} // namespace slidora
