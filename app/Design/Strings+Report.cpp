// The version line and the problem report.
#include "app/Design/Strings.h"

#include "app/Design/Version.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrlQuery>

namespace pelk {

QString Strings::versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    // An empty value is as good as a missing one to whoever reads the report.
    const auto shown = [](const std::optional<QString>& value) {
        return value && !value->isEmpty() ? *value : QStringLiteral("?");
    };
    return shown(shortVersion) + QStringLiteral(" (") + shown(build) + u')';
}

QString Strings::appVersion()
{
    return versionText(QStringLiteral(PELK_VERSION_SHORT), QStringLiteral(PELK_BUILD_NUMBER));
}

std::optional<QString> Strings::versionTriple(const QString& version)
{
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = leading.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList numbers;
    for (int i = 1; i <= 3; ++i) {
        // Leading zeros go ("22.04" is 22.4), as in any version number.
        const QString part = match.captured(i);
        numbers.append(part.isEmpty() ? QStringLiteral("0") : QString::number(part.toULongLong()));
    }
    return numbers.join(u'.');
}

QString Strings::reportProblemBody() const
{
    // The distribution's version when it has one, else the kernel's.
    const QString system = versionTriple(QSysInfo::productVersion())
                               .value_or(versionTriple(QSysInfo::kernelVersion()).value_or(QStringLiteral("0.0.0")));
    return say("reportProblemBody", appVersion(), system);
}

QString Strings::reportProblemText() const
{
    return supportAddress() + u'\n' + say("reportProblemSubject", appVersion()) + QStringLiteral("\n\n")
           + reportProblemBody();
}

std::optional<QUrl> Strings::reportProblemMail() const
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(supportAddress());
    // Encoded beforehand: QUrlQuery would read a "%" followed by two hex
    // digits in the text as an escape, and "&" or "=" as delimiters.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), encoded(say("reportProblemSubject", appVersion())));
    query.addQueryItem(QStringLiteral("body"), encoded(reportProblemBody()));
    mail.setQuery(query);
    if (!mail.isValid())
        return std::nullopt;
    return mail;
}

} // namespace pelk
