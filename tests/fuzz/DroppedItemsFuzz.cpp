#include "app/HUD/Roles/DroppedItems.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QGuiApplication>
#include <QMimeData>

#include <array>
#include <cstdlib>

using namespace pelk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fuzz::startApplication<QGuiApplication>(argc, argv);
    return 0;
}

// What a drag onto the panel carries. The first byte picks the mode. 0: the
// rest is an RTF document read alone. Otherwise its bits say which flavours
// the drag offers, and the rest, cut at each zero byte, gives their
// contents in the order of `flavours`.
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
    QMimeData mime;
    QStringList offered;
    std::size_t at = 0;
    for (std::size_t i = 0; i < flavours.size(); ++i) {
        if ((data[0] & (1u << i)) == 0)
            continue;
        const std::size_t end = std::min(rest.find('\0', at), rest.size());
        mime.setData(flavours[i], QByteArray(rest.data() + at, qsizetype(end - at)));
        offered.append(flavours[i]);
        at = std::min(end + 1, rest.size());
    }
    const auto items = DroppedItems::read(mime);
    // No drag is ours going out, so every drag gets an answer: files, text
    // or a refusal, exactly one.
    if (!items || int(items->isFiles()) + int(items->text.has_value()) + int(items->refusal.has_value()) != 1)
        std::abort();
    if (items->refusal)
        return 0;
    // Files or text only from a drag that offers a flavour the panel takes,
    // and what its types promised is what its data gives.
    if (!DroppedItems::offersDroppable(offered) || !DroppedItems::judge(mime))
        std::abort();
    if (items->isFiles() && DroppedItems::judge(mime) != DroppedItems::Kind::files)
        std::abort();
    // Taken text is never blank.
    if (items->text && items->text->trimmed().isEmpty())
        std::abort();
    return 0;
}
