#pragma once

#include "app/Platform/KeyPress.h"
#include "app/Platform/Shortcut.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace pelk {

class KeyboardLayouts;
class Preferences;
class Strings;
class SystemShortcuts;

// One key drawn as a small key cap: lit caps are part of the chord shown;
// the wide cap is the main key, dashed while empty; small caps sit in the
// hint lines.
class RecorderKeyCap final : public QWidget {
    Q_OBJECT
public:
    RecorderKeyCap(QString label, bool lit, bool wide, bool small, double scale, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    const QString& label() const { return m_label; }
    bool lit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    bool m_lit;
    bool m_wide;
    bool m_small;
    double m_scale;
};

// Records the chord of one global hot key: the record button shows the
// stored chord and, clicked, records the next chord typed anywhere in the
// application, judges it and stores it; the reset button brings the
// target's default back. While it records, `Preferences::isRecordingShortcut`
// is on, so the hot-key owners let the chords through.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT
public:
    struct Refused {
        Shortcut shortcut; // as typed, with its full modifier mask
        QString reason;
    };

    // `preferences`, `strings` and `layouts` outlive the recorder.
    ShortcutRecorder(Preferences& preferences, const Strings& strings, const KeyboardLayouts& layouts,
                     ShortcutPolicy::Target target, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    void start();
    // Judges one key-down while recording.
    void handle(const KeyPress& event);
    void stop();

    bool isRecording() const { return m_isRecording; }
    std::uint32_t held() const { return m_held; }
    const std::optional<Refused>& refused() const { return m_refused; }
    QString resetHelp() const;
    QPushButton* recordButton() const { return m_record; }
    QToolButton* resetButton() const { return m_reset; }
    // The recording popover while it shows.
    QWidget* popover() const { return m_popover; }

    // The room each side of the record button's text, in points.
    static constexpr double recordPadding = 12;

    static Shortcut defaultShortcut(ShortcutPolicy::Target target);
    static bool isDefault(Shortcut shortcut, ShortcutPolicy::Target target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refuse(const KeyPress& event, std::uint32_t mods, ShortcutPolicy::Refusal refusal);
    void showPopover();
    void fillPopover();
    void modifierChanged(std::uint32_t mask);

    // The interface scale the settings hold.
    double scale() const;

    Preferences& m_preferences;
    const Strings& m_strings;
    const KeyboardLayouts& m_layouts;
    ShortcutPolicy::Target m_target;
    bool m_isRecording = false;
    bool m_monitor = false;
    std::uint32_t m_held = 0;
    std::optional<Refused> m_refused;
    QPushButton* m_record = nullptr;
    QToolButton* m_reset = nullptr;
    QPointer<QWidget> m_popover;
};

// What the user should know about a stored chord: why its registration
// failed or is shared, then the warnings of `ShortcutPolicy::warnings`.
// Nothing for a chord without modifiers.
// How the desktop holds a chord when it binds it itself: it asks the user
// to confirm, and names the trigger it bound.
struct DesktopShortcutBinding {
    bool binds = false;
    std::optional<QString> trigger;
    // Nothing on this desktop binds global keys: the note says where a key
    // can be had instead.
    bool none = false;
};

class ShortcutNotes final : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QString text;
        bool red = false;
        friend bool operator==(const Line&, const Line&) = default;
    };

    ShortcutNotes(Preferences& preferences, const Strings& strings, const KeyboardLayouts& layouts,
                  SystemShortcuts& system, ShortcutPolicy::Target target, QWidget* parent = nullptr);

    // The lines for a chord; `commandCharacter` is what its key types with
    // Ctrl (see `commandCharacter`).
    static std::vector<Line> lines(const Strings& strings, std::optional<HotKeyProblem> problem, Shortcut shortcut,
                                   const std::unordered_set<Shortcut>& system,
                                   const std::optional<QString>& commandCharacter,
                                   const DesktopShortcutBinding& desktop = {});
    // What the key types with Ctrl on the current layout, or, when that is
    // nothing or not ASCII, without modifiers on the ASCII-capable one.
    static std::optional<QString> commandCharacter(std::uint32_t keyCode, const KeyboardLayouts& layouts);

    std::vector<Line> shown() const { return m_shown; }

private:
    void refresh();

    // The interface scale the settings hold.
    double scale() const;

    Preferences& m_preferences;
    const Strings& m_strings;
    const KeyboardLayouts& m_layouts;
    SystemShortcuts& m_system;
    ShortcutPolicy::Target m_target;
    std::vector<Line> m_shown;
};

} // namespace pelk
