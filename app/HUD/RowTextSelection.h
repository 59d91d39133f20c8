#pragma once

#include <QtGlobal>

#include <optional>

namespace pelk {

// A pointer selection inside one of a row's painted texts: which text,
// where the press began and where the pointer is now, in UTF-16 units.
// TODO(frame views): rows take the shared selectable text once it lands,
// which also keeps one selection in the whole application.
struct RowTextSelection {
    int part = -1; // the row's own number for the text; -1 for none
    qsizetype anchor = 0;
    qsizetype caret = 0;
    bool dragging = false;

    void begin(int textPart, qsizetype at)
    {
        part = textPart;
        anchor = caret = at;
        dragging = true;
    }
    void clear() { *this = RowTextSelection{}; }
    bool isEmpty() const { return part < 0 || anchor == caret; }
    qsizetype from() const { return qMin(anchor, caret); }
    qsizetype length() const { return qAbs(caret - anchor); }
};

} // namespace pelk
