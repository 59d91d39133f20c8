#include "app/HUD/Roles/DroppedItems.h"

#include "app/Services/DragOutMimeData.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace pelk {

namespace {

bool isBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Windows-1252, the code page RTF writers use for \'hh unless told otherwise.
QChar windows1252(unsigned char byte)
{
    static QStringDecoder decoder("windows-1252");
    if (byte < 0x80 || !decoder.isValid())
        return QChar(byte);
    const char raw = static_cast<char>(byte);
    const QString decoded = decoder.decode(QByteArrayView(&raw, 1));
    return decoded.isEmpty() ? QChar(byte) : decoded.front();
}

// The value of a character already known to be a hexadecimal digit.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

} // namespace

const QStringList& DroppedItems::mimeTypes()
{
    static const QStringList types{QStringLiteral("text/uri-list"), QStringLiteral("text/x-moz-url"),
                                   QStringLiteral("text/plain"), QStringLiteral("text/rtf"),
                                   QStringLiteral("text/html")};
    return types;
}

bool DroppedItems::offersDroppable(const QStringList& types)
{
    if (types.contains(DragOutMimeData::markerType()))
        return false;
    return std::any_of(types.begin(), types.end(), [](const QString& type) {
        const QString bare = type.section(u';', 0, 0).trimmed();
        return mimeTypes().contains(bare) || bare == u"application/rtf";
    });
}

std::optional<DroppedItems::Kind> DroppedItems::judge(const QMimeData& data)
{
    // Types only: on X every fetch of a drag's data is a transfer from its
    // source, and drag events come at every pointer move.
    const QStringList types = data.formats();
    if (!offersDroppable(types))
        return std::nullopt;
    if (types.contains(QStringLiteral("text/uri-list")))
        return Kind::files;
    return Kind::text;
}

std::optional<DroppedItems> DroppedItems::read(const QMimeData& data)
{
    // Checked before anything is read: reading our own drag-out's address
    // would hand its decrypted copy out.
    if (DragOutMimeData::isDragOut(&data))
        return std::nullopt;
    // Each flavour is fetched once, and its size judged before anything
    // decodes or parses it.
    const auto fetch = [&data](std::initializer_list<const char*> types) -> std::optional<QByteArray> {
        for (const char* type : types) {
            if (data.hasFormat(QString::fromLatin1(type)))
                return data.data(QString::fromLatin1(type));
        }
        return std::nullopt;
    };
    const DroppedItems tooLarge{{}, std::nullopt, true};
    QList<QUrl> urls;
    if (const auto list = fetch({"text/uri-list"})) {
        // A list of files is short; one the size of a large document is
        // refused unparsed.
        if (list->size() > largestMarkupBytes)
            return tooLarge;
        QMimeData parsed;
        parsed.setData(QStringLiteral("text/uri-list"), *list);
        urls = parsed.urls();
        DroppedItems items;
        for (const QUrl& url : urls) {
            if (url.isLocalFile())
                items.files.emplace_back(url.toLocalFile().toStdString());
        }
        if (!items.files.empty())
            return items;
    }
    std::optional<QString> text;
    if (const auto plain = fetch({"text/plain;charset=utf-8", "text/plain"})) {
        if (plain->size() > largestTextBytes)
            return tooLarge;
        text = QString::fromUtf8(*plain);
    } else if (!urls.isEmpty()) {
        // Addresses that are no local files stand for their text, as Qt's own
        // reading of such a drag gives it.
        QStringList lines;
        qsizetype bytes = 0;
        for (const QUrl& url : urls) {
            lines.append(url.toDisplayString());
            bytes += lines.back().size() + 1;
            if (bytes > largestTextBytes)
                return tooLarge;
        }
        text = lines.join(u'\n');
    } else if (const auto html = fetch({"text/html"})) {
        if (html->size() > largestMarkupBytes)
            return tooLarge;
        QTextDocument document;
        // Decoded as Qt's own reading of the flavour does: by its BOM or
        // meta charset, else UTF-8.
        const auto encoding = QStringConverter::encodingForHtml(*html);
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        document.setHtml(decoder.decode(*html));
        text = document.toPlainText();
    } else if (const auto rtf = fetch({"text/rtf", "application/rtf"})) {
        if (rtf->size() > largestMarkupBytes)
            return tooLarge;
        text = plainTextOfRtf(std::string_view(rtf->constData(), static_cast<std::size_t>(rtf->size())));
    }
    if (!text || isBlank(*text))
        return std::nullopt;
    return DroppedItems{{}, std::move(text)};
}

QString DroppedItems::plainTextOfRtf(std::string_view rtf)
{
    struct Group {
        bool skip = false;
        int unicodeSkip = 1;
    };
    std::vector<Group> groups{Group{}};
    // Braces past the depth bound are counted, not kept: their groups read
    // as the one that holds them.
    std::size_t unkeptGroups = 0;
    QString out;
    int pendingSkip = 0; // fallback characters still to drop after a \uN
    std::size_t i = 0;
    auto emit = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.back().skip)
            out.append(c);
    };
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            pendingSkip = 0;
            ++i;
            if (groups.size() > largestRtfDepth) {
                ++unkeptGroups;
                continue;
            }
            groups.push_back(groups.back());
            // "{\*\dest ...}": a destination a reader may ignore.
            if (rtf.substr(i, 2) == "\\*")
                groups.back().skip = true;
            continue;
        }
        if (c == '}') {
            if (unkeptGroups > 0)
                --unkeptGroups;
            else if (groups.size() > 1)
                groups.pop_back();
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emit(QChar(static_cast<unsigned char>(c)));
            ++i;
            continue;
        }
        ++i;
        if (i >= rtf.size())
            break;
        const char next = rtf[i];
        if (next == '\\' || next == '{' || next == '}') {
            emit(QChar(next));
            ++i;
            continue;
        }
        if (next == '\'') {
            if (i + 2 < rtf.size() && std::isxdigit(static_cast<unsigned char>(rtf[i + 1]))
                && std::isxdigit(static_cast<unsigned char>(rtf[i + 2]))) {
                emit(windows1252(static_cast<unsigned char>(hexDigit(rtf[i + 1]) * 16 + hexDigit(rtf[i + 2]))));
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            if (next == '~')
                emit(QChar(0xA0));
            ++i; // other control symbols: \- \_ \* and the like
            continue;
        }
        std::size_t end = i;
        while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
            ++end;
        const std::string word(rtf.substr(i, end - i));
        std::optional<int> parameter;
        std::size_t digits = end;
        if (digits < rtf.size() && (rtf[digits] == '-' || std::isdigit(static_cast<unsigned char>(rtf[digits])))) {
            const bool negative = rtf[digits] == '-';
            const std::size_t start = negative ? digits + 1 : digits;
            digits = start;
            // Any run of digits is one parameter; past the range of an int it
            // saturates instead of wrapping or failing.
            std::int64_t magnitude = 0;
            while (digits < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[digits]))) {
                magnitude = std::min<std::int64_t>(magnitude * 10 + (rtf[digits] - '0'), std::int64_t(1) << 31);
                ++digits;
            }
            if (digits > start) {
                const std::int64_t value = negative ? -magnitude : magnitude;
                parameter = static_cast<int>(
                    std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            }
        }
        i = digits;
        if (i < rtf.size() && rtf[i] == ' ')
            ++i; // the delimiting space belongs to the control word
        if (word == "par" || word == "line" || word == "sect" || word == "row") {
            emit(u'\n');
        } else if (word == "tab" || word == "cell") {
            emit(u'\t');
        } else if (word == "u" && parameter) {
            // A signed 16-bit value: negatives stand for the upper half of the
            // 16-bit range, anything beyond the range is clamped into it.
            const int signed16 = std::clamp(*parameter, -32768, 32767);
            const int code = signed16 < 0 ? signed16 + 65536 : signed16;
            if (!groups.back().skip && pendingSkip == 0)
                out.append(QChar(static_cast<char16_t>(code)));
            pendingSkip = groups.back().unicodeSkip;
            continue;
        } else if (word == "uc" && parameter) {
            groups.back().unicodeSkip = std::max(0, *parameter);
        } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict"
                   || word == "header" || word == "footer" || word == "object" || word == "listtable"
                   || word == "listoverridetable" || word == "filetbl" || word == "rsidtbl" || word == "generator"
                   || word == "themedata" || word == "latentstyles") {
            groups.back().skip = true;
        } else if (word == "emdash") {
            emit(QChar(0x2014));
        } else if (word == "endash") {
            emit(QChar(0x2013));
        } else if (word == "bullet") {
            emit(QChar(0x2022));
        } else if (word == "lquote") {
            emit(QChar(0x2018));
        } else if (word == "rquote") {
            emit(QChar(0x2019));
        } else if (word == "ldblquote") {
            emit(QChar(0x201C));
        } else if (word == "rdblquote") {
            emit(QChar(0x201D));
        }
        pendingSkip = 0;
    }
    return out;
}

} // namespace pelk
