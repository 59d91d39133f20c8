#pragma once

#include "app/Design/AppLanguage.h"
#include "app/Design/TextFormat.h"
#include "app/Platform/Shortcut.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace pelk {

class Error;
enum class FieldType;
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
    ShortcutText(QString c, bool a = true) : chord(std::move(c)), available(a) {} // NOLINT: a chord alone works
    static ShortcutText noneOnThisDesktop()
    {
        ShortcutText text(QString(), false);
        text.desktopBindsKeys = false;
        return text;
    }
};

// Every text the user sees, by key, in the language in force; and the
// builders of the texts that depend on a value.
class Strings {
public:
    // A count that chooses the plural form of a text. A type of its own, so
    // that a number meant as an argument is never taken for it.
    struct Count {
        std::int64_t value;
    };

    // The language whose texts `say` returns. It starts as the effective
    // language of `system`; the settings set it on the main thread.
    static AppLanguage language();
    static void setLanguage(AppLanguage language);
    // The locale that numbers and sizes are written in: that of the
    // language in force, or the desktop's own for `system`.
    static QLocale locale();

    // The text of `key` with the arguments (any of the kinds textArgument
    // takes) in its placeholders.
    template <class... Args> static QString say(const char* key, const Args&... args)
    {
        const std::array<QString, sizeof...(Args)> arguments{textArgument(args)...};
        return look(key, arguments);
    }
    // The plural form of `key` that `count` chooses; the count is the first
    // argument of the text, the others follow it.
    template <class... Args> static QString say(const char* key, Count count, const Args&... args)
    {
        const std::array<QString, sizeof...(Args)> arguments{textArgument(args)...};
        return look(key, count.value, arguments);
    }

    // The support contact address.
    static const QString& supportAddress();

    // A byte count as a file size ("1.5 MB"), in the locale in force.
    static QString byteCount(std::int64_t bytes);

    // --- Texts that choose their key by a value

    // The locked panel's footer and its line while the user authenticates.
    // Linux has no Touch ID, so these are always the password texts.
    static QString lockedFooter();
    static QString lockedAuthenticating();

    static QString fieldTypeName(FieldType type);

    // The three variants of the onboarding lesson about cards.
    enum class OnboardingPractice { samples, existing, empty };
    static QString onboardingCards(OnboardingPractice practice);
    // Each takes a shortcut's text, empty when there is no shortcut.
    static QString onboardingShortcutReminder(const ShortcutText& shortcut);
    static QString onboardingTips(const ShortcutText& scratchpadShortcut);
    static QString onboardingShowPanel(const ShortcutText& shortcut, bool topEdge);
    static QString scratchpadTooltip(const ShortcutText& shortcut);
    // The panel's hot key as the band shows it, in glyphs; one that is not
    // registered gives way to the settings' key.
    static QString bandShortcutHint(const ShortcutText& glyphs);
    // The note beside a global hot key's row in the keymap: none while the
    // chord works; else that it is not available, or where a key can be had
    // where nothing on this desktop binds one.
    static std::optional<QString> keymapShortcutNote(const ShortcutText& shortcut);

    static QString savedToScratch(std::int64_t files, std::int64_t of);

    static QString syncStateDone(const std::optional<QString>& moment);
    // Each takes the other device's name, when known.
    static QString syncNewerFormat(const std::optional<QString>& deviceName);
    static QString syncDamaged(const std::optional<QString>& deviceName);
    static QString syncDescriptionDamaged(const std::optional<QString>& deviceName);
    static QString syncClock(const std::optional<QString>& deviceName);
    static QString syncRestoredTitle(const std::optional<QString>& name, const std::optional<QString>& moment);

    static QString restoreCommittedNotOpened(const std::optional<std::filesystem::path>& drawer);
    static QString vaultSchemaError(const VaultSchemaError& error);
    static QString transferSpaceError(const TransferSpaceError& error, bool exporting);
    // The case's sentence, a line feed, and the error's own detail.
    static QString portableError(const PortableError& error);
    static QString portableRestoreSummary(std::int64_t trash, std::int64_t attachments, std::int64_t bytes);

    static QString shortcutRefusal(ShortcutPolicy::Refusal refusal);
    static QString shortcutWarning(ShortcutPolicy::Warning warning);
    static QString shortcutProblem(HotKeyProblem problem);

    // The field's name is trimmed of spaces and tabs at both ends only.
    static QString armDeleteField(const QString& name);
    static QString deletedField(const QString& name);

    static QString dropFooter(const QString& saveTo, bool canRemove);
    // Where the drawer set aside by an interrupted restore came from, and
    // where it is now.
    static QString restoreInterruptedPaths(const std::filesystem::path& setAside);
    // The whole percentage done, "33%"; a total below 1 counts as 1.
    static QString attachmentProgress(std::int64_t done, std::int64_t total);
    static QString attachmentCapacityWarning(std::int64_t remaining);

    // "0.1.0 (1)": this build's version and build number.
    static QString appVersion();
    // The same from the two values, each missing one written as "?".
    static QString versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build);

    // --- Texts composed of several keys

    static QString vaultMigrationError(const VaultMigrationError& error);
    static QString restoreUnavailable(const std::vector<UnavailableAttachment>& attachments);
    static QString portableLossMessage(const std::vector<PortableAttachmentFailure>& failures);
    static QString quitUnsavedMessage(bool draft, bool capture, std::int64_t files);
    static QString interruptedIntake(const QStringList& fileNames);
    static QString savedFiles(std::int64_t saved, std::int64_t total, const QString& destination);
    // The footer on a sensitive field; without an auto-clear delay, the
    // clause about clearing is left out.
    static QString cardFooterOnSensitiveField(std::optional<std::int64_t> clearingAfter);
    // A failure of an attachment operation in words; what is not one of
    // the attachment's own cases is also logged in English with its causes.
    static QString attachmentError(const Error& error);
    // What a failed read or write of a file means for the user, and what to
    // do, by the POSIX or file error along the causes; none for others.
    static std::optional<QString> fileProblem(const Error& error);

    // The problem report: a mail to the support address, and the same as
    // plain text to copy when no mail client takes the link.
    static std::optional<QUrl> reportProblemMail();
    static QString reportProblemText();
    // An operating-system version as "major.minor.patch": the leading
    // numbers of `version`, missing ones as 0; none when it starts with no
    // number.
    static std::optional<QString> versionTriple(const QString& version);

private:
    static QString pathText(const std::filesystem::path& path);
    static QString look(const char* key, std::span<const QString> arguments);
    static QString look(const char* key, std::int64_t count, std::span<const QString> further);
    static QString reportProblemBody();
};

// The card's contents as one line: "3 fields · 2 images · 1 file".
QString countsText(const StashCard& card);

} // namespace pelk
