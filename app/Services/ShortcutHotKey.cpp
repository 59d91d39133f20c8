/*
 * Keeps one global hot key in step with the preferences. A change of chord, or the end of
 * recording, posts apply() to the main queue; apply() reads the stored chord, registers it or
 * drops the old one, and hands the outcome to record(). Later answers from the desktop reach
 * record() too, through the callback set on the manager. record() logs, writes problem and trigger
 * to the preferences and then emits applied().
 */
#include "app/Services/ShortcutHotKey.h"

#include "app/Model/Preferences.h"
#include "app/Platform/KeyCodes.h"
#include "app/Services/HotKeyManager.h"
#include "app/Services/HotKeyRegistry.h"

#include "core/Platform/MainQueue.h"

#include <QPointer>

#include <string>
#include <utility>

namespace pelk {

namespace {

using Target = ShortcutPolicy::Target;

HotKeyManager::Identity identity(Target target)
{
    // Names a desktop keeps the user's choice under, from run to run.
    if (target == Target::scratchpad)
        return {QStringLiteral("scratchpad"), QStringLiteral("Show or hide the scratchpad")};
    return {QStringLiteral("panel"), QStringLiteral("Open or close the pelk panel")};
}

} // namespace

ShortcutHotKey::ShortcutHotKey(HotKeyRegistry* registry, Preferences& preferences, MainQueue& queue, Target target,
                               GlobalHotKey::Action action, Log log)
    : m_preferences(preferences), m_queue(queue), m_target(target), m_log(std::move(log))
{
    if (registry) {
        m_hotKey = std::make_unique<HotKeyManager>(*registry, std::move(action), identity(target));
        m_hotKey->setChanged([this](std::optional<HotKeyProblem> problem, std::optional<QString> trigger) {
            record(problem, std::move(trigger));
        });
    }

    // Changes are taken on the next turn, when a chord set as code and
    // modifiers in two steps is whole.
    QPointer<ShortcutHotKey> self = this;
    // The queue may run this after the object is gone, hence the QPointer. A chord set in two
    // steps within one turn posts two applies, and both read the finished chord.
    auto later = [self, &queue] {
        queue.post([self] {
            if (self)
                self->apply();
        });
    };
    // The panel's signals are connected for the scratchpad as well, because its chord is checked
    // against the panel's: changing the panel's chord can raise or clear `sameAsPanel`.
    connect(&preferences, &Preferences::hotKeyCodeChanged, this, later);
    connect(&preferences, &Preferences::hotKeyModifiersChanged, this, later);
    if (target == Target::scratchpad) {
        connect(&preferences, &Preferences::scratchpadHotKeyCodeChanged, this, later);
        connect(&preferences, &Preferences::scratchpadHotKeyModifiersChanged, this, later);
    }
    connect(&preferences, &Preferences::isRecordingShortcutChanged, this, [this, later](bool recording) {
        if (!recording) {
            later();
        } else if (m_hotKey) {
            // Dropped at once; the problem shown stays until it is known again.
            m_hotKey->unregister();
        }
    });
    apply();
}

// Defined here because the header only forward declares HotKeyManager, and unique_ptr needs the
// whole type to delete it.
ShortcutHotKey::~ShortcutHotKey() = default;

void ShortcutHotKey::apply()
{
    // An apply posted before recording began would otherwise register the chord again while the
    // recorder needs it free. The end of recording posts a new one.
    if (m_preferences.isRecordingShortcut())
        return;
    const Shortcut chord = m_preferences.shortcut(m_target);
    const Shortcut panel = m_preferences.shortcut(Target::panel);
    std::optional<HotKeyProblem> problem;
    // Bits outside chordModifiers do not count as a modifier. This case leaves `problem` empty,
    // even without a registry.
    if ((chord.modifiers & KeyCodes::chordModifiers) == 0) {
        if (m_hotKey)
            m_hotKey->unregister();
    } else if (m_target == Target::scratchpad && chord.keyCode == panel.keyCode
               && (chord.modifiers & KeyCodes::chordModifiers) == (panel.modifiers & KeyCodes::chordModifiers)) {
        if (m_hotKey)
            m_hotKey->unregister();
        problem = HotKeyProblem::sameAsPanel;
    } else {
        problem = m_hotKey ? m_hotKey->apply(chord.keyCode, chord.modifiers) : std::optional(HotKeyProblem::failed);
    }
    if (m_hotKey && m_hotKey->isPending())
        m_log(displayed() + " asked of the desktop");
    record(problem, m_hotKey ? m_hotKey->trigger() : std::nullopt);
}

std::string ShortcutHotKey::displayed() const
{
    const QString display =
        m_target == Target::panel ? m_preferences.shortcutDisplay() : m_preferences.scratchpadShortcutDisplay();
    return display.toStdString() + (m_target == Target::scratchpad ? " for the scratchpad" : "");
}

void ShortcutHotKey::record(std::optional<HotKeyProblem> problem, std::optional<QString> trigger)
{
    // Compared before setHotKeyTrigger() below stores the new one, so a trigger confirmed
    // unchanged is not logged again.
    if (trigger && trigger != m_preferences.hotKeyTrigger(m_target))
        m_log(displayed() + " bound by the desktop to " + trigger->toStdString());
    if (m_target == Target::panel)
        m_preferences.setHotKeyProblem(problem);
    else
        m_preferences.setScratchpadHotKeyProblem(problem);
    m_preferences.setHotKeyTrigger(m_target, std::move(trigger));
    if (problem == HotKeyProblem::shared)
        m_log(displayed() + " is held elsewhere, registered shared");
    else if (problem)
        m_log("could not register " + displayed() + ": " + name(*problem));
    Q_EMIT applied();
}

} // namespace pelk
