/*
 * Phrases a date relative to now through ICU. The constructor builds a formatter and a calendar
 * for one locale, and phrase() reuses both: it looks for the largest unit that differs and has ICU
 * word the amount. RelativeDates keeps one such object per locale tag. Although phrase() is const,
 * it moves the shared calendar, so one object must not serve two threads at once.
 */
#include "app/HUD/State/RelativeDate.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <utility>

namespace pelk {

struct RelativeDate::Formatter {
    icu::Locale locale;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::unique_ptr<icu::Calendar> calendar;
};

std::string RelativeDate::localeTag(AppLanguage language, const QLocale& system)
{
    if (language != AppLanguage::system)
        return languageFacts(language).localeTag;
    // Language and territory, as the user set them: "de-DE", "fr-CA".
    return system.name().replace(QLatin1Char('_'), QLatin1Char('-')).toStdString();
}

RelativeDate::RelativeDate(const std::string& localeTag) : m_formatter(std::make_unique<Formatter>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_formatter->locale = icu::Locale::forLanguageTag(localeTag, status);
    if (U_FAILURE(status)) {
        // ICU calls return at once when handed a failed status, so it is cleared before the next
        // use; otherwise the formatter below would never be built.
        status = U_ZERO_ERROR;
        m_formatter->locale = icu::Locale("en");
    }
    m_formatter->relative = std::make_unique<icu::RelativeDateTimeFormatter>(
        m_formatter->locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    // A part that could not be made is left null, and phrase() then returns an empty string.
    if (U_FAILURE(status))
        m_formatter->relative.reset();
    status = U_ZERO_ERROR;
    m_formatter->calendar.reset(icu::Calendar::createInstance(m_formatter->locale, status));
    if (U_FAILURE(status))
        m_formatter->calendar.reset();
}

RelativeDate::~RelativeDate() = default;

QString RelativeDate::phrase(Date date, Date now) const
{
    if (!m_formatter->relative || !m_formatter->calendar)
        return QString();
    static constexpr std::array<std::pair<UCalendarDateFields, URelativeDateTimeUnit>, 7> units = {{
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    }};
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar& calendar = *m_formatter->calendar;
    const UDate target = date.secondsSince1970 * 1000.0;
    calendar.setTime(now.secondsSince1970 * 1000.0, status);
    // Each difference moves the calendar on by what it counted, so the next
    // unit counts only the rest.
    double amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [field, relativeUnit] : units) {
        // With now at noon on 1 March and the target at 15:00 on 3 March, years, months and weeks
        // give 0 and days give 2, so the phrase is "in 2 days" and the three hours are dropped. A
        // past target gives a negative difference, which ICU words as "ago".
        const int32_t difference = calendar.fieldDifference(target, field, status);
        if (U_FAILURE(status))
            return QString();
        if (difference != 0) {
            amount = difference;
            unit = relativeUnit;
            break;
        }
    }
    // When no unit differs, as with dates less than a second apart, the amount is still 0 and the
    // unit seconds.
    icu::UnicodeString text;
    m_formatter->relative->formatNumeric(amount, unit, text, status);
    if (U_FAILURE(status))
        return QString();
    // Both types hold UTF-16, so the units are copied as they are; the length is passed because
    // getBuffer() need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

const RelativeDate& RelativeDates::forLanguage(AppLanguage language)
{
    // The tag is worked out on each call, so a changed system locale leads to another entry.
    // Entries are not removed, so returned references last as long as this object.
    const std::string tag = RelativeDate::localeTag(language);
    auto found = m_byLocale.find(tag);
    if (found == m_byLocale.end())
        found = m_byLocale.emplace(tag, std::make_unique<RelativeDate>(tag)).first;
    return *found->second;
}

} // namespace pelk
