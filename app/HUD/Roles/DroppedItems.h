#pragma once

#include "core/Model/VaultTextLimits.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace pelk {

// What a drag onto the panel carries: files, or else text, or the reason it
// cannot be taken. Every drop target of the panel reads a drag the same way:
// by its types while it moves, its data once, on the drop.
struct DroppedItems {
    enum class Kind { files, text };
    // Why a drop gives the panel nothing to take; each is said to the user.
    enum class Refusal {
        // Text, or addresses standing for text, over the capture's limit,
        // judged before it was decoded.
        textTooLarge,
        // An address list of more entries than one drop holds
        // (`largestFileCount`), refused before it was parsed.
        tooManyFiles,
        // A text flavour was offered and nothing came: the other program or
        // the X server gave up handing it over (a very large text does).
        nothingArrived,
        // What came is blank (spaces and control characters), or nothing
        // the panel takes (an image without an address).
        nothingToTake,
    };

    std::vector<std::filesystem::path> files{}; // local files, in the drag's order
    std::optional<QString> text{};              // set only when there are no files
    std::optional<Refusal> refusal{};           // set only when neither is

    bool isFiles() const { return !files.empty(); }
    Kind kind() const { return isFiles() ? Kind::files : Kind::text; }

    // Raw bytes read of a plain-text flavour at most: a text of more bytes
    // than the capture's limit cannot fit it.
    static constexpr qsizetype largestTextBytes = VaultTextLimits::encodedStringBytes;
    // The most files one drop takes: the pending drop copies its list on
    // every change and the drop screen lists three and counts the rest, so
    // a few screens' worth of a folder, not a whole disk.
    static constexpr qsizetype largestFileCount = 1000;
    // Raw bytes of an address list at most: that many addresses of a long
    // path each.
    static constexpr qsizetype largestAddressListBytes = largestFileCount * 4096;
    // Raw bytes of an HTML flavour at most: the capture's limit, and three
    // times that for the markup around the text.
    static constexpr qsizetype largestHtmlBytes = 4 * largestTextBytes;
    // Raw bytes of an RTF flavour at most: RTF carries its text in several
    // times its bytes.
    static constexpr qsizetype largestRtfBytes = 8 * largestTextBytes;

    // What a drag offers, judged by its types alone (nothing is fetched from
    // its source): files when it offers an address list, else text; none for
    // a drag of ours going out or one that offers nothing the panel takes.
    // A drop may still read as a refusal (blank text, addresses that are no
    // local files and no text).
    static std::optional<Kind> judge(const QMimeData& data);

    // Local files win over text: a file address of an absolute path without
    // NUL and shorter than PATH_MAX, on no host or "localhost" and not
    // "//server/..."; its name is the path's own bytes, escaped or not
    // ("%FF" and a raw 0xFF alike). A file address that names none, or an
    // address that does not parse, counts as neither file nor text, other
    // addresses as their text less the control characters they carry
    // unescaped (a line of them alone is nothing). A list's lines end at CR,
    // LF or both. Text is the plain
    // flavour, else the plain text of the HTML, else of the RTF, as carried
    // (untrimmed). Each flavour used is fetched once; text and address lists
    // over the bounds above are refused unread. What gives nothing to take
    // (text of spaces and control characters alone too) reads as its
    // refusal. None only for a drag of ours going out (an attachment
    // dragged out of the panel is never taken in again).
    static std::optional<DroppedItems> read(const QMimeData& data);
    // The MIME types a drag must offer to be read at all.
    static const QStringList& mimeTypes();
    // Whether a drag offering `types` may be read: one of `mimeTypes`, and
    // not a drag of ours going out.
    static bool offersDroppable(const QStringList& types);

    // The plain text of an RTF document: text runs, paragraph and line
    // breaks, tabs, \'hh bytes in the document's code page (\ansicpgN for
    // the Windows code pages 874, 932, 936, 949, 950 and 1250 to 1258, a few
    // DOS ones and \mac; else Windows-1252) and \uN characters, each
    // followed by \ucN fallback characters that are skipped; groups of
    // fonts, colours, styles, pictures and other destinations skipped, and
    // the N bytes of \binN data too.
    // Groups nested deeper than `largestRtfDepth` are read as text of the
    // group that holds them, so the reader's memory stays within the text's.
    static QString plainTextOfRtf(std::string_view rtf);
    static constexpr std::size_t largestRtfDepth = 256;

    // The plain text of an HTML document (UTF-8, or the encoding its byte
    // order mark or meta charset names), as a browser shows it: spaces
    // collapsed outside <pre>, a line for each block and table row, a tab
    // between cells, empty ones too, so each keeps its column (blocks
    // inside a cell part no cells, and after a table inside a cell the
    // row's later cells keep theirs), character
    // references decoded (every name of the HTML standard, and its legacy
    // names without ";" as browsers read them in text); scripts, styles,
    // <noscript>, comments and images left out. One pass over the bytes: the reader
    // keeps nothing per open element, so nesting costs neither memory nor
    // time. None once the text passes `largestTextUtf8` bytes of UTF-8.
    static std::optional<QString> plainTextOfHtml(QByteArrayView html, std::size_t largestTextUtf8);
    // The same over UTF-8 alone, to UTF-8.
    static std::optional<std::string> plainTextOfUtf8Html(std::string_view html, std::size_t largestTextUtf8);
};

} // namespace pelk
