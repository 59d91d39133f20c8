/*
 * Turns the text of a stored field into a URL for the desktop to open. `url` trims the value and
 * picks one of three builders by the link kind in the field type's traits. Each builder normalises
 * its own notation and answers none where it cannot make a link, so a caller gets either a valid
 * URL or nothing. No state is kept between calls.
 */
#include "app/Model/FieldLink.h"

#include "app/Design/FieldTypeTraits.h"

#include "core/Model/StashField.h"

#include <QString>

#include <algorithm>

namespace pelk::FieldLink {

namespace {

// True for whitespace of any sort, line breaks and tabs included. The value arrives trimmed, so
// what is found lies inside it.
bool hasSpace(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

std::optional<QUrl> web(const QString& value)
{
    if (hasSpace(value))
        return std::nullopt;
    const QString text = value.contains(QLatin1String("://")) ? value : QStringLiteral("https://") + value;
    // Tolerant: characters a browser takes, such as "|" in a query, are
    // encoded rather than refused.
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host(QUrl::FullyEncoded).isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return std::nullopt;
    return url;
}

std::optional<QUrl> mail(QString value)
{
    // An address saved with its scheme is cut back to the address, since the scheme is set apart
    // below. The value is a copy, so the field itself is untouched.
    if (value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        value.remove(0, 7);
    if (hasSpace(value))
        return std::nullopt;
    const qsizetype at = value.indexOf(u'@');
    // An index of -1 means no "@", 0 means nothing before it ("@b"), and the last position means
    // nothing after it ("a@").
    if (at <= 0 || at == value.size() - 1)
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Decoded mode takes the address literally: a "%" in it is not read as the start of an escape,
    // and a "?" stays in the path instead of beginning a query.
    url.setPath(value, QUrl::DecodedMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> phone(const QString& value)
{
    // Keeps ASCII digits only and drops brackets, dashes and spaces, so "+44 (20) 7946" becomes
    // "tel:+44207946". Digits of other scripts are dropped too.
    QString digits;
    for (QChar c : value)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    if (digits.size() < 3)
        return std::nullopt;
    // The loop dropped the plus, so a leading one is put back here.
    const QString prefix = value.startsWith(u'+') ? QStringLiteral("+") : QString();
    const QUrl url(QStringLiteral("tel:") + prefix + digits);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> url(const StashField& field)
{
    // Trimming comes first because the builders look at the first character for "+" and "mailto:",
    // and because a value of spaces alone must count as empty.
    const QString value = QString::fromStdString(field.value).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    switch (traits(field.type).link) {
    case FieldLinkKind::mail:
        return mail(value);
    case FieldLinkKind::call:
        return phone(value);
    case FieldLinkKind::web:
        return web(value);
    case FieldLinkKind::none:
        break;
    }
    return std::nullopt;
}

} // namespace pelk::FieldLink
