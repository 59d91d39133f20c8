#pragma once

#include <QLabel>

namespace pelk {

// A one-line label whose text gives way when it has less room than it
// needs: the text is elided where `mode` says (a path in the middle, so both
// its start and its file stay readable) instead of being cut at the edge.
// `text()` keeps the whole text; it asks for no width of its own.
class ElidingLabel final : public QLabel {
    Q_OBJECT
public:
    ElidingLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

} // namespace pelk
