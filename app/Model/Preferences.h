#pragma once

#include "app/Design/AppLanguage.h"
#include "app/Design/AppTheme.h"
#include "app/Design/Strings.h"
#include "app/Model/OnboardingStep.h"
#include "app/Model/RecentFileSource.h"
#include "app/Platform/Shortcut.h"

#include "core/Platform/Uuid.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace pelk {

class DefaultsStore;
class KeyboardLayouts;

// The user's settings: each a property with a signal, loaded from the
// defaults store when the object is made and written back on every
// assignment. The language is pushed into the application's texts, at start
// and on each change; the interface scale is read from here by whoever owns a
// window's root (which hands it down in its DesignContext), and the
// clipboard service follows the auto-clear pair, through the signals.
//
// An assignment stores the value, runs its side effects (the write, the
// pushes), then signals when the value changed, so that an observer finds
// everything consistent. Main thread only.
class Preferences final : public QObject {
    Q_OBJECT

public:
    // A line of a choice list in the settings window.
    struct Choice {
        QString label;
        double value = 0;
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // Registers the defaults, brings stored settings of earlier versions up
    // to date and loads every setting. `layouts` (which must outlive the
    // object) name the keys of the shortcuts; `strings` (which must too) are
    // the texts whose language the settings set; `preferredLanguages` are
    // the desktop's language tags, which the language `system` follows.
    Preferences(DefaultsStore& defaults, const KeyboardLayouts& layouts, Strings& strings,
                QStringList preferredLanguages, QObject* parent = nullptr);

    // The store the settings live in. A few services keep keys of their own
    // there beside the settings ("appLock.leftLocked").
    DefaultsStore& defaults() const { return m_defaults; }

    // --- Stored settings

    // The panel's global hot key: a stored key code and modifier mask.
    std::uint32_t hotKeyCode() const { return m_hotKeyCode; }
    void setHotKeyCode(std::uint32_t code);
    std::uint32_t hotKeyModifiers() const { return m_hotKeyModifiers; }
    void setHotKeyModifiers(std::uint32_t modifiers);
    // The scratchpad's global hot key.
    std::uint32_t scratchpadHotKeyCode() const { return m_scratchpadHotKeyCode; }
    void setScratchpadHotKeyCode(std::uint32_t code);
    std::uint32_t scratchpadHotKeyModifiers() const { return m_scratchpadHotKeyModifiers; }
    void setScratchpadHotKeyModifiers(std::uint32_t modifiers);
    // The scratchpad window floats above other windows.
    bool scratchpadPinned() const { return m_scratchpadPinned; }
    void setScratchpadPinned(bool pinned);
    // Scrolling against the top edge of the screen opens the panel.
    bool topEdgeEnabled() const { return m_topEdgeEnabled; }
    void setTopEdgeEnabled(bool enabled);
    // Copied sensitive values leave the clipboard after a delay, in seconds.
    bool clipboardAutoClear() const { return m_clipboardAutoClear; }
    void setClipboardAutoClear(bool enabled);
    double clipboardAutoClearSeconds() const { return m_clipboardAutoClearSeconds; }
    void setClipboardAutoClearSeconds(double seconds);
    // The interface scale, one of uiScaleChoices().
    double uiScale() const { return m_uiScale; }
    void setUiScale(double scale);
    AppTheme theme() const { return m_theme; }
    void setTheme(AppTheme theme);
    AppLanguage language() const { return m_language; }
    void setLanguage(AppLanguage language);
    bool appLockEnabled() const { return m_appLockEnabled; }
    void setAppLockEnabled(bool enabled);
    bool automaticBackupEnabled() const { return m_automaticBackupEnabled; }
    void setAutomaticBackupEnabled(bool enabled);
    // Idle seconds before the app lock locks; 0 locks only when the
    // computer sleeps.
    double autoLockSeconds() const { return m_autoLockSeconds; }
    void setAutoLockSeconds(double seconds);
    // The panel lists recently touched files from the chosen folders.
    // Turning it off forgets the folders' access and chooses Downloads
    // alone again.
    bool recentFilesEnabled() const { return m_recentFilesEnabled; }
    void setRecentFilesEnabled(bool enabled);
    // A folder dropped from the set loses its stored access. Every
    // assignment is announced, an unchanged set included.
    const RecentFileSources& recentFileSources() const { return m_recentFileSources; }
    void setRecentFileSources(const RecentFileSources& sources);
    // The walkthrough's step; none before it starts.
    std::optional<OnboardingStep> onboardingStep() const { return m_onboardingStep; }
    void setOnboardingStep(std::optional<OnboardingStep> step);
    // The sample cards and files seeded for the walkthrough.
    const std::vector<Uuid>& onboardingSampleCardIDs() const { return m_onboardingSampleCardIDs; }
    void setOnboardingSampleCardIDs(const std::vector<Uuid>& ids);
    const std::vector<Uuid>& onboardingSampleFileIDs() const { return m_onboardingSampleFileIDs; }
    void setOnboardingSampleFileIDs(const std::vector<Uuid>& ids);
    SensitivePromptState onboardingSensitivePrompt() const { return m_onboardingSensitivePrompt; }
    void setOnboardingSensitivePrompt(SensitivePromptState state);

    // --- Held for the running application only

    // A shortcut recorder of the settings window is capturing a chord.
    bool isRecordingShortcut() const { return m_isRecordingShortcut; }
    void setIsRecordingShortcut(bool recording);
    // Why a global hot key could not be registered; none when it was.
    std::optional<HotKeyProblem> hotKeyProblem() const { return m_hotKeyProblem; }
    void setHotKeyProblem(std::optional<HotKeyProblem> problem);
    std::optional<HotKeyProblem> scratchpadHotKeyProblem() const { return m_scratchpadHotKeyProblem; }
    void setScratchpadHotKeyProblem(std::optional<HotKeyProblem> problem);
    // The trigger the desktop bound for the target, in its own words, when
    // it names one (a desktop that binds through its own dialog may bind
    // another chord than the stored one); none under a key grab.
    std::optional<QString> hotKeyTrigger(ShortcutPolicy::Target target) const;
    void setHotKeyTrigger(ShortcutPolicy::Target target, std::optional<QString> trigger);
    // The desktop binds the global hot keys itself, asking the user to
    // confirm them, rather than the application grabbing the keys.
    bool hotKeysBoundByDesktop() const { return m_hotKeysBoundByDesktop; }
    void setHotKeysBoundByDesktop(bool byDesktop);
    // Whether anything on this desktop binds global keys at all; where
    // nothing does, no text offers a chord or a place to choose one.
    bool hotKeysOnThisDesktop() const { return m_hotKeysOnThisDesktop; }
    void setHotKeysOnThisDesktop(bool any);
    // Whether the top edge can open the panel here: it watches the pointer
    // through X, which a native Wayland client does not reach. Where it
    // cannot, no text offers it, whatever `topEdgeEnabled` holds.
    bool topEdgeOnThisDesktop() const { return m_topEdgeOnThisDesktop; }
    void setTopEdgeOnThisDesktop(bool works);
    // The top edge is on and works here: what the texts may offer.
    bool topEdgeOffered() const { return m_topEdgeEnabled && m_topEdgeOnThisDesktop; }

    // --- Shortcuts

    Shortcut shortcut(ShortcutPolicy::Target target) const;
    // Stores the chord; a target put back on its default chord loses its
    // stored keys, so the registered default answers from then on.
    void setShortcut(Shortcut shortcut, ShortcutPolicy::Target target);
    // Why the target may not go back to its default chord (the other hot
    // key holds it), or none.
    std::optional<ShortcutPolicy::Refusal> resetBlocked(ShortcutPolicy::Target target) const;

    // "Alt+Space", the panel's chord; empty when it has no modifier.
    QString shortcutDisplay() const;
    QString scratchpadShortcutDisplay() const;
    // Whether the target's chord answers now: it has no registration
    // problem, or it is held shared.
    bool shortcutWorks(ShortcutPolicy::Target target) const;
    // The target's chord as running text names it to the user ("Alt+Space"),
    // and whether it works.
    ShortcutText shortcutText(ShortcutPolicy::Target target) const;
    // The panel's hot key as the band shows it: its chord, or that it is
    // not available.
    QString shortcutHint() const;

    // Built on each call, so the labels are in the language in force.
    static std::vector<Choice> uiScaleChoices(const Strings& strings);
    static std::vector<Choice> autoLockChoices(const Strings& strings);

    // The key under which the recent-folder access of `source` is kept.
    static QString bookmarkKey(RecentFileSource source);

Q_SIGNALS:
    void hotKeyCodeChanged(std::uint32_t code);
    void hotKeyModifiersChanged(std::uint32_t modifiers);
    void scratchpadHotKeyCodeChanged(std::uint32_t code);
    void scratchpadHotKeyModifiersChanged(std::uint32_t modifiers);
    void scratchpadPinnedChanged(bool pinned);
    void topEdgeEnabledChanged(bool enabled);
    void clipboardAutoClearChanged(bool enabled);
    void clipboardAutoClearSecondsChanged(double seconds);
    void uiScaleChanged(double scale);
    void themeChanged(pelk::AppTheme theme);
    void languageChanged(pelk::AppLanguage language);
    void appLockEnabledChanged(bool enabled);
    void automaticBackupEnabledChanged(bool enabled);
    void autoLockSecondsChanged(double seconds);
    void recentFilesEnabledChanged(bool enabled);
    void recentFileSourcesChanged(const pelk::RecentFileSources& sources);
    void onboardingStepChanged(std::optional<pelk::OnboardingStep> step);
    void onboardingSampleCardIDsChanged(const std::vector<pelk::Uuid>& ids);
    void onboardingSampleFileIDsChanged(const std::vector<pelk::Uuid>& ids);
    void onboardingSensitivePromptChanged(pelk::SensitivePromptState state);
    void isRecordingShortcutChanged(bool recording);
    void hotKeyProblemChanged(std::optional<pelk::HotKeyProblem> problem);
    void scratchpadHotKeyProblemChanged(std::optional<pelk::HotKeyProblem> problem);
    void hotKeyTriggerChanged(pelk::ShortcutPolicy::Target target);

private:
    void load();
    void pushLanguage() const;

    DefaultsStore& m_defaults;
    const KeyboardLayouts& m_layouts;
    Strings& m_strings;
    QStringList m_preferredLanguages;

    std::uint32_t m_hotKeyCode = 0;
    std::uint32_t m_hotKeyModifiers = 0;
    std::uint32_t m_scratchpadHotKeyCode = 0;
    std::uint32_t m_scratchpadHotKeyModifiers = 0;
    bool m_scratchpadPinned = false;
    bool m_topEdgeEnabled = false;
    bool m_clipboardAutoClear = false;
    double m_clipboardAutoClearSeconds = 0;
    double m_uiScale = 1.0;
    AppTheme m_theme = AppTheme::system;
    AppLanguage m_language = AppLanguage::system;
    bool m_appLockEnabled = false;
    bool m_automaticBackupEnabled = false;
    double m_autoLockSeconds = 0;
    bool m_recentFilesEnabled = false;
    RecentFileSources m_recentFileSources;
    std::optional<OnboardingStep> m_onboardingStep;
    std::vector<Uuid> m_onboardingSampleCardIDs;
    std::vector<Uuid> m_onboardingSampleFileIDs;
    SensitivePromptState m_onboardingSensitivePrompt = SensitivePromptState::notYet;
    bool m_isRecordingShortcut = false;
    std::optional<HotKeyProblem> m_hotKeyProblem;
    std::optional<HotKeyProblem> m_scratchpadHotKeyProblem;
    std::optional<QString> m_hotKeyTrigger;
    std::optional<QString> m_scratchpadHotKeyTrigger;
    bool m_hotKeysBoundByDesktop = false;
    bool m_hotKeysOnThisDesktop = true;
    bool m_topEdgeOnThisDesktop = true;
};

} // namespace pelk
