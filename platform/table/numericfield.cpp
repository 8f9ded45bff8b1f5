/*
 * Lets only digits be typed and checks the text against the range at each change, colouring the
 * field when it fails.
 */
#include "platform/table/numericfield.h"

#include <QRegularExpressionValidator>

namespace slidora {

NumericField::NumericField(int minimum, int maximum, QWidget* parent)
    : QLineEdit(parent), mMinimum(minimum), mMaximum(maximum) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A maximum of 250 allows three characters, so 999 can still be typed and is left to
    // isValid().
    setMaxLength(QString::number(maximum).size());
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
    connect(this, &QLineEdit::textChanged, this, &NumericField::updateErrorColours);
}

bool NumericField::isValid() const {
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok && v >= mMinimum && v <= mMaximum;
}

// Invalid text gives mMinimum, so ask isValid() to tell the two apart.
int NumericField::value() const { return isValid() ? text().toInt() : mMinimum; }

void NumericField::setValue(int value) { setText(QString::number(value)); }

bool NumericField::validateAndMark() {
    updateErrorColours();
    return isValid();
}

void NumericField::updateErrorColours() {
    setStyleSheet(isValid() ? QString() : QStringLiteral("background: red; color: white;"));
}

} // namespace slidora
