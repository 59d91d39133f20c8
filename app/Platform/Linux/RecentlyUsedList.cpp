/*
 * Reads the desktop's bookmark file into a map from local path to last use. read() streams through
 * the XML, takes the later of two dates from each bookmark through attributeDate(), and merges
 * bookmarks that name the same path. Bookmarks that are remote or carry no usable date are left
 * out.
 */
#include "app/Platform/Linux/RecentlyUsedList.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <optional>

namespace pelk {

namespace {

std::optional<Date> attributeDate(const QXmlStreamAttributes& attributes, const char* name)
{
    const auto text = attributes.value(QLatin1String(name));
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return Date::fromMillis(time.toMSecsSinceEpoch());
}

} // namespace

std::filesystem::path RecentlyUsedList::standardLocation()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(dataHome.toStdString()) / "recently-used.xbel";
}

RecentlyUsedList RecentlyUsedList::read(const std::filesystem::path& file)
{
    RecentlyUsedList list;
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly))
        return list;
    QXmlStreamReader xml(&input);
    // A reader error ends the loop: atEnd() is true from then on.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("bookmark"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QUrl url(attributes.value(QLatin1String("href")).toString());
        if (!url.isLocalFile())
            continue;
        std::optional<Date> latest;
        for (const char* name : {"visited", "modified"}) {
            const auto date = attributeDate(attributes, name);
            // Either date may be missing or malformed; the other then stands alone. Visited at
            // 10:00 and modified at 12:00 gives 12:00.
            if (date && (!latest || *date > *latest))
                latest = date;
        }
        if (!latest)
            continue;
        const std::string path = url.toLocalFile().toStdString();
        // emplace() leaves an existing entry alone, so a repeated path needs the comparison below
        // to keep its latest date.
        auto [it, inserted] = list.m_lastUsed.emplace(path, *latest);
        if (!inserted && *latest > it->second)
            it->second = *latest;
    }
    return list;
}

} // namespace pelk
