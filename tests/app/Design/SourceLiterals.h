#pragma once

// The string literals of C++ sources as the tests read them: each with the
// calls whose parentheses hold it, so that a test can tell a text handed to
// a label from a key, a file name or a log line. Comments and #include
// lines hold none.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace pelk::test {

struct SourceLiteral {
    QString file; // relative to the folder scanned from
    int line = 0;
    QString text;        // as written between the quotes, escapes left in
    QStringList callees; // the calls that hold it, innermost first
};

namespace detail {

inline bool identifierStart(QChar c) { return c.isLetter() || c == u'_'; }
inline bool identifierPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The literals of one source's text.
inline void scanSource(const QString& name, const QString& text, std::vector<SourceLiteral>& out)
{
    QStringList open;         // the callee of each open parenthesis, outermost first
    QString last, beforeLast; // the last two identifiers, empty after other tokens
    int line = 1;
    bool lineStart = true;
    const qsizetype n = text.size();
    auto callees = [&open] {
        QStringList held;
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            held << *it;
        return held;
    };
    auto noteToken = [&](const QString& identifier) {
        beforeLast = identifier.isEmpty() ? QString() : last;
        last = identifier;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (lineStart && c == u'#') {
            // An include names a header, never a text: the rest of the line goes.
            qsizetype j = i + 1;
            while (j < n && text[j].isSpace() && text[j] != u'\n')
                ++j;
            if (QStringView(text).mid(j).startsWith(u"include")) {
                while (i < n && text[i] != u'\n')
                    ++i;
                continue;
            }
        }
        lineStart = false;
        if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(QStringView(text).mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        if (c.isDigit()) {
            // Digit separators (1'000) are part of the number.
            while (i < n && (identifierPart(text[i]) || text[i] == u'.' || text[i] == u'\''))
                ++i;
            noteToken(QString());
            continue;
        }
        if (identifierStart(c)) {
            qsizetype j = i;
            while (j < n && identifierPart(text[j]))
                ++j;
            const QString identifier = text.mid(i, j - i);
            const bool prefix = j < n && (text[j] == u'"' || text[j] == u'\'');
            if (prefix && identifier.endsWith(u'R') && text[j] == u'"') {
                // A raw string: R"delimiter( ... )delimiter".
                const qsizetype paren = text.indexOf(u'(', j + 1);
                const QString close = u')' + text.mid(j + 1, paren - j - 1) + u'"';
                const qsizetype end = text.indexOf(close, paren + 1);
                const qsizetype stop = end < 0 ? n : end + close.size();
                out.push_back(
                    {name, line, text.mid(paren + 1, std::max<qsizetype>(end, paren + 1) - paren - 1), callees()});
                line += int(QStringView(text).mid(i, stop - i).count(u'\n'));
                i = stop;
                noteToken(QString());
                continue;
            }
            i = j;
            if (!prefix) // u8"", u"", L"": the literal follows
                noteToken(identifier);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && text[j] != c && text[j] != u'\n')
                j += text[j] == u'\\' ? 2 : 1;
            if (c == u'"')
                out.push_back({name, line, text.mid(i + 1, j - i - 1), callees()});
            i = j + 1;
            noteToken(QString());
            continue;
        }
        if (c == u'(') {
            // `QMessageBox box(...)` constructs a QMessageBox; `label(...)`
            // after `new QLabel` is not a case, since `new` is no type.
            open << (!beforeLast.isEmpty() && beforeLast.front().isUpper() ? beforeLast : last);
        } else if (c == u')' && !open.isEmpty()) {
            open.removeLast();
        }
        noteToken(QString());
        ++i;
    }
}

} // namespace detail

// Every literal of the .cpp and .h files under `root`/`folder`.
inline std::vector<SourceLiteral> sourceLiterals(const QString& root, const QString& folder)
{
    std::vector<SourceLiteral> literals;
    const QDir base(root);
    QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            detail::scanSource(base.relativeFilePath(path), QString::fromUtf8(file.readAll()), literals);
    }
    return literals;
}

} // namespace pelk::test
