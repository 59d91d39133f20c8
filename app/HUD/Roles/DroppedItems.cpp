#include "app/HUD/Roles/DroppedItems.h"

#include "app/Services/DragOutMimeData.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>

namespace pelk {

namespace {

// Text of spaces and control characters alone (NUL, escape and the like)
// shows nothing: there is nothing in it to keep in a card.
bool isBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Where the line that starts at `start` ends: at a CR or an LF, whichever
// comes first. Lists end their lines with CR LF, but some programs write a
// lone CR, and no address holds either unescaped.
qsizetype lineEnd(QByteArrayView list, qsizetype start)
{
    const auto found = std::find_if(list.begin() + start, list.end(), [](char c) { return c == '\n' || c == '\r'; });
    return found - list.begin();
}

// Calls `address` with each entry of an address list: its lines, trimmed,
// less blank ones and "#" comments.
template <typename Address> void forEachAddress(QByteArrayView list, Address&& address)
{
    qsizetype start = 0;
    while (start < list.size()) {
        const qsizetype end = lineEnd(list, start);
        const QByteArrayView line = list.sliced(start, end - start).trimmed();
        if (!line.isEmpty() && line.front() != '#')
            address(line);
        start = end + 1;
    }
}

// The entries of an address list, counted up to one past a drop's bound.
qsizetype addressCount(QByteArrayView list)
{
    qsizetype count = 0;
    qsizetype start = 0;
    while (start < list.size() && count <= DroppedItems::largestFileCount) {
        const qsizetype end = lineEnd(list, start);
        qsizetype first = start;
        while (first < end && std::isspace(static_cast<unsigned char>(list[first])))
            ++first;
        if (first < end && list[first] != '#')
            ++count;
        start = end + 1;
    }
    return count;
}

// The address a line of a list gives. A line in UTF-8 reads as its
// characters; in one that is not, each byte past ASCII reads as its escape,
// as "%FF" does, so a file's name keeps its own bytes where decoding the
// line would turn them into U+FFFD, another file's name.
QUrl addressUrl(QByteArrayView line)
{
    if (line.isValidUtf8())
        return QUrl::fromEncoded(line.toByteArray());
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QByteArray escaped;
    escaped.reserve(line.size() * 3);
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hexDigits[byte >> 4];
            escaped += hexDigits[byte & 0xF];
        }
    }
    return QUrl::fromEncoded(escaped);
}

// Control characters written as they are (NUL, escape, DEL): no address
// holds them and they show nothing. Escaped ("%01") they are the address's.
bool isRawControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The text an address of another scheme stands for: as Qt shows it, less
// its raw control characters, so "a<NUL>" reads "a". A line of them alone
// stands for nothing, and is not passed here.
QString addressText(QByteArrayView line)
{
    QByteArray shown;
    shown.reserve(line.size());
    std::copy_if(line.begin(), line.end(), std::back_inserter(shown), [](char c) { return !isRawControl(c); });
    return addressUrl(shown).toDisplayString();
}

// The local file an address names: an absolute path on this computer
// without NUL. "file:" and "file://" name no path, "file:relative/path" none
// a drop can be read from, "file:///%00" one no system call takes, and
// "file://server/path" a path on another computer (read here, "//server/path"
// would be this computer's "/server/path"): none is a file. Nor is
// "file:////server/path", the other way to write a file on another computer,
// nor a path longer than the system takes.
std::optional<std::filesystem::path> localFile(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The path's own bytes: a name that is not UTF-8 ("%FF") is the file's
    // real name, which Qt's decoded text would turn into U+FFFD, another
    // file's.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/') || bytes.startsWith("//") || bytes.contains('\0'))
        return std::nullopt;
    std::string native = bytes.toStdString();
    // PATH_MAX counts the terminating NUL.
    if (native.size() >= std::size_t(PATH_MAX))
        return std::nullopt;
    return std::filesystem::path(std::move(native));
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
    const auto refused = [](Refusal why) { return DroppedItems{{}, std::nullopt, why}; };
    // A flavour offered and then handed over empty did not arrive: X gives
    // up on a transfer that takes too long, and the text is lost on the way.
    bool arrivedEmpty = false;
    std::vector<QByteArray> others;
    if (const auto list = fetch({"text/uri-list"})) {
        arrivedEmpty = list->isEmpty();
        // Counted before anything is parsed: a list longer than one drop
        // holds costs a scan of its lines and nothing more.
        if (addressCount(*list) > largestFileCount)
            return refused(Refusal::tooManyFiles);
        if (list->size() > largestAddressListBytes)
            return refused(Refusal::textTooLarge);
        DroppedItems items;
        forEachAddress(*list, [&](QByteArrayView address) {
            const QUrl url = addressUrl(address);
            // A file address that names no local file stands for nothing,
            // as an address that does not parse: neither is a file, and
            // neither is text anyone would want in a card.
            if (const auto file = localFile(url))
                items.files.push_back(*file);
            else if (url.isValid() && !url.isLocalFile() && !std::all_of(address.begin(), address.end(), isRawControl))
                others.push_back(address.toByteArray());
        });
        if (!items.files.empty())
            return items;
    }
    std::optional<QString> text;
    if (const auto plain = fetch({"text/plain;charset=utf-8", "text/plain"})) {
        if (plain->size() > largestTextBytes)
            return refused(Refusal::textTooLarge);
        arrivedEmpty = plain->isEmpty();
        text = QString::fromUtf8(*plain);
    } else if (!others.empty()) {
        // Addresses that are no local files stand for their text, as Qt's own
        // reading of such a drag gives it.
        QStringList lines;
        qsizetype bytes = 0;
        for (const QByteArray& address : others) {
            lines.append(addressText(address));
            bytes += lines.back().size() + 1;
            if (bytes > largestTextBytes)
                return refused(Refusal::textTooLarge);
        }
        text = lines.join(u'\n');
    } else if (const auto html = fetch({"text/html"})) {
        if (html->size() > largestHtmlBytes)
            return refused(Refusal::textTooLarge);
        arrivedEmpty = html->isEmpty();
        text = plainTextOfHtml(*html, std::size_t(largestTextBytes));
        if (!text)
            return refused(Refusal::textTooLarge);
    } else if (const auto rtf = fetch({"text/rtf", "application/rtf"})) {
        if (rtf->size() > largestRtfBytes)
            return refused(Refusal::textTooLarge);
        arrivedEmpty = rtf->isEmpty();
        text = plainTextOfRtf(std::string_view(rtf->constData(), static_cast<std::size_t>(rtf->size())));
        // The capture's limit holds for the text, whichever flavour it came in.
        if (text->toUtf8().size() > largestTextBytes)
            return refused(Refusal::textTooLarge);
    }
    if (!text || isBlank(*text))
        return refused(arrivedEmpty ? Refusal::nothingArrived : Refusal::nothingToTake);
    return DroppedItems{{}, std::move(text)};
}

} // namespace pelk
