#pragma once

#include "app/Design/AppLanguage.h"

#include "core/Platform/Time.h"

#include <QLocale>
#include <QString>

#include <map>
#include <memory>
#include <string>

namespace pelk {

// "3 days ago", "in 2 hours": a date relative to now, unit names written
// out, amounts in digits, in the largest calendar unit that differs (years,
// months, weeks, days, hours, minutes, seconds), in the locale's calendar
// and the local time zone.
class RelativeDate {
public:
    // The locale a language's phrases are written in: the user's own for
    // `system` (given as `system`), else the language's own.
    static std::string localeTag(AppLanguage language, const QLocale& system = QLocale::system());

    explicit RelativeDate(const std::string& localeTag);
    ~RelativeDate();
    RelativeDate(const RelativeDate&) = delete;
    RelativeDate& operator=(const RelativeDate&) = delete;

    QString phrase(Date date, Date now) const;

private:
    struct Formatter;
    std::unique_ptr<Formatter> m_formatter;
};

// One formatter per locale, made when first asked for: a list of many rows
// phrases every row with the same one.
class RelativeDates {
public:
    const RelativeDate& forLanguage(AppLanguage language);

private:
    std::map<std::string, std::unique_ptr<RelativeDate>> m_byLocale;
};

} // namespace pelk
