#pragma once

#include <QClipboard>
#include <QObject>

#include <functional>

class QEvent;
class QKeyEvent;
class QMouseEvent;

namespace pelk {

// Installed on the application, so it sees the input of every widget pelk
// makes before the widget does, and keeps from them what Qt's own widgets
// mishandle:
// - a paste with nothing to paste into a text box of several lines
//   (QPlainTextEdit, QTextEdit): Qt 6.4's text control ends the process
//   pasting from a selection or clipboard nobody owns (a middle click after
//   login, or once the program where text was last selected has quit). The
//   paste does nothing instead; a paste with data goes on as before.
// - a key chord with Alt, Ctrl or Meta on a button: Qt's buttons press on
//   Space, Select, Return and Enter whatever the modifiers, so the hot key pressed
//   over an alert would press its focused button. The chord goes on to the
//   button's parents as if the button had not taken it.
// - the same chord with Return or Enter on a dialog: Qt's dialogs press
//   their default button (the focused one, in an alert) on the keypad's
//   Enter whatever the other modifiers, as they never do on Return. The
//   chord stops there, ignored: a dialog is a window, it goes no further.
class InputGuard final : public QObject {
public:
    // Whether the clipboard's `mode` (Clipboard or Selection) has anything
    // to paste.
    using Offering = std::function<bool(QClipboard::Mode)>;

    // Asks the application's clipboard.
    explicit InputGuard(QObject* parent = nullptr);
    InputGuard(Offering offering, QObject* parent);

    // Whether `mode` of `clipboard` offers anything: an owner with at least
    // one format.
    static bool offers(const QClipboard& clipboard, QClipboard::Mode mode);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isEmptyPaste(QObject* watched, const QEvent& event) const;
    static bool isButtonChord(QObject* watched, const QKeyEvent& key);
    static bool isDialogChord(QObject* watched, const QKeyEvent& key);

    Offering m_offering;
};

} // namespace pelk
