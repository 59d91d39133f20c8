#include "app/HUD/Roles/DroppedItems.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/doubles/app/RawMimeData.h"
#include "core/Platform/Bytes.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace pelk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fuzz::startApplication<QGuiApplication>(argc, argv);
    return 0;
}

namespace {

using test::RawMimeData;

// The entries of an address list: its lines (ended by CR, LF or both),
// trimmed, less blank ones and "#" comments.
std::vector<QByteArray> entriesOf(const QByteArray& list)
{
    std::vector<QByteArray> entries;
    for (const QByteArray& line : QByteArray(list).replace('\r', '\n').split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith('#'))
            entries.push_back(entry);
    }
    return entries;
}

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlnum(char c) { return isAsciiAlpha(c) || (c >= '0' && c <= '9'); }

// Whether a path may name a file here: absolute, on this computer (not
// "//server/..."), without NUL, and within the system's length.
bool usablePath(std::string_view path)
{
    return path.starts_with('/') && !path.starts_with("//") && path.find('\0') == std::string_view::npos
           && path.size() < std::size_t(PATH_MAX);
}

// The address a list's line gives: a line that is not UTF-8 is read with
// each byte past ASCII escaped, so a name keeps its own bytes.
QUrl addressOf(const QByteArray& entry)
{
    if (QByteArrayView(entry).isValidUtf8())
        return QUrl::fromEncoded(entry);
    QByteArray escaped;
    for (const char c : entry)
        escaped += static_cast<unsigned char>(c) < 0x80 ? QByteArray(1, c) : '%' + QByteArray(1, c).toHex().toUpper();
    return QUrl::fromEncoded(escaped);
}

// What an address of a list gives, read without Qt's parser where it is
// plain: the file `path` it must give (`local`), nothing (`none`: no file
// address, another computer's, or a path no file has), or, for an address
// this reading leaves to Qt (`unsure`), at most the file `path`.
struct EntryFile {
    enum class Kind { local, none, unsure } kind;
    std::string path{};
};

EntryFile entryFile(const QByteArray& entry)
{
    using Kind = EntryFile::Kind;
    // Qt's answer for what this reading does not settle, held to the same
    // rules of a usable path on this computer.
    const auto unsure = [&entry] {
        const QUrl url = addressOf(entry);
        const QString host = url.host();
        if (!url.isValid() || !url.isLocalFile()
            || (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0))
            return EntryFile{Kind::none};
        std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        return usablePath(path) ? EntryFile{Kind::unsure, std::move(path)} : EntryFile{Kind::none};
    };
    const std::string_view e(entry.constData(), std::size_t(entry.size()));
    if (e.starts_with("\xEF\xBB\xBF"))
        return unsure();
    if (e.size() < 5 || QByteArray(entry.constData(), 5).toLower() != "file:")
        return EntryFile{Kind::none};
    std::string_view rest = e.substr(5);
    if (rest.starts_with("//")) {
        const std::size_t end = std::min(rest.find('/', 2), rest.size());
        const std::string_view host = rest.substr(2, end - 2);
        if (!std::all_of(host.begin(), host.end(), [](char c) { return isAsciiAlnum(c) || c == '.' || c == '-'; }))
            return unsure();
        if (!host.empty() && QByteArray(host.data(), qsizetype(host.size())).toLower() != "localhost")
            return EntryFile{Kind::none}; // another computer's
        rest = rest.substr(end);
    }
    // A path of letters, digits, "/._~-", control characters, bytes past
    // ASCII and escapes of any byte: each is the name's own byte, whether
    // the bytes are UTF-8 or not.
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' && i + 2 < rest.size() && hexDigitValue(rest[i + 1]) >= 0 && hexDigitValue(rest[i + 2]) >= 0) {
            path.push_back(char(hexDigitValue(rest[i + 1]) * 16 + hexDigitValue(rest[i + 2])));
            i += 2;
        } else if (isAsciiAlnum(c) || c == '/' || c == '.' || c == '_' || c == '~' || c == '-' || byte < 0x20
                   || byte >= 0x7F) {
            path.push_back(c);
        } else {
            return unsure();
        }
    }
    return usablePath(path) ? EntryFile{Kind::local, std::move(path)} : EntryFile{Kind::none};
}

bool plainlyLocal(const QByteArray& entry) { return entryFile(entry).kind == EntryFile::Kind::local; }

// Whether an address is of the file scheme: "file:" in any case, after the
// byte order mark Qt reads past.
bool startsWithFileScheme(QByteArrayView entry)
{
    if (entry.startsWith("\xEF\xBB\xBF"))
        entry = entry.sliced(3);
    return entry.size() >= 5 && entry.first(5).toByteArray().toLower() == "file:";
}

// Text that shows nothing: spaces and control characters alone.
bool isBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Whether an HTML document plainly shows a letter or digit: one outside
// every tag and character reference, met before anything that may hide
// text or change how the bytes read (a comment or declaration, an element
// whose content is never shown, a quoted attribute value, a tag never
// closed, a byte order mark of UTF-16 or 32, a charset named). A crude rule
// apart from the reader's, so a reader that loses text is seen to.
bool htmlPlainlyShowsText(std::string_view html)
{
    if (html.starts_with("\xFE\xFF") || html.starts_with("\xFF\xFE") || html.starts_with(std::string_view("\0\0", 2)))
        return false;
    if (QByteArray(html.data(), qsizetype(html.size())).toLower().contains("charset"))
        return false;
    static constexpr std::array<std::string_view, 10> hidden{"script", "style",   "title",    "textarea", "template",
                                                             "iframe", "noembed", "noframes", "noscript", "xmp"};
    std::size_t i = html.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<' && i + 1 < html.size()) {
            const char next = html[i + 1];
            if (next == '!')
                return false;
            if (next == '?' || next == '/' || isAsciiAlpha(next)) {
                const std::size_t close = html.find('>', i);
                if (close == std::string_view::npos)
                    return false;
                const std::string_view tag = html.substr(i, close - i);
                if (tag.find_first_of("\"'") != std::string_view::npos)
                    return false;
                std::size_t nameStart = next == '/' ? i + 2 : i + 1;
                std::string name;
                while (nameStart < close && isAsciiAlnum(html[nameStart]))
                    name.push_back(char(std::tolower(static_cast<unsigned char>(html[nameStart++]))));
                if (std::any_of(hidden.begin(), hidden.end(),
                                [&name](std::string_view h) { return std::string_view(name).starts_with(h); }))
                    return false;
                i = close + 1;
                continue;
            }
        } else if (c == '&') {
            // A reference, whatever it stands for (a space, perhaps).
            ++i;
            while (i < html.size() && (isAsciiAlnum(html[i]) || html[i] == '#'))
                ++i;
            continue;
        } else if (isAsciiAlnum(c)) {
            return true;
        }
        ++i;
    }
    return false;
}

// For a document of tables alone around letters and digits (<table>, <tr>
// and <td> or <th>, in any case, without attributes, each closed where it
// nests: a row in a table, a cell in a row, a table in a cell or outside
// every table): the text the reader must give, less its line breaks. That
// is every letter in order, and a tab before each cell of a row but its
// first, however deep the tables in its cells nest. None for any other
// document. Kept apart from the reader, which keeps no stack.
std::optional<std::string> tabularText(std::string_view html)
{
    enum class Part { table, row, cell };
    std::vector<Part> open;
    std::vector<int> cellsOfRow; // one count for each open row
    std::string text;
    std::size_t i = 0;
    while (i < html.size()) {
        if (isAsciiAlnum(html[i])) {
            if (!open.empty() && open.back() != Part::cell)
                return std::nullopt;
            text.push_back(html[i++]);
            continue;
        }
        const std::size_t close = html.find('>', i);
        if (html[i] != '<' || close == std::string_view::npos)
            return std::nullopt;
        std::string name(html.substr(i + 1, close - i - 1));
        i = close + 1;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        const bool closing = name.starts_with('/');
        if (closing)
            name.erase(0, 1);
        Part part;
        std::optional<Part> within; // where it opens: none outside every table
        if (name == "table") {
            part = Part::table;
            within = open.empty() ? std::nullopt : std::optional(Part::cell);
        } else if (name == "tr") {
            part = Part::row;
            within = Part::table;
        } else if (name == "td" || name == "th") {
            part = Part::cell;
            within = Part::row;
        } else {
            return std::nullopt;
        }
        if (closing) {
            if (open.empty() || open.back() != part)
                return std::nullopt;
            open.pop_back();
            if (part == Part::row)
                cellsOfRow.pop_back();
            continue;
        }
        if (within ? open.empty() || open.back() != *within : !open.empty())
            return std::nullopt;
        if (part == Part::row)
            cellsOfRow.push_back(0);
        if (part == Part::cell && cellsOfRow.back()++ > 0)
            text.push_back('\t');
        open.push_back(part);
    }
    if (!open.empty())
        return std::nullopt;
    return text;
}

// Whether the reader keeps every cell's tab in a document of tables alone
// (true for any other document).
bool tablesKeepTheirCells(std::string_view html)
{
    const auto expected = tabularText(html);
    if (!expected)
        return true;
    std::optional<std::string> text = DroppedItems::plainTextOfUtf8Html(html, html.size() + 1);
    if (!text)
        return false;
    std::erase(*text, '\n');
    return *text == *expected;
}

// Whether an RTF document plainly carries a letter or digit of text: one
// outside every group or in the document's own ("{\rtf"), met before any
// control word there that this rule does not know (a destination hides its
// group's text; \u, \uc and \bin make the reader skip what follows). Crude,
// and apart from the reader's own reading.
bool rtfPlainlyShowsText(std::string_view rtf)
{
    static constexpr std::string_view harmless[] = {
        "rtf",   "ansi", "ansicpg", "mac",       "pc",        "pca",    "deff",  "deflang", "f",
        "fs",    "b",    "i",       "ul",        "ulnone",    "strike", "cf",    "cb",      "highlight",
        "plain", "par",  "pard",    "line",      "tab",       "sect",   "row",   "cell",    "ql",
        "qr",    "qc",   "qj",      "ldblquote", "rdblquote", "emdash", "endash"};
    std::size_t depth = 0;
    std::size_t shown = 0; // every group up to this depth is the document's own
    std::size_t i = 0;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            // Past the reader's depth its groups read as the one that holds
            // them; this rule does not follow that.
            if (++depth >= DroppedItems::largestRtfDepth)
                return false;
            if (shown == depth - 1 && rtf.substr(i + 1, 4) == "\\rtf"
                && (i + 5 >= rtf.size() || !isAsciiAlpha(rtf[i + 5])))
                shown = depth;
            ++i;
        } else if (c == '}') {
            depth = depth > 0 ? depth - 1 : 0;
            shown = std::min(shown, depth);
            ++i;
        } else if (c == '\\') {
            if (i + 1 < rtf.size() && isAsciiAlpha(rtf[i + 1])) {
                std::size_t end = i + 1;
                while (end < rtf.size() && isAsciiAlpha(rtf[end]))
                    ++end;
                const std::string_view word = rtf.substr(i + 1, end - i - 1);
                // \bin's data is read past whole, braces too, wherever it is.
                if (word == "bin")
                    return false;
                if (end < rtf.size() && rtf[end] == '-')
                    ++end;
                while (end < rtf.size() && rtf[end] >= '0' && rtf[end] <= '9')
                    ++end;
                if (end < rtf.size() && rtf[end] == ' ')
                    ++end;
                if (depth == shown && std::find(std::begin(harmless), std::end(harmless), word) == std::end(harmless))
                    return false;
                i = end;
            } else if (i + 3 < rtf.size() && rtf[i + 1] == '\'' && hexDigitValue(rtf[i + 2]) >= 0
                       && hexDigitValue(rtf[i + 3]) >= 0) {
                i += 4; // a byte of the code page
            } else {
                i += 2; // a control symbol, or a lone "\'"
            }
        } else {
            if (depth == shown && isAsciiAlnum(c))
                return true;
            ++i;
        }
    }
    return false;
}

// The text that addresses of other schemes stand for, one a line, less the
// control characters their lines carry unescaped (a line of them alone
// stands for nothing); none when the list has none.
std::optional<QString> othersText(const std::vector<QByteArray>& entries)
{
    QStringList lines;
    for (const QByteArray& entry : entries) {
        QByteArray shown = entry;
        shown.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
        if (!startsWithFileScheme(entry) && addressOf(entry).isValid() && !shown.isEmpty())
            lines.append(addressOf(shown).toDisplayString());
    }
    return lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.join(u'\n'));
}

// Whether the reader may refuse the drag for `why`, by the reader's
// contract stated apart from its code: a refusal for size only over a
// bound, for too many files only past the count, and for nothing to take
// only when no address plainly names a local file and the flavour the text
// comes from shows nothing; "nothing arrived" exactly when that flavour
// came empty, "nothing to take" otherwise.
bool refusalDue(const RawMimeData& mime, DroppedItems::Refusal why)
{
    using Refusal = DroppedItems::Refusal;
    const auto list = mime.offered({"text/uri-list"});
    const auto plain = mime.offered({"text/plain;charset=utf-8", "text/plain"});
    const auto html = mime.offered({"text/html"});
    const auto rtf = mime.offered({"text/rtf", "application/rtf"});
    const std::vector<QByteArray> entries = list ? entriesOf(*list) : std::vector<QByteArray>{};
    switch (why) {
    case Refusal::tooManyFiles:
        return qsizetype(entries.size()) > DroppedItems::largestFileCount;
    case Refusal::textTooLarge:
        // Each flavour over its own bound, or over what its text could take:
        // an address shows a byte that is no UTF-8 as "%XX", three
        // characters, and ends its line; HTML in another encoding gives up to
        // three bytes of UTF-8 for one, and a fifth more for a reference;
        // RTF's shortest symbols ("\_") give three bytes of UTF-8 for two.
        return (list
                && (list->size() > DroppedItems::largestAddressListBytes
                    || 3 * list->size() + 1 > DroppedItems::largestTextBytes))
               || (plain && plain->size() > DroppedItems::largestTextBytes)
               || (html
                   && (html->size() > DroppedItems::largestHtmlBytes
                       || 4 * html->size() > DroppedItems::largestTextBytes))
               || (rtf
                   && (rtf->size() > DroppedItems::largestRtfBytes
                       || 2 * rtf->size() > DroppedItems::largestTextBytes));
    case Refusal::nothingArrived:
    case Refusal::nothingToTake:
        break;
    }
    if (std::any_of(entries.begin(), entries.end(), plainlyLocal))
        return false;
    // The flavour the text comes from: the plain one, else the addresses of
    // other schemes (never empty), else HTML, else RTF, else the list.
    const auto others = othersText(entries);
    const std::optional<QByteArray>* source = plain ? &plain : others ? nullptr : html ? &html : rtf ? &rtf : &list;
    const bool cameEmpty = source && *source && (*source)->isEmpty();
    if (why != (cameEmpty ? Refusal::nothingArrived : Refusal::nothingToTake))
        return false;
    if (plain)
        return isBlank(QString::fromUtf8(*plain));
    // Addresses of other schemes that parse stand for their text, blank or
    // not; a file address that names no file stands for nothing.
    if (others)
        return isBlank(*others);
    if (html)
        return !htmlPlainlyShowsText(std::string_view(html->constData(), std::size_t(html->size())));
    if (rtf)
        return !rtfPlainlyShowsText(std::string_view(rtf->constData(), std::size_t(rtf->size())));
    return true;
}

// The files of a drop against its list's entries, as multisets: every file
// an entry plainly names is there, and every file there is one an entry
// names, as many times as entries name it. Linear in the list.
bool filesMatchEntries(const std::vector<std::filesystem::path>& files, const std::vector<QByteArray>& entries)
{
    std::unordered_map<std::string, qsizetype> unmatched;
    for (const std::filesystem::path& file : files)
        ++unmatched[file.native()];
    std::vector<std::string> maybe;
    for (const QByteArray& entry : entries) {
        EntryFile file = entryFile(entry);
        if (file.kind == EntryFile::Kind::local) {
            const auto found = unmatched.find(file.path);
            if (found == unmatched.end() || found->second == 0)
                return false;
            --found->second;
        } else if (file.kind == EntryFile::Kind::unsure) {
            maybe.push_back(std::move(file.path));
        }
    }
    for (const std::string& path : maybe) {
        const auto found = unmatched.find(path);
        if (found != unmatched.end() && found->second > 0)
            --found->second;
    }
    return std::all_of(unmatched.begin(), unmatched.end(), [](const auto& file) { return file.second == 0; });
}

} // namespace

// What a drag onto the panel carries. The first byte picks the mode. 0: the
// rest is an RTF document read alone, and an HTML one. Otherwise its bits
// say which flavours the drag offers, and the rest, cut at each zero byte,
// gives their contents in the order of `flavours` (the last takes all that
// is left, zero bytes too), handed to the reader as they are.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view rest = fuzz::asText(data + 1, size - 1);
    if (data[0] == 0) {
        // Every character read consumes at least one byte of the document,
        // and a letter plainly in the text is read.
        const QString rtf = DroppedItems::plainTextOfRtf(rest);
        if (rtf.size() > static_cast<qsizetype>(rest.size()) || (rtfPlainlyShowsText(rest) && isBlank(rtf)))
            std::abort();
        // The HTML reader's text takes at most a fifth more bytes than its
        // markup (the two references of six bytes for five).
        const std::size_t bound = rest.size() + rest.size() / 5;
        const auto html = DroppedItems::plainTextOfUtf8Html(rest, bound);
        if (!html || html->size() > bound
            || (htmlPlainlyShowsText(rest) && isBlank(QString::fromUtf8(html->data(), qsizetype(html->size()))))
            || !tablesKeepTheirCells(rest))
            std::abort();
        return 0;
    }
    static const std::array<QString, 6> flavours{QStringLiteral("text/uri-list"),   QStringLiteral("text/plain"),
                                                 QStringLiteral("text/html"),       QStringLiteral("text/rtf"),
                                                 QStringLiteral("application/rtf"), QStringLiteral("text/x-moz-url")};
    RawMimeData mime;
    std::size_t at = 0;
    for (std::size_t i = 0; i < flavours.size(); ++i) {
        if ((data[0] & (1u << i)) == 0)
            continue;
        const bool last = ((data[0] & ((1u << flavours.size()) - 1)) >> (i + 1)) == 0;
        const std::size_t end = last ? rest.size() : std::min(rest.find('\0', at), rest.size());
        mime.offer(flavours[i], QByteArray(rest.data() + at, qsizetype(end - at)));
        at = std::min(end + 1, rest.size());
    }
    const auto items = DroppedItems::read(mime);
    // A drag's HTML, whether or not its text is read, keeps its cells.
    if (const auto html = mime.offered({"text/html"});
        html && !tablesKeepTheirCells(std::string_view(html->constData(), std::size_t(html->size()))))
        std::abort();
    // No drag is ours going out, so every drag gets an answer: files, text
    // or a refusal, exactly one.
    if (!items || int(items->isFiles()) + int(items->text.has_value()) + int(items->refusal.has_value()) != 1)
        std::abort();
    if (items->refusal) {
        if (!refusalDue(mime, *items->refusal))
            std::abort();
        return 0;
    }
    // A list of more entries than a drop holds is refused, whatever else the
    // drag offers.
    if (refusalDue(mime, DroppedItems::Refusal::tooManyFiles))
        std::abort();
    // Files or text only from a drag that offers a flavour the panel takes,
    // and what its types promised is what its data gives.
    if (!DroppedItems::offersDroppable(mime.formats()) || !DroppedItems::judge(mime))
        std::abort();
    const auto list = mime.offered({"text/uri-list"});
    const std::vector<QByteArray> entries = list ? entriesOf(*list) : std::vector<QByteArray>{};
    if (items->isFiles()) {
        if (DroppedItems::judge(mime) != DroppedItems::Kind::files)
            std::abort();
        // Files only from file addresses, each the path its own address
        // names, and every address that plainly names one among them.
        if (!filesMatchEntries(items->files, entries))
            std::abort();
        return 0;
    }
    // Text while an address plainly names a local file loses the file.
    if (std::any_of(entries.begin(), entries.end(), plainlyLocal))
        std::abort();
    // Taken text is never blank, and what the plain flavour carries is
    // taken as it is; without one, addresses of other schemes give their
    // text.
    if (isBlank(*items->text))
        std::abort();
    if (const auto plain = mime.offered({"text/plain;charset=utf-8", "text/plain"})) {
        if (*items->text != QString::fromUtf8(*plain))
            std::abort();
    } else if (const auto others = othersText(entries); others && *items->text != *others) {
        std::abort();
    }
    return 0;
}
