#pragma once
// A whole-number entry field: digits only, a fixed range, right-aligned. Input outside the
// range or an empty entry marks the field with the error colours (red background) and
// isValid() turns false; the field never hands out a value it did not accept.

#include <QLineEdit>

namespace slidora {

class NumericField : public QLineEdit {
    Q_OBJECT
public:
    NumericField(int minimum, int maximum, QWidget* parent = nullptr);

    bool isValid() const;
    int value() const;
    void setValue(int value);
    /// Marks the field when its text is not a valid entry; true when it is valid.
    bool validateAndMark();

private:
    void updateErrorColours();
    int mMinimum;
    int mMaximum;
};

} // namespace slidora
