/*
 * Reads and writes the text of desktop entries, without touching the disk. Reading keeps just the
 * two switches that decide whether an entry starts at log-in. Writing builds the command in
 * layers: the program is quoted as an argument, percent signs are doubled, and the whole is
 * escaped as a string value. That order matters, because whoever starts the entry undoes the
 * layers from the outside in.
 */
#include "app/Platform/Linux/AutostartEntry.h"

#include "app/Platform/LaunchOrigin.h"

#include <QStringList>

namespace pelk::AutostartEntry {

std::optional<Reading> read(const QString& text)
{
    std::optional<Reading> reading;
    bool inEntry = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry's group, so keys of a later action group are
            // not taken for the entry's own. Past the check below, being in the group also means
            // that `reading` holds a value.
            inEntry = line == QLatin1String("[Desktop Entry]");
            if (inEntry && !reading)
                reading.emplace();
            continue;
        }
        const auto equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Both comparisons are exact, and a key given twice takes its last value.
        if (key == QLatin1String("Hidden"))
            reading->hidden = value == QLatin1String("true");
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            reading->switchedOff = value == QLatin1String("false");
    }
    return reading;
}

QString text(const QString& executable, bool hidden)
{
    // A percent sign starts a field code in an Exec line; doubled it stands
    // for itself.
    QString exec = execArgument(executable) + QLatin1Char(' ') + QLatin1String(LaunchOrigin::autostartArgument);
    exec.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=pelk\n"
                                   "Comment=Opens pelk when you log in\n");
    // For /opt/a$b the quoted argument holds a\$b, and this step doubles the backslash, so the
    // file reads a\\$b.
    entry += QStringLiteral("Exec=") + escapedValue(exec) + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
    if (hidden)
        entry += QStringLiteral("Hidden=true\n");
    return entry;
}

QString execArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString escapedValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        // The backslash is handled in the same pass as the others, so the backslashes added for a
        // line break or tab are not themselves doubled.
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    // A leading space would be taken for white space around the "=".
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

} // namespace pelk::AutostartEntry
