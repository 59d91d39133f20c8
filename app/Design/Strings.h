#pragma once

#include "app/Design/AppLanguage.h"
#include "app/Design/TextFormat.h"
#include "app/Platform/Shortcut.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace pelk {

class Error;
enum class FieldType;
struct FolderProblem;
struct PortableAttachmentFailure;
struct PortableError;
struct StashCard;
struct TransferSpaceError;
struct UnavailableAttachment;
struct VaultMigrationError;
struct VaultSchemaError;

// A global hot key as texts name it: its chord ("Alt+Space", or glyphs
// where a key hint shows it), empty when it has none, and whether it is
// registered now. A chord that is not registered is never offered: the
// texts say it is not available and where to choose another. Where nothing
// on this desktop binds global keys there is no chord to name and none to
// choose in Settings: the texts send the user to the desktop's own keyboard
// settings instead.
struct ShortcutText {
    QString chord;
    bool available = true;
    bool desktopBindsKeys = true;

    ShortcutText() = default;
    ShortcutText(QString c, bool a = true) : chord(std::move(c)), available(a) { } // NOLINT: a chord alone works
    static ShortcutText noneOnThisDesktop()
    {
        ShortcutText text(QString(), false);
        text.desktopBindsKeys = false;
        return text;
    }
};

// Every text the user sees, by key, in the language in force; and the
// builders of the texts that depend on a value. One is owned by whoever
// decides the language (the composition root; a test) and handed down by
// reference to what shows texts.
class Strings {
public:
    explicit Strings(AppLanguage language) : m_language(language) { }
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;

    // A count that chooses the plural form of a text. A type of its own, so
    // that a number meant as an argument is never taken for it.
    struct Count {
        std::int64_t value;
    };

    // The language whose texts `say` returns; the settings set it on the
    // main thread.
    AppLanguage language() const;
    void setLanguage(AppLanguage language);
    // The locale that numbers and sizes are written in: that of the
    // language in force, or the desktop's own for `system`.
    QLocale locale() const;

    // The text of `key` with the arguments (any of the kinds textArgument
    // takes) in its placeholders. An integer argument is a count, written
    // as number() writes it; a number that is no count (a year, a port, a
    // version, an identifier) goes in as text, QString::number.
    template <class... Args> QString say(const char* key, const Args&... args) const
    {
        const std::array<QString, sizeof...(Args)> arguments{argument(args)...};
        return look(key, arguments);
    }
    // The plural form of `key` that `count` chooses; the count is the first
    // argument of the text, the others follow it.
    template <class... Args> QString say(const char* key, Count count, const Args&... args) const
    {
        const std::array<QString, sizeof...(Args)> arguments{argument(args)...};
        return look(key, count.value, arguments);
    }
    // A count as the language in force writes numbers, grouped by
    // thousands ("26,390"), for a count shown outside a catalogue text.
    QString number(std::int64_t count) const;

    // The support contact address.
    static const QString& supportAddress();

    // A byte count as a file size ("1.5 MB"), in the locale in force; under
    // a kilobyte in bytes ("30 bytes"), as the desktop's file managers write
    // it.
    QString byteCount(std::int64_t bytes) const;
    // "<kind> · <size>", the size as `byteCount` writes it: a file's line
    // ("PDF · 1.5 MB") or several files' ("3 files · 12 kB").
    QString fileLabel(const QString& kind, std::int64_t bytes) const;

    // --- Texts that choose their key by a value

    // The locked panel's footer and its line while the user authenticates.
    // Linux has no Touch ID, so these are always the password texts.
    QString lockedFooter() const;
    QString lockedAuthenticating() const;

    QString fieldTypeName(FieldType type) const;

    // The three variants of the onboarding lesson about cards.
    enum class OnboardingPractice { samples, existing, empty };
    QString onboardingCards(OnboardingPractice practice) const;
    // Each takes a shortcut's text, empty when there is no shortcut.
    QString onboardingShortcutReminder(const ShortcutText& shortcut) const;
    QString onboardingTips(const ShortcutText& scratchpadShortcut) const;
    QString onboardingShowPanel(const ShortcutText& shortcut, bool topEdge) const;
    QString scratchpadTooltip(const ShortcutText& shortcut) const;
    // The panel's hot key as the band shows it, in glyphs; one that is not
    // registered gives way to the settings' key.
    QString bandShortcutHint(const ShortcutText& glyphs) const;
    // The note beside a global hot key's row in the keymap: none while the
    // chord works; else that it is not available, or where a key can be had
    // where nothing on this desktop binds one.
    std::optional<QString> keymapShortcutNote(const ShortcutText& shortcut) const;

    QString savedToScratch(std::int64_t files, std::int64_t of) const;

    QString syncStateDone(const std::optional<QString>& moment) const;
    // Each takes the other device's name, when known.
    QString syncNewerFormat(const std::optional<QString>& deviceName) const;
    QString syncDamaged(const std::optional<QString>& deviceName) const;
    QString syncDescriptionDamaged(const std::optional<QString>& deviceName) const;
    QString syncClock(const std::optional<QString>& deviceName) const;
    // How far two clocks differ, as the clock texts say it: "about 10
    // minutes", in hours from an hour on, in days from two days on.
    QString syncClockAmount(std::int64_t milliseconds) const;
    // Where it is unclear whether this clock or the other's is wrong.
    QString syncClockDiffers(const std::optional<QString>& deviceName, std::int64_t milliseconds) const;
    // Another device's changes wait for this clock to reach `until`.
    QString syncClockHeld(const std::optional<QString>& deviceName, const QString& until) const;
    QString syncRestoredTitle(const std::optional<QString>& name, const std::optional<QString>& moment) const;

    QString restoreCommittedNotOpened(const std::optional<std::filesystem::path>& drawer) const;
    QString vaultSchemaError(const VaultSchemaError& error) const;
    QString transferSpaceError(const TransferSpaceError& error, bool exporting) const;
    // The case's sentence, a line feed, and the error's own detail.
    QString portableError(const PortableError& error) const;
    QString portableRestoreSummary(std::int64_t trash, std::int64_t attachments, std::int64_t bytes) const;

    QString shortcutRefusal(ShortcutPolicy::Refusal refusal) const;
    QString shortcutWarning(ShortcutPolicy::Warning warning) const;
    QString shortcutProblem(HotKeyProblem problem) const;

    // The field's name is trimmed of spaces and tabs at both ends only.
    QString armDeleteField(const QString& name) const;
    QString deletedField(const QString& name) const;

    QString dropFooter(const QString& saveTo, bool canRemove) const;
    // Where the drawer set aside by an interrupted restore came from, and
    // where it is now.
    QString restoreInterruptedPaths(const std::filesystem::path& setAside) const;
    // The whole percentage done, "33%"; a total below 1 counts as 1.
    QString attachmentProgress(std::int64_t done, std::int64_t total) const;
    QString attachmentCapacityWarning(std::int64_t remaining) const;

    // "0.1.0 (1)": this build's version and build number.
    static QString appVersion();
    // The same from the two values, each missing one written as "?".
    static QString versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build);

    // --- Texts composed of several keys

    QString vaultMigrationError(const VaultMigrationError& error) const;
    // What keeps pelk from a folder it needs and what to do about it, then
    // what to do next: start pelk again, or try again.
    enum class FolderNext { startAgain, tryAgain };
    QString folderProblem(const FolderProblem& problem, FolderNext next) const;
    QString restoreUnavailable(const std::vector<UnavailableAttachment>& attachments) const;
    QString portableLossMessage(const std::vector<PortableAttachmentFailure>& failures) const;
    QString quitUnsavedMessage(bool draft, bool capture, std::int64_t files) const;
    QString interruptedIntake(const QStringList& fileNames) const;
    QString savedFiles(std::int64_t saved, std::int64_t total, const QString& destination) const;
    // The footer on a sensitive field; without an auto-clear delay, the
    // clause about clearing is left out.
    QString cardFooterOnSensitiveField(std::optional<std::int64_t> clearingAfter) const;
    // A failure of an attachment operation in words; what is not one of
    // the attachment's own cases is also logged in English with its causes.
    QString attachmentError(const Error& error) const;
    // What a failed read or write of a file means for the user, and what to
    // do, by the POSIX or file error along the causes; none for others.
    std::optional<QString> fileProblem(const Error& error) const;

    // The problem report: a mail to the support address, and the same as
    // plain text to copy when no mail client takes the link.
    std::optional<QUrl> reportProblemMail() const;
    QString reportProblemText() const;
    // An operating-system version as "major.minor.patch": the leading
    // numbers of `version`, missing ones as 0; none when it starts with no
    // number.
    static std::optional<QString> versionTriple(const QString& version);

private:
    template <class A> QString argument(const A& value) const
    {
        if constexpr (std::integral<A> && !std::same_as<A, bool> && !std::same_as<A, char>)
            return number(static_cast<std::int64_t>(value));
        else
            return textArgument(value);
    }
    static QString pathText(const std::filesystem::path& path);
    QString look(const char* key, std::span<const QString> arguments) const;
    QString look(const char* key, std::int64_t count, std::span<const QString> further) const;
    QString reportProblemBody() const;

    // Set on the main thread and read by lookups on any thread; relaxed,
    // since only the value itself matters.
    std::atomic<AppLanguage> m_language;
};

// The card's contents as one line: "3 fields · 2 images · 1 file".
QString countsText(const Strings& strings, const StashCard& card);

} // namespace pelk
