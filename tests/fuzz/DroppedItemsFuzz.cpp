#include "app/HUD/Roles/DroppedItems.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/doubles/app/RawMimeData.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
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

// The entries of an address list: its lines, trimmed, less blank ones and
// "#" comments.
std::vector<QByteArray> entriesOf(const QByteArray& list)
{
    std::vector<QByteArray> entries;
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith('#'))
            entries.push_back(entry);
    }
    return entries;
}

// The path of an address that plainly names a local file, read without
// Qt's parser: "file://" or "file://localhost" then "/" and a path of
// letters, digits and "/._-" only. None for every other address, files
// among them.
std::optional<QByteArray> plainLocalPath(const QByteArray& entry)
{
    QByteArray path;
    if (entry.startsWith("file://localhost/"))
        path = entry.mid(16);
    else if (entry.startsWith("file:///"))
        path = entry.mid(7);
    else
        return std::nullopt;
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.'
               || c == '_' || c == '-';
    });
    return plain ? std::optional<QByteArray>(path) : std::nullopt;
}

// Whether an address is of the file scheme: "file:" in any case, after the
// byte order mark Qt reads past.
bool startsWithFileScheme(QByteArrayView entry)
{
    if (entry.startsWith("\xEF\xBB\xBF"))
        entry = entry.sliced(3);
    return entry.size() >= 5 && entry.first(5).toByteArray().toLower() == "file:";
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// Whether the reader may refuse the drag for `why`, by the reader's
// contract stated apart from its code: a refusal for size only over a
// bound, for too many files only past the count, and for nothing to take
// only when no address names a local file and the flavour the text comes
// from is blank.
bool refusalDue(const RawMimeData& mime, DroppedItems::Refusal why)
{
    using Refusal = DroppedItems::Refusal;
    const auto list = mime.offered({"text/uri-list"});
    const auto plain = mime.offered({"text/plain;charset=utf-8", "text/plain"});
    const auto html = mime.offered({"text/html"});
    const auto rtf = mime.offered({"text/rtf", "application/rtf"});
    const std::vector<QByteArray> entries = list ? entriesOf(*list) : std::vector<QByteArray>{};
    const std::array<const std::optional<QByteArray>*, 4> read{&list, &plain, &html, &rtf};
    switch (why) {
    case Refusal::tooManyFiles:
        return qsizetype(entries.size()) > DroppedItems::largestFileCount;
    case Refusal::textTooLarge: {
        // Loosely: the text any flavour gives is at most twice its bytes.
        qsizetype bytes = 0;
        for (const auto* flavour : read)
            bytes += *flavour ? (*flavour)->size() : 0;
        return 2 * bytes > DroppedItems::largestTextBytes;
    }
    case Refusal::nothingArrived:
    case Refusal::nothingToTake:
        break;
    }
    if (why == Refusal::nothingArrived && std::none_of(read.begin(), read.end(), [](const auto* flavour) {
            return *flavour && (*flavour)->isEmpty();
        }))
        return false;
    if (std::any_of(entries.begin(), entries.end(), [](const QByteArray& e) { return plainLocalPath(e).has_value(); }))
        return false;
    if (plain)
        return isBlank(QString::fromUtf8(*plain));
    // Addresses of other schemes that parse stand for their text, blank or
    // not; a file address that names no file stands for nothing.
    bool others = false;
    bool othersText = false;
    for (const QByteArray& entry : entries) {
        const QUrl url = QUrl::fromEncoded(entry);
        if (!startsWithFileScheme(entry) && url.isValid()) {
            others = true;
            othersText = othersText || !isBlank(url.toDisplayString());
        }
    }
    if (others)
        return !othersText;
    if (html) {
        const auto text = DroppedItems::plainTextOfHtml(*html, std::size_t(DroppedItems::largestTextBytes));
        return !text || isBlank(*text);
    }
    if (rtf)
        return isBlank(DroppedItems::plainTextOfRtf(std::string_view(rtf->constData(), std::size_t(rtf->size()))));
    return true;
}

} // namespace

// What a drag onto the panel carries. The first byte picks the mode. 0: the
// rest is an RTF document read alone. Otherwise its bits say which flavours
// the drag offers, and the rest, cut at each zero byte, gives their
// contents in the order of `flavours`, handed to the reader as they are.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view rest = fuzz::asText(data + 1, size - 1);
    if (data[0] == 0) {
        // Every character read consumes at least one byte of the document.
        if (DroppedItems::plainTextOfRtf(rest).size() > static_cast<qsizetype>(rest.size()))
            std::abort();
        // The HTML reader's text takes at most a fifth more bytes than its
        // markup (the two references of six bytes for five).
        const std::size_t bound = rest.size() + rest.size() / 5;
        const auto html = DroppedItems::plainTextOfUtf8Html(rest, bound);
        if (!html || html->size() > bound)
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
        const std::size_t end = std::min(rest.find('\0', at), rest.size());
        mime.offer(flavours[i], QByteArray(rest.data() + at, qsizetype(end - at)));
        at = std::min(end + 1, rest.size());
    }
    const auto items = DroppedItems::read(mime);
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
        // Files only from file addresses, each an absolute local path
        // without NUL, and every address that plainly names one among them.
        const auto fileAddresses = std::count_if(entries.begin(), entries.end(), startsWithFileScheme);
        if (qsizetype(items->files.size()) > qsizetype(fileAddresses))
            std::abort();
        for (const std::filesystem::path& file : items->files) {
            const std::string& path = file.native();
            if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
                std::abort();
        }
        for (const QByteArray& entry : entries) {
            const auto path = plainLocalPath(entry);
            if (path && std::find(items->files.begin(), items->files.end(), path->toStdString()) == items->files.end())
                std::abort();
        }
        return 0;
    }
    // Text while an address plainly names a local file loses the file.
    if (std::any_of(entries.begin(), entries.end(), [](const QByteArray& e) { return plainLocalPath(e).has_value(); }))
        std::abort();
    // Taken text is never blank.
    if (isBlank(*items->text))
        std::abort();
    return 0;
}
