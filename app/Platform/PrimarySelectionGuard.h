#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QClipboard;
class QWidget;

namespace pelk {

// Keeps text selected in sensitive widgets out of the selection (PRIMARY):
// X11 text fields export every selection there at once, for any client to
// read with a middle click. Whenever the selection becomes ours while its
// text came from a marked widget (one of them, or a widget inside one, has
// the focus, or has exactly that text selected), the guard withdraws it
// before control returns to the event loop, so no other client can have
// asked for it.
class PrimarySelectionGuard final : public QObject {
public:
    // `clipboard` (the application's) must outlive the guard.
    explicit PrimarySelectionGuard(QClipboard& clipboard, QObject* parent = nullptr);

    // Text selected in `widget` (or in any widget inside it) never stays in
    // the selection. The mark goes with the widget.
    void markSensitive(QWidget* widget);

private:
    void selectionChanged();
    bool cameFromMarkedWidget(const QString& text);

    QClipboard& m_clipboard;
    QList<QPointer<QWidget>> m_marked;
};

} // namespace pelk
