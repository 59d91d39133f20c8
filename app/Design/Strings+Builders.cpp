// The texts that choose one key by a value.
#include "app/Design/Strings.h"

#include "app/Design/FieldTypeTraits.h"

#include "core/Model/FieldType.h"
#include "core/Model/PortableError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Vault/VaultSchema.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

// A field name trimmed of spaces and tabs only: a line feed the user typed
// stays part of the name.
QString trimmedName(const QString& name)
{
    // The range [start, end) shrinks from both sides and both loops stop at start == end, so a
    // name of blanks alone comes out empty without an index leaving the string. A blank next to a
    // kept line feed stays too: "id \n" is returned whole, since the last character is not a
    // blank.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && blank(name[start]))
        ++start;
    while (end > start && blank(name[end - 1]))
        --end;
    return name.mid(start, end - start);
}

} // namespace

QString Strings::lockedFooter() const { return say("lockedFooter.password"); }

QString Strings::lockedAuthenticating() const { return say("lockedAuthenticating.password"); }

// The key comes from the type's traits, so a type's name is changed there and not here.
QString Strings::fieldTypeName(FieldType type) const { return say(traits(type).nameKey); }

QString Strings::onboardingCards(OnboardingPractice practice) const
{
    // There is no default label, so a compiler that checks switches can point out a new enumerator
    // left without a case. The return after the switch serves a value outside the enumerators; the
    // other switches here that return from their cases follow the same pattern.
    switch (practice) {
    case OnboardingPractice::samples:
        return say("onboardingCards.samples");
    case OnboardingPractice::existing:
        return say("onboardingCards.existing");
    case OnboardingPractice::empty:
        return say("onboardingCards.empty");
    }
    return say("onboardingCards.empty");
}

namespace {

// A text that names a hot key: its key without a chord, else the chord in
// the text of a registered chord or of one that is not available.
QString byShortcut(const Strings& strings, const ShortcutText& shortcut, const char* none, const char* registered,
                   const char* unavailable)
{
    // The empty chord is tested before `available`, because a shortcut without a chord may carry
    // either value of the flag, and its text has no chord to name.
    if (shortcut.chord.isEmpty())
        return strings.say(none);
    // Both keys get the chord as their first argument, so the unavailable text can name the chord
    // that does not work.
    return strings.say(shortcut.available ? registered : unavailable, shortcut.chord);
}

} // namespace

QString Strings::onboardingShortcutReminder(const ShortcutText& shortcut) const
{
    // This goes first: ShortcutText::noneOnThisDesktop() has an empty chord, so byShortcut would
    // take it for a shortcut the user has not set and choose the noShortcut text.
    if (!shortcut.desktopBindsKeys)
        return say("onboardingShortcutReminder.noDesktopShortcuts");
    return byShortcut(*this, shortcut, "onboardingShortcutReminder.noShortcut", "onboardingShortcutReminder",
                      "onboardingShortcutReminder.unavailable");
}

QString Strings::onboardingTips(const ShortcutText& scratchpadShortcut) const
{
    return byShortcut(*this, scratchpadShortcut, "onboardingTips.noShortcut", "onboardingTips",
                      "onboardingTips.unavailable");
}

QString Strings::onboardingShowPanel(const ShortcutText& shortcut, bool topEdge) const
{
    // The edge doubles the three cases of byShortcut, which makes six keys. A change of wording in
    // one set usually has a counterpart in the other.
    if (topEdge)
        return byShortcut(*this, shortcut, "onboardingShowPanel.noShortcut", "onboardingShowPanel",
                          "onboardingShowPanel.unavailable");
    return byShortcut(*this, shortcut, "onboardingShowPanel.noShortcut.noTopEdge", "onboardingShowPanel.noTopEdge",
                      "onboardingShowPanel.unavailable.noTopEdge");
}

QString Strings::scratchpadTooltip(const ShortcutText& shortcut) const
{
    // Without a chord the tooltip borrows the text of settingsOpenScratchpad, so rewording that
    // key changes the tooltip as well.
    return byShortcut(*this, shortcut, "settingsOpenScratchpad", "scratchpadTooltip", "scratchpadTooltip.unavailable");
}

QString Strings::bandShortcutHint(const ShortcutText& glyphs) const
{
    // An empty chord is returned as it is, so no shortcut gives an empty hint and not the
    // unavailable text. Only a chord that exists but is not registered goes on to the text below.
    if (glyphs.chord.isEmpty() || glyphs.available)
        return glyphs.chord;
    // Too little room to say why: the band offers the way to another one.
    return say("shortcutHintUnavailable");
}

std::optional<QString> Strings::keymapShortcutNote(const ShortcutText& shortcut) const
{
    // This has to come before the next test, which would return no note for the empty chord of a
    // desktop that binds no keys.
    if (!shortcut.desktopBindsKeys)
        return say("onboardingShortcutReminder.noDesktopShortcuts");
    // A row without a chord has nothing that could be unavailable, so it gets no note, just like a
    // chord that works.
    if (shortcut.available || shortcut.chord.isEmpty())
        return std::nullopt;
    return say("menuShortcutUnavailable", shortcut.chord);
}

QString Strings::savedToScratch(std::int64_t files, std::int64_t of) const
{
    // Reaching or passing the total gives the plain text without numbers, and so does 0 of 0. With
    // 2 of 3 the text names both counts.
    return files >= of ? say("putInScratch") : say("savedToScratch", files, of);
}

QString Strings::syncStateDone(const std::optional<QString>& moment) const
{
    return moment ? say("syncStateDone", *moment) : say("syncStateDone.2");
}

QString Strings::syncNewerFormat(const std::optional<QString>& deviceName) const
{
    return say("syncNewerFormat", deviceName ? *deviceName : say("syncNewerFormat.anotherDevice"));
}

QString Strings::syncDamaged(const std::optional<QString>& deviceName) const
{
    return say("syncDamaged", deviceName ? *deviceName : say("syncDamaged.anotherDevice"));
}

QString Strings::syncDescriptionDamaged(const std::optional<QString>& deviceName) const
{
    return say("syncDescriptionDamaged", deviceName ? *deviceName : say("syncDamaged.anotherDevice"));
}

QString Strings::syncClock(const std::optional<QString>& deviceName) const
{
    return say("syncClock", deviceName ? *deviceName : say("syncClock.anotherDevice"));
}

QString Strings::syncClockAmount(std::int64_t milliseconds) const
{
    // Rounded to the nearest unit, without a sum that could overflow.
    const auto rounded = [milliseconds](std::int64_t unit) {
        // A negative difference counts as 0, which the lower bound on minutes below then turns
        // into 1. A caller whose difference can have either sign has to pass its size.
        const std::int64_t whole = std::max<std::int64_t>(milliseconds, 0);
        // The remainder is compared with what is missing to the next unit, so a half rounds up:
        // 90,000 ms is 1 minute with 30,000 left and 30,000 missing, hence 2, while 89,999 ms
        // stays 1. Adding half a unit first could overflow near the largest value.
        return whole / unit + (whole % unit >= unit - whole % unit ? 1 : 0);
    };
    constexpr std::int64_t minute = 60000;
    constexpr std::int64_t hour = 60 * minute;
    // The limit is tested on the rounded value, so "60 minutes" is never written: 59.5 minutes,
    // 3,570,000 ms, rounds to 60 and goes on to the hours, where it rounds to 1. Less than half a
    // minute is raised from 0 to 1.
    if (const std::int64_t minutes = rounded(minute); minutes < 60)
        return say("syncClockMinutes", Count{std::max<std::int64_t>(minutes, 1)});
    // Each unit is rounded from the milliseconds and not from the smaller unit, so errors don't
    // add up. 47.5 hours rounds to 48 and leaves this branch; as days it is 1 with 23.5 hours
    // left, which rounds to 2, the smallest number of days written.
    if (const std::int64_t hours = rounded(hour); hours < 48)
        return say("syncClockHours", Count{hours});
    return say("syncClockDays", Count{rounded(24 * hour)});
}

QString Strings::syncClockDiffers(const std::optional<QString>& deviceName, std::int64_t milliseconds) const
{
    return say("syncClockDiffers", deviceName ? *deviceName : say("syncClock.anotherDevice"),
               syncClockAmount(milliseconds));
}

QString Strings::syncClockHeld(const std::optional<QString>& deviceName, const QString& until) const
{
    return say("syncClockHeld", deviceName ? *deviceName : say("syncClock.anotherDevice"), until);
}

QString Strings::syncRestoredTitle(const std::optional<QString>& name, const std::optional<QString>& moment) const
{
    const QString who = name ? *name : say("syncRestoredTitle");
    return moment ? say("syncRestoredTitle.3", who, *moment) : say("syncRestoredTitle.2", who);
}

QString Strings::restoreCommittedNotOpened(const std::optional<std::filesystem::path>& drawer) const
{
    return say("restoreCommittedNotOpened", drawer ? pathText(*drawer) : say("restoreCommittedNotOpened.none"));
}

QString Strings::vaultSchemaError(const VaultSchemaError& error) const
{
    switch (error.code) {
    case VaultSchemaError::Code::tooOld:
        return say("vaultSchemaError.tooOld");
    case VaultSchemaError::Code::tooNew:
        return say("vaultSchemaError.tooNew");
    // A version that cannot be read and one that is absent share a text.
    case VaultSchemaError::Code::unreadableVersion:
    case VaultSchemaError::Code::missingVersion:
        return say("vaultSchemaError.missingVersion");
    case VaultSchemaError::Code::invalidMigrationName:
        return say("vaultSchemaError.invalidMigrationName");
    }
    return say("vaultSchemaError.missingVersion");
}

QString Strings::transferSpaceError(const TransferSpaceError& error, bool exporting) const
{
    // Both sizes are formatted here, because a bare integer argument would be written as a count.
    // Both keys take the required size first.
    const QString required = byteCount(error.required);
    const QString available = byteCount(error.available);
    return exporting ? say("transferSpaceError.insufficient", required, available)
                     : say("transferSpaceError", required, available);
}

QString Strings::portableError(const PortableError& error) const
{
    QString sentence;
    switch (error.code) {
    case PortableError::Code::invalid:
        sentence = say("portableError.invalid");
        break;
    case PortableError::Code::newer:
        sentence = say("portableError.newer");
        break;
    case PortableError::Code::limit:
        sentence = say("portableError.limit");
        break;
    }
    // The detail is appended as the error carries it, read as UTF-8; it does not pass through the
    // catalogue and stays the same in each language.
    return sentence + u'\n' + QString::fromStdString(error.detail);
}

QString Strings::portableRestoreSummary(std::int64_t trash, std::int64_t attachments, std::int64_t bytes) const
{
    // The first two go in as integers and are written as counts; the bytes are made a file size
    // beforehand.
    return say("portableRestoreSummary", trash, attachments, byteCount(bytes));
}

QString Strings::shortcutRefusal(ShortcutPolicy::Refusal refusal) const
{
    switch (refusal) {
    case ShortcutPolicy::Refusal::sameAsPanel:
        return say("shortcutSameAsPanel");
    case ShortcutPolicy::Refusal::sameAsScratchpad:
        return say("shortcutSameAsScratchpad");
    case ShortcutPolicy::Refusal::needsModifier:
        return say("settingsNeedsModifier");
    case ShortcutPolicy::Refusal::commandKey:
        return say("shortcutCommandKey");
    case ShortcutPolicy::Refusal::copyAll:
        return say("shortcutCopyAll");
    case ShortcutPolicy::Refusal::unknownKey:
        return say("shortcutUnknownKey");
    }
    return say("settingsNeedsModifier");
}

QString Strings::shortcutWarning(ShortcutPolicy::Warning warning) const
{
    switch (warning) {
    case ShortcutPolicy::Warning::typesCharacter:
        return say("shortcutWarnTypesCharacter");
    case ShortcutPolicy::Warning::editsText:
        return say("shortcutWarnEditsText");
    case ShortcutPolicy::Warning::system:
        return say("shortcutWarnSystem");
    case ShortcutPolicy::Warning::copyAll:
        return say("shortcutWarnCopyAll");
    }
    return say("shortcutWarnSystem");
}

QString Strings::shortcutProblem(HotKeyProblem problem) const
{
    switch (problem) {
    case HotKeyProblem::taken:
        return say("settingsShortcutTaken");
    case HotKeyProblem::shared:
        return say("shortcutShared");
    // The two kinds are not told apart in the text.
    case HotKeyProblem::failed:
    case HotKeyProblem::refused:
        return say("shortcutFailed");
    case HotKeyProblem::sameAsPanel:
        return say("shortcutSameAsPanel");
    }
    return say("shortcutFailed");
}

QString Strings::armDeleteField(const QString& name) const
{
    const QString trimmed = trimmedName(name);
    // The trimmed name decides, so a name of spaces gets the unnamed text and not an empty pair of
    // quotes or a gap. deletedField does the same.
    return trimmed.isEmpty() ? say("armDeleteField.unnamed") : say("armDeleteField", trimmed);
}

QString Strings::deletedField(const QString& name) const
{
    const QString trimmed = trimmedName(name);
    return trimmed.isEmpty() ? say("deletedField.unnamed") : say("deletedField", trimmed);
}

QString Strings::dropFooter(const QString& saveTo, bool canRemove) const
{
    QString footer = say("dropFooter", saveTo);
    // The addition is joined without a separator, so any space between the two has to be in the
    // catalogue texts.
    if (canRemove)
        footer += say("dropFooter.2");
    return footer;
}

QString Strings::restoreInterruptedPaths(const std::filesystem::path& setAside) const
{
    // "<name>-replaced-<moment>": the name is everything before the last
    // marker (markers inside the name itself stay).
    const std::filesystem::path folder = setAside.has_filename() ? setAside : setAside.parent_path();
    const QString marker = QStringLiteral("-replaced-");
    // "Box-replaced-old-replaced-5" splits into "Box", "old" and "5"; dropping the last piece and
    // joining the rest gives "Box-replaced-old". A split yields at least one piece, so removeLast
    // has one to remove. Without a marker that piece is the whole name, and the name ends up
    // empty.
    QStringList pieces = pathText(folder.filename()).split(marker);
    pieces.removeLast();
    const QString name = pieces.join(marker);
    // An empty name leaves the parent folder as the former place. Otherwise encodeName reverses
    // the decoding done by pathText, to get back to the file system's own encoding.
    const std::filesystem::path former =
        name.isEmpty() ? folder.parent_path() : folder.parent_path() / QFile::encodeName(name).toStdString();
    return say("restoreInterruptedPaths", pathText(former), pathText(folder));
}

QString Strings::attachmentProgress(std::int64_t done, std::int64_t total) const
{
    // The division is made in floating point, so large byte counts don't overflow when scaled, and
    // a total of 0 or less doesn't divide by zero. 1 of 3 gives 33.3, which is cut to 33 below; 2
    // of 3 gives 66, not 67.
    const double percent = double(done) / double(std::max<std::int64_t>(total, 1)) * 100;
    // Kept inside the range of the integer it is written as.
    const double limit = 9.0e18;
    return QString::number(static_cast<long long>(std::trunc(std::clamp(percent, -limit, limit)))) + u'%';
}

QString Strings::attachmentCapacityWarning(std::int64_t remaining) const
{
    // This divides by 1024 three times over, unlike byteCount, which counts in thousands:
    // 1,610,612,736 bytes is "1.5 GiB". A negative remainder is written as "0.0 GiB".
    const double gibibytes = double(std::max<std::int64_t>(remaining, 0)) / 1073741824.0;
    // A point as the decimal separator whatever the language, as the text
    // has always been written.
    return say("attachmentCapacityWarning", QString::number(gibibytes, 'f', 1) + QStringLiteral(" GiB"));
}

} // namespace pelk
