/*
 * Answers questions about a drop without changing it: whether it is text, one file or empty, which
 * item came from the scratch card, and what to call it on screen or as a new card. The checks and
 * labels read the same three members, `attachments`, `text` and `fromScratch`, so they agree as
 * long as those do. Wording comes from the `Strings` passed in, and the date in a title is
 * formatted by ICU for the same language.
 */
#include "app/HUD/State/PendingDrop.h"

#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"

#include "core/Model/AttachmentMeta.h"
#include "core/Platform/Unicode.h"

#include <QDateTime>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace pelk {

namespace {

// The language tag of the day's locale: the language's own, or the
// user's for `system`.
std::string dateLocaleTag(AppLanguage language)
{
    if (language == AppLanguage::system)
        return formattingLocale(AppLanguage::system).bcp47Name().toStdString();
    return languageFacts(language).localeTag;
}

// A day in the medium style without time ("Mar 5, 2026"), in the local
// time zone. A new formatter each time, so a change of language shows at
// once.
QString mediumDate(Date date, AppLanguage language)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(dateLocaleTag(language), status);
    // createDateInstance takes no status, so a tag that failed to parse is replaced by English
    // here instead of being reported.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, U_SUCCESS(status) ? locale : icu::Locale("en")));
    if (!format) // ICU's data is linked in; not expected
        return QDateTime::fromMSecsSinceEpoch(date.toMillis()).date().toString(Qt::ISODate);
    icu::UnicodeString text;
    // UDate counts milliseconds since 1970, hence the factor of 1000.
    format->format(static_cast<UDate>(date.secondsSince1970 * 1000.0), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

} // namespace

const StashAttachment* PendingDrop::scratchFile() const
{
    return fromScratch ? fromScratch->fileAttachment() : nullptr;
}

std::optional<StashField> PendingDrop::scratchField() const
{
    // Canonical comparison lets an "é" stored as one code point match an "e" followed by a
    // combining accent.
    const StashField* field = fromScratch ? fromScratch->textField() : nullptr;
    if (!field || !text || !Unicode::canonicallyEquivalent(*text, field->value))
        return std::nullopt;
    return *field;
}

bool PendingDrop::isTextOnly() const { return attachments.empty() && text && !scratchFile(); }

bool PendingDrop::isEmpty() const { return attachments.empty() && !text && !scratchFile(); }

bool PendingDrop::isSingle() const { return attachments.size() == 1 && !text && !scratchFile(); }

QString PendingDrop::summaryLabel(const Strings& strings) const
{
    // Counts `attachments` alone, so a scratch file, which fileCount() includes, adds to neither
    // the number nor the size.
    const QString count = strings.say("files", Strings::Count{static_cast<std::int64_t>(attachments.size())});
    std::int64_t bytes = 0;
    for (const PendingAttachment& file : attachments)
        bytes += file.byteSize;
    return strings.fileLabel(count, bytes);
}

std::string PendingDrop::suggestedCardTitle(const Strings& strings, const Clock& clock) const
{
    if (isSingle())
        return attachments.front().suggestedTitle();
    // A scratch file gives its title even with text beside it; a drop of text alone falls through
    // to the dated title.
    if (attachments.empty()) {
        if (const StashAttachment* file = scratchFile())
            return file->title;
    }
    return strings.say("filesOnDay", mediumDate(clock.now(), strings.language())).toStdString();
}

} // namespace pelk
