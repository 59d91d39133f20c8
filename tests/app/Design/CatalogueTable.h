#pragma once

// The shipped text tables as the tests read them: every message of a .ts
// file by its id, with its translation or plural forms.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>

namespace pelk::test {

struct Message {
    bool numerus = false;
    bool finished = true;
    QStringList texts; // the translation, or its plural forms
};

using Table = std::map<QString, Message>;

// The table of the file at `path`; what is wrong with the file is added
// to `problem`.
inline Table readTable(const QString& path, QString& problem)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot open ") + path;
        return table;
    }
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"message") {
            id = xml.attributes().value(QLatin1String("id")).toString();
            if (table.count(id))
                problem += QStringLiteral("duplicate id ") + id + u'\n';
            table[id].numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
        } else if (xml.name() == u"translation") {
            Message& message = table[id];
            message.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            if (!message.numerus)
                message.texts.append(xml.readElementText());
        } else if (xml.name() == u"numerusform") {
            table[id].texts.append(xml.readElementText());
        }
    }
    if (xml.hasError())
        problem += path + QStringLiteral(": ") + xml.errorString();
    return table;
}

} // namespace pelk::test
