/*
 * Keeps the user's settings in members, mirrors them in the defaults store and tells observers
 * about changes. The constructor registers the defaults and brings older settings up to date
 * before it loads, and hands the language to the strings last, once it is known. Most setters go
 * through `assign`, which updates the member, writes the store and then signals a change. A
 * shortcut is a pair, key code and modifiers, stored under two keys. Hot-key problems, the
 * desktop's triggers and what this desktop supports are held in memory only, and the shortcut
 * texts combine them with the loaded chords.
 */
#include "app/Model/Preferences.h"

#include "app/Design/Strings.h"
#include "app/Model/DefaultsStore.h"
#include "app/Model/KeyName.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/KeyboardLayouts.h"

#include <cmath>
#include <limits>
#include <utility>

namespace pelk {

namespace {

// These names are the stored format. Renaming one strands what a user has saved: the old entry is
// no longer read and the default answers in its place.
const QString hotKeyCodeKey = QStringLiteral("hotKeyCode");
const QString hotKeyModifiersKey = QStringLiteral("hotKeyModifiers");
const QString scratchpadHotKeyCodeKey = QStringLiteral("scratchpad.hotKeyCode");
const QString scratchpadHotKeyModifiersKey = QStringLiteral("scratchpad.hotKeyModifiers");
const QString scratchpadPinnedKey = QStringLiteral("scratchpad.pinned");
const QString topEdgeEnabledKey = QStringLiteral("topEdgeEnabled");
const QString clipboardAutoClearKey = QStringLiteral("clipboardAutoClear");
const QString clipboardAutoClearSecondsKey = QStringLiteral("clipboardAutoClearSeconds");
const QString uiScaleKey = QStringLiteral("uiScale");
const QString themeKey = QStringLiteral("theme");
const QString languageKey = QStringLiteral("language");
const QString appLockEnabledKey = QStringLiteral("appLockEnabled");
const QString automaticBackupEnabledKey = QStringLiteral("automaticBackupEnabled");
const QString autoLockSecondsKey = QStringLiteral("autoLockSeconds");
const QString recentFilesEnabledKey = QStringLiteral("recentFilesEnabled");
const QString recentFileSourcesKey = QStringLiteral("recentFileSources");
// The `onboarding.` keys have no registered default, so `load` has to cope with their absence
// itself.
const QString onboardingStepKey = QStringLiteral("onboarding.step");
const QString onboardingSampleCardIDsKey = QStringLiteral("onboarding.sampleCardIDs");
const QString onboardingSampleFileIDsKey = QStringLiteral("onboarding.sampleFileIDs");
const QString onboardingSensitivePromptKey = QStringLiteral("onboarding.sensitivePrompt");
const QString settingsVersionKey = QStringLiteral("settingsVersion");
// No setting is read from this key any more; the constructor needs the name to delete a leftover
// entry.
const QString topEdgeDwellKey = QStringLiteral("topEdgeDwell");

// Raise this together with a new migration step in the constructor, which compares the stored
// number before it writes this one.
constexpr std::int64_t settingsVersion = 2;

// The default chords: Alt+Space for the panel, Alt+Shift+Space for the scratchpad.
constexpr std::uint32_t panelDefaultModifiers = KeyCodes::option;
// Both defaults use the space key, so Shift is all that tells the two chords apart.
constexpr std::uint32_t scratchpadDefaultModifiers = KeyCodes::option | KeyCodes::shift;

std::uint32_t defaultModifiers(ShortcutPolicy::Target target)
{
    return target == ShortcutPolicy::Target::panel ? panelDefaultModifiers : scratchpadDefaultModifiers;
}

// Space with exactly the target's default modifiers among the four; bits
// outside them (Caps Lock) do not count.
bool isDefaultChord(Shortcut shortcut, ShortcutPolicy::Target target)
{
    // The mask keeps Shift in the comparison: Alt+Shift+Space equals the scratchpad's default but
    // not the panel's, though it contains Alt and Space.
    return shortcut.keyCode == KeyCodes::space
           && (shortcut.modifiers & KeyCodes::chordModifiers) == defaultModifiers(target);
}

ShortcutPolicy::Target otherTarget(ShortcutPolicy::Target target)
{
    return target == ShortcutPolicy::Target::panel ? ShortcutPolicy::Target::scratchpad : ShortcutPolicy::Target::panel;
}

// A hot-key value is an unsigned 32-bit number. Nothing here writes any
// other, but a file edited by hand may hold one: rather than wrap it into
// some other key, take the default.
std::uint32_t hotKeyValue(const DefaultsStore& defaults, const QString& key, std::uint32_t registered)
{
    // Read as 64 bits so that the range can be checked before narrowing: a plain cast would turn
    // -1 into 4294967295 and 4294967296 into 0. Zero itself is in range and is kept.
    const std::optional<std::int64_t> stored = defaults.integer(key);
    if (!stored || *stored < 0 || *stored > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        return registered;
    return std::uint32_t(*stored);
}

// The scale is 1.0 or more; a value that is no number at all (NaN, an
// infinity) would break every layout, so it counts as 1.0 too.
double loadedScale(double stored)
{
    // NaN needs the first test, since `NaN <= 1.0` is false and would let it through. A stored 0.5
    // becomes 1.0 and 1.15 stays; there is no upper limit.
    if (!std::isfinite(stored) || stored <= 1.0)
        return 1.0;
    return stored;
}

std::vector<Uuid> uuids(const QStringList& texts)
{
    std::vector<Uuid> ids;
    ids.reserve(std::size_t(texts.size()));
    // Text that does not parse as a UUID is skipped, so the result can be shorter than the list.
    // The order of the rest is kept.
    for (const QString& text : texts) {
        if (std::optional<Uuid> id = Uuid::parse(text.toStdString()))
            ids.push_back(*id);
    }
    return ids;
}

QStringList uuidTexts(const std::vector<Uuid>& ids)
{
    QStringList texts;
    texts.reserve(qsizetype(ids.size()));
    // Order and duplicates are written as they come, so a list of ids reads back the way it was
    // set.
    for (const Uuid& id : ids)
        texts.append(QString::fromStdString(id.upper()));
    return texts;
}

QStringList sourceNames(const RecentFileSources& sources)
{
    QStringList names;
    for (RecentFileSource source : sources)
        names.append(rawValue(source));
    // Sorted by name, so equal sets are stored as equal lists, whatever order the set is walked
    // in.
    names.sort();
    return names;
}

} // namespace

Preferences::Preferences(DefaultsStore& defaults, const KeyboardLayouts& layouts, Strings& strings,
                         QStringList preferredLanguages, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_layouts(layouts)
    , m_strings(strings)
    , m_preferredLanguages(std::move(preferredLanguages))
{
    // Registered before anything is loaded, because `load` counts on these values for keys the
    // user never set. The times are in seconds: 60 for the clipboard, 300 (five minutes) for the
    // lock. Downloads as the one source is also what switching recent files off goes back to, so
    // the two must stay alike.
    m_defaults.registerDefaults({
        {hotKeyCodeKey, qint64(KeyCodes::space)},
        {hotKeyModifiersKey, qint64(panelDefaultModifiers)},
        {scratchpadHotKeyCodeKey, qint64(KeyCodes::space)},
        {scratchpadHotKeyModifiersKey, qint64(scratchpadDefaultModifiers)},
        {scratchpadPinnedKey, false},
        {topEdgeEnabledKey, true},
        {clipboardAutoClearKey, true},
        {clipboardAutoClearSecondsKey, qint64(60)},
        {uiScaleKey, 1.0},
        {themeKey, rawValue(AppTheme::system)},
        {languageKey, rawValue(AppLanguage::system)},
        {appLockEnabledKey, false},
        {automaticBackupEnabledKey, false},
        {autoLockSecondsKey, qint64(300)},
        {recentFilesEnabledKey, false},
        {recentFileSourcesKey, QStringList{rawValue(RecentFileSource::downloads)}},
    });

    // Version 2 dropped the top edge's dwell time.
    if (m_defaults.integer(settingsVersionKey).value_or(0) <= 1) {
        // A missing version counts as 0, so this also runs on a first start, where there is
        // nothing to remove. The version key must stay out of the registered defaults: a
        // registered 2 would make old settings look current and skip this step.
        m_defaults.remove(topEdgeDwellKey);
        // Written after the removal, so an interruption between the two makes the next start
        // repeat the step rather than miss it.
        m_defaults.setInteger(settingsVersionKey, settingsVersion);
    }

    // Comes after the defaults and the migration, so the members start from settings in their
    // current form.
    load();

    // Needs `m_language` from `load`. No signal goes out here; the strings are set directly.
    pushLanguage();
}

// Straight into the members: loading writes nothing back and runs no side
// effects.
void Preferences::load()
{
    // With nothing stored the member keeps its initial value. A stored name that is no known step
    // leaves it empty.
    if (std::optional<QString> step = m_defaults.string(onboardingStepKey))
        m_onboardingStep = onboardingStepFromRaw(*step);
    m_onboardingSampleCardIDs = uuids(m_defaults.stringList(onboardingSampleCardIDsKey).value_or(QStringList()));
    m_onboardingSampleFileIDs = uuids(m_defaults.stringList(onboardingSampleFileIDsKey).value_or(QStringList()));
    const std::optional<SensitivePromptState> prompt =
        sensitivePromptStateFromRaw(m_defaults.string(onboardingSensitivePromptKey).value_or(QString()));
    // An absent or unknown name counts as `notYet`.
    m_onboardingSensitivePrompt = prompt.value_or(SensitivePromptState::notYet);

    // Code and modifiers are checked separately, so one bad number falls back to its own default
    // while the other half of the chord is kept.
    m_hotKeyCode = hotKeyValue(m_defaults, hotKeyCodeKey, KeyCodes::space);
    m_hotKeyModifiers = hotKeyValue(m_defaults, hotKeyModifiersKey, panelDefaultModifiers);
    m_scratchpadHotKeyCode = hotKeyValue(m_defaults, scratchpadHotKeyCodeKey, KeyCodes::space);
    m_scratchpadHotKeyModifiers = hotKeyValue(m_defaults, scratchpadHotKeyModifiersKey, scratchpadDefaultModifiers);

    // The fallbacks from here on are not the defaults: they apply when the store has no usable
    // answer even with the defaults registered. The top edge, for one, is registered as true but
    // falls back to false.
    m_scratchpadPinned = m_defaults.boolean(scratchpadPinnedKey).value_or(false);
    m_topEdgeEnabled = m_defaults.boolean(topEdgeEnabledKey).value_or(false);
    m_clipboardAutoClear = m_defaults.boolean(clipboardAutoClearKey).value_or(false);
    m_clipboardAutoClearSeconds = m_defaults.real(clipboardAutoClearSecondsKey).value_or(0);
    m_uiScale = loadedScale(m_defaults.real(uiScaleKey).value_or(0));
    m_theme = appThemeFromRaw(m_defaults.string(themeKey).value_or(QString())).value_or(AppTheme::system);
    m_appLockEnabled = m_defaults.boolean(appLockEnabledKey).value_or(false);
    m_automaticBackupEnabled = m_defaults.boolean(automaticBackupEnabledKey).value_or(false);
    m_recentFilesEnabled = m_defaults.boolean(recentFilesEnabledKey).value_or(false);

    // Cleared first so that the stored list replaces the set instead of adding to it. Unknown
    // names are passed over, and an empty list gives an empty set, not Downloads.
    m_recentFileSources.clear();
    for (const QString& name : m_defaults.stringList(recentFileSourcesKey).value_or(QStringList())) {
        if (std::optional<RecentFileSource> source = recentFileSourceFromRaw(name))
            m_recentFileSources.insert(*source);
    }
    // Zero is a real choice here, not a missing value: `autoLockChoices` offers it for locking on
    // sleep only.
    m_autoLockSeconds = m_defaults.real(autoLockSecondsKey).value_or(0);

    m_language = appLanguageFromRaw(m_defaults.string(languageKey).value_or(QString())).value_or(AppLanguage::system);
}

void Preferences::pushLanguage() const
{
    // `system` is resolved against the preferred languages given at construction, while
    // `m_language` keeps saying `system`, so the user's choice is not overwritten by its result.
    m_strings.setLanguage(m_language == AppLanguage::system ? effectiveLanguage(m_preferredLanguages) : m_language);
}

// Stores the value, runs the assignment's effects, then tells observers
// when the value changed.
template <class T, class Effect, class Signal>
static void assign(Preferences* self, T& member, const T& value, Effect effect, Signal signal)
{
    // Compared before the member is overwritten, as the answer would otherwise always be
    // "unchanged".
    const bool changed = !(member == value);
    member = value;
    // Runs even for an equal value, so the store is written again. The member already holds the
    // new value, which effects such as `pushLanguage` depend on.
    effect();
    // Last, so an observer finds the member, the store and any side effect already up to date.
    if (changed)
        Q_EMIT(self->*signal)(member);
}

// Stores the code even when it equals the default. `setShortcut` is the one that takes default
// values out of the store again, since it sees both halves of the chord.
void Preferences::setHotKeyCode(std::uint32_t code)
{
    assign(
        this, m_hotKeyCode, code, [&] { m_defaults.setInteger(hotKeyCodeKey, code); }, &Preferences::hotKeyCodeChanged);
}

void Preferences::setHotKeyModifiers(std::uint32_t modifiers)
{
    assign(
        this, m_hotKeyModifiers, modifiers, [&] { m_defaults.setInteger(hotKeyModifiersKey, modifiers); },
        &Preferences::hotKeyModifiersChanged);
}

void Preferences::setScratchpadHotKeyCode(std::uint32_t code)
{
    assign(
        this, m_scratchpadHotKeyCode, code, [&] { m_defaults.setInteger(scratchpadHotKeyCodeKey, code); },
        &Preferences::scratchpadHotKeyCodeChanged);
}

void Preferences::setScratchpadHotKeyModifiers(std::uint32_t modifiers)
{
    assign(
        this, m_scratchpadHotKeyModifiers, modifiers,
        [&] { m_defaults.setInteger(scratchpadHotKeyModifiersKey, modifiers); },
        &Preferences::scratchpadHotKeyModifiersChanged);
}

void Preferences::setScratchpadPinned(bool pinned)
{
    assign(
        this, m_scratchpadPinned, pinned, [&] { m_defaults.setBool(scratchpadPinnedKey, pinned); },
        &Preferences::scratchpadPinnedChanged);
}

void Preferences::setTopEdgeEnabled(bool enabled)
{
    assign(
        this, m_topEdgeEnabled, enabled, [&] { m_defaults.setBool(topEdgeEnabledKey, enabled); },
        &Preferences::topEdgeEnabledChanged);
}

void Preferences::setClipboardAutoClear(bool enabled)
{
    assign(
        this, m_clipboardAutoClear, enabled, [&] { m_defaults.setBool(clipboardAutoClearKey, enabled); },
        &Preferences::clipboardAutoClearChanged);
}

void Preferences::setClipboardAutoClearSeconds(double seconds)
{
    assign(
        this, m_clipboardAutoClearSeconds, seconds, [&] { m_defaults.setReal(clipboardAutoClearSecondsKey, seconds); },
        &Preferences::clipboardAutoClearSecondsChanged);
}

void Preferences::setUiScale(double scale)
{
    assign(
        this, m_uiScale, scale, [&] { m_defaults.setReal(uiScaleKey, scale); }, &Preferences::uiScaleChanged);
}

void Preferences::setTheme(AppTheme theme)
{
    assign(
        this, m_theme, theme, [&] { m_defaults.setString(themeKey, rawValue(theme)); }, &Preferences::themeChanged);
}

void Preferences::setLanguage(AppLanguage language)
{
    assign(
        this, m_language, language,
        [&] {
            // Stores the choice itself, so `system` stays `system` and is resolved afresh at the
            // next start.
            m_defaults.setString(languageKey, rawValue(language));
            // Before the signal that `assign` sends, so observers that rebuild their texts on
            // `languageChanged` already get the new language.
            pushLanguage();
        },
        &Preferences::languageChanged);
}

void Preferences::setAppLockEnabled(bool enabled)
{
    assign(
        this, m_appLockEnabled, enabled, [&] { m_defaults.setBool(appLockEnabledKey, enabled); },
        &Preferences::appLockEnabledChanged);
}

void Preferences::setAutomaticBackupEnabled(bool enabled)
{
    assign(
        this, m_automaticBackupEnabled, enabled, [&] { m_defaults.setBool(automaticBackupEnabledKey, enabled); },
        &Preferences::automaticBackupEnabledChanged);
}

void Preferences::setAutoLockSeconds(double seconds)
{
    assign(
        this, m_autoLockSeconds, seconds, [&] { m_defaults.setReal(autoLockSecondsKey, seconds); },
        &Preferences::autoLockSecondsChanged);
}

void Preferences::setRecentFilesEnabled(bool enabled)
{
    assign(
        this, m_recentFilesEnabled, enabled,
        [&] {
            // Runs while `m_recentFilesEnabled` holds the new value but before its signal. When
            // the sources are reset below, `recentFileSourcesChanged` therefore arrives first, and
            // its observers already read the feature as off.
            m_defaults.setBool(recentFilesEnabledKey, enabled);
            if (enabled)
                return;
            // Goes over all sources, not just the chosen ones. Downloads stays in the set after
            // the reset, so `setRecentFileSources` would leave its bookmark in place; this loop
            // removes it.
            for (RecentFileSource source : allRecentFileSources)
                m_defaults.remove(bookmarkKey(source));
            // Every assignment of the set is announced; only a change is
            // worth one here.
            if (m_recentFileSources != RecentFileSources{RecentFileSource::downloads})
                setRecentFileSources({RecentFileSource::downloads});
        },
        &Preferences::recentFilesEnabledChanged);
}

void Preferences::setRecentFileSources(const RecentFileSources& sources)
{
    // A copy, since the member is overwritten before the loop compares old with new.
    const RecentFileSources before = m_recentFileSources;
    m_recentFileSources = sources;
    // Access ends with the choice: going from Downloads plus a second source to Downloads alone
    // removes the second one's bookmark and keeps the first. A source that is newly added gets no
    // bookmark here.
    for (RecentFileSource source : before) {
        if (!sources.contains(source))
            m_defaults.remove(bookmarkKey(source));
    }
    m_defaults.setStringList(recentFileSourcesKey, sourceNames(sources));
    // Announced even when the set is the same: a folder whose access was
    // granted again must be searched afresh.
    Q_EMIT recentFileSourcesChanged(m_recentFileSources);
}

void Preferences::setOnboardingStep(std::optional<OnboardingStep> step)
{
    assign(
        this, m_onboardingStep, step,
        [&] {
            // No step is stored as a missing key, which `load` reads back as no step.
            if (step)
                m_defaults.setString(onboardingStepKey, rawValue(*step));
            else
                m_defaults.remove(onboardingStepKey);
        },
        &Preferences::onboardingStepChanged);
}

void Preferences::setOnboardingSampleCardIDs(const std::vector<Uuid>& ids)
{
    // Vectors compare in order, so the same ids in another order count as a change and are
    // announced.
    assign(
        this, m_onboardingSampleCardIDs, ids,
        [&] { m_defaults.setStringList(onboardingSampleCardIDsKey, uuidTexts(ids)); },
        &Preferences::onboardingSampleCardIDsChanged);
}

void Preferences::setOnboardingSampleFileIDs(const std::vector<Uuid>& ids)
{
    assign(
        this, m_onboardingSampleFileIDs, ids,
        [&] { m_defaults.setStringList(onboardingSampleFileIDsKey, uuidTexts(ids)); },
        &Preferences::onboardingSampleFileIDsChanged);
}

void Preferences::setOnboardingSensitivePrompt(SensitivePromptState state)
{
    assign(
        this, m_onboardingSensitivePrompt, state,
        [&] { m_defaults.setString(onboardingSensitivePromptKey, rawValue(state)); },
        &Preferences::onboardingSensitivePromptChanged);
}

void Preferences::setIsRecordingShortcut(bool recording)
{
    // Nothing to store: recording is a passing state, and the empty effect leaves just the member
    // and the signal. The two problem setters below work the same way.
    assign(
        this, m_isRecordingShortcut, recording, [] {}, &Preferences::isRecordingShortcutChanged);
}

void Preferences::setHotKeyProblem(std::optional<HotKeyProblem> problem)
{
    assign(
        this, m_hotKeyProblem, problem, [] {}, &Preferences::hotKeyProblemChanged);
}

void Preferences::setScratchpadHotKeyProblem(std::optional<HotKeyProblem> problem)
{
    assign(
        this, m_scratchpadHotKeyProblem, problem, [] {}, &Preferences::scratchpadHotKeyProblemChanged);
}

std::optional<QString> Preferences::hotKeyTrigger(ShortcutPolicy::Target target) const
{
    return target == ShortcutPolicy::Target::panel ? m_hotKeyTrigger : m_scratchpadHotKeyTrigger;
}

void Preferences::setHotKeyTrigger(ShortcutPolicy::Target target, std::optional<QString> trigger)
{
    // A reference to the target's own member, so the comparison and the assignment below act on
    // the same one.
    std::optional<QString>& held =
        target == ShortcutPolicy::Target::panel ? m_hotKeyTrigger : m_scratchpadHotKeyTrigger;
    // Reporting the same trigger again stays silent. An empty trigger is a value too: it makes the
    // shortcut texts go back to the chord held here.
    if (held == trigger)
        return;
    held = std::move(trigger);
    Q_EMIT hotKeyTriggerChanged(target);
}

void Preferences::setHotKeysBoundByDesktop(bool byDesktop) { m_hotKeysBoundByDesktop = byDesktop; }

// Sends no signal; `shortcutText` and `shortcutHint` see the new value the next time they are
// asked.
void Preferences::setHotKeysOnThisDesktop(bool any) { m_hotKeysOnThisDesktop = any; }

void Preferences::setTopEdgeOnThisDesktop(bool works) { m_topEdgeOnThisDesktop = works; }

Shortcut Preferences::shortcut(ShortcutPolicy::Target target) const
{
    if (target == ShortcutPolicy::Target::scratchpad)
        return {m_scratchpadHotKeyCode, m_scratchpadHotKeyModifiers};
    return {m_hotKeyCode, m_hotKeyModifiers};
}

void Preferences::setShortcut(Shortcut shortcut, ShortcutPolicy::Target target)
{
    const bool scratchpad = target == ShortcutPolicy::Target::scratchpad;
    if (scratchpad) {
        // The code is set first, so an observer of its signal still reads the old modifiers. The
        // pair is complete once the second setter has returned.
        setScratchpadHotKeyCode(shortcut.keyCode);
        setScratchpadHotKeyModifiers(shortcut.modifiers);
    } else {
        setHotKeyCode(shortcut.keyCode);
        setHotKeyModifiers(shortcut.modifiers);
    }
    // Back on the default chord: let the registered default answer, so a
    // later change of default reaches this user too.
    if (isDefaultChord(this->shortcut(target), target)) {
        // Must follow the setters, which have just written both keys. The members keep the chord,
        // so nothing changes for this run. Both keys go together: with one left behind, a later
        // default would be mixed with half of the old chord.
        m_defaults.remove(scratchpad ? scratchpadHotKeyCodeKey : hotKeyCodeKey);
        m_defaults.remove(scratchpad ? scratchpadHotKeyModifiersKey : hotKeyModifiersKey);
    }
}

std::optional<ShortcutPolicy::Refusal> Preferences::resetBlocked(ShortcutPolicy::Target target) const
{
    // Asks whether the other target now holds this target's default. With the scratchpad moved to
    // Alt+Space, resetting the panel would give both the same chord, so the answer is
    // `sameAsScratchpad`. The target's own current chord plays no part.
    if (!isDefaultChord(shortcut(otherTarget(target)), target))
        return std::nullopt;
    return target == ShortcutPolicy::Target::panel ? ShortcutPolicy::Refusal::sameAsScratchpad
                                                   : ShortcutPolicy::Refusal::sameAsPanel;
}

QString Preferences::shortcutDisplay() const
{
    // Built anew on each call from the current chord and the layouts; no text is kept that could
    // go stale.
    return KeyName::shortcutDisplay(shortcut(ShortcutPolicy::Target::panel), m_layouts);
}

QString Preferences::scratchpadShortcutDisplay() const
{
    return KeyName::shortcutDisplay(shortcut(ShortcutPolicy::Target::scratchpad), m_layouts);
}

bool Preferences::shortcutWorks(ShortcutPolicy::Target target) const
{
    const std::optional<HotKeyProblem> problem =
        target == ShortcutPolicy::Target::panel ? m_hotKeyProblem : m_scratchpadHotKeyProblem;
    // A `shared` problem still counts as working; any other problem does not.
    return !problem || *problem == HotKeyProblem::shared;
}

ShortcutText Preferences::shortcutText(ShortcutPolicy::Target target) const
{
    // Asked first, because a chord is held even on a desktop where no hot key can work, and it
    // must not be shown as usable.
    if (!m_hotKeysOnThisDesktop)
        return ShortcutText::noneOnThisDesktop();
    // The desktop's word wins: it is what the keyboard answers to.
    if (const std::optional<QString> trigger = hotKeyTrigger(target))
        return {*trigger, shortcutWorks(target)};
    // Reached when the desktop has named no trigger, so the chord from the settings is shown.
    const QString display = target == ShortcutPolicy::Target::panel ? shortcutDisplay() : scratchpadShortcutDisplay();
    return {display, shortcutWorks(target)};
}

QString Preferences::shortcutHint() const
{
    // Without hot keys there is nothing to hint at, so the text is empty rather than a sentence
    // about a missing shortcut.
    if (!m_hotKeysOnThisDesktop)
        return QString();
    const bool works = shortcutWorks(ShortcutPolicy::Target::panel);
    // The same precedence as in `shortcutText`, so hint and settings name the same keys.
    if (const std::optional<QString> trigger = m_hotKeyTrigger)
        return m_strings.bandShortcutHint({*trigger, works});
    return m_strings.bandShortcutHint({shortcutDisplay(), works});
}

std::vector<Preferences::Choice> Preferences::uiScaleChoices(const Strings& strings)
{
    // The percentages are written out by hand and must be changed along with the factors: 1.15
    // goes with 115%. The smallest is 1.0 because `loadedScale` raises anything lower to that.
    return {
        {strings.say("sizeDefault") + QStringLiteral(" (100%)"), 1.0},
        {strings.say("sizeLarge") + QStringLiteral(" (115%)"), 1.15},
        {strings.say("sizeLarger") + QStringLiteral(" (130%)"), 1.3},
    };
}

std::vector<Preferences::Choice> Preferences::autoLockChoices(const Strings& strings)
{
    // Label in minutes, value in seconds: 15 minutes is 15 * 60 = 900. The registered default of
    // 300 has to stay among the values, or a new user's setting would match no entry.
    return {
        {strings.say("minutes", Strings::Count{1}), 60},
        {strings.say("minutes", Strings::Count{5}), 300},
        {strings.say("minutes", Strings::Count{15}), 900},
        {strings.say("settingsLockOnSleepOnly"), 0},
    };
}

QString Preferences::bookmarkKey(RecentFileSource source)
{
    // One key per source, made from its raw name, so renaming a source would leave its old
    // bookmark behind under a key that is no longer removed.
    return QStringLiteral("recentFolderBookmark.") + rawValue(source);
}

} // namespace pelk
