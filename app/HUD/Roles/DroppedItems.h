#pragma once

#include "core/Model/VaultTextLimits.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class QMimeData;

namespace pelk {

// What a drag onto the panel carries: files, or else text. Every drop
// target of the panel reads a drag the same way: by its types while it
// moves, its data once, on the drop.
struct DroppedItems {
    enum class Kind { files, text };

    std::vector<std::filesystem::path> files{}; // local files, in the drag's order
    std::optional<QString> text{};              // set only when there are no files
    // The drag's text was over the capture's limit: refused before it was
    // decoded, `text` stays unset.
    bool textTooLarge = false;

    bool isFiles() const { return !files.empty(); }
    Kind kind() const { return isFiles() ? Kind::files : Kind::text; }

    // Raw bytes read of a plain-text flavour at most: a text of more bytes
    // than the capture's limit cannot fit it.
    static constexpr qsizetype largestTextBytes = VaultTextLimits::encodedStringBytes;
    // Raw bytes read of an address list, an HTML or an RTF flavour at most:
    // markup carries its text in several times its bytes.
    static constexpr qsizetype largestMarkupBytes = 8 * largestTextBytes;

    // What a drag offers, judged by its types alone (nothing is fetched from
    // its source): files when it offers an address list, else text; none for
    // a drag of ours going out or one that offers nothing the panel takes.
    // A drop may still read as nothing (blank text, addresses that are no
    // local files and no text).
    static std::optional<Kind> judge(const QMimeData& data);

    // Local file URLs win over text; text is the plain flavour, else the
    // plain text of the HTML, else of the RTF, as carried (untrimmed), and
    // none when it is blank. Each flavour used is fetched once; text over
    // the limits above is refused unread (`textTooLarge`). None as well for a drag of ours going out (an
    // attachment dragged out of the panel is never taken in again) and for
    // anything else, images without an address included.
    static std::optional<DroppedItems> read(const QMimeData& data);
    // The MIME types a drag must offer to be read at all.
    static const QStringList& mimeTypes();
    // Whether a drag offering `types` may be read: one of `mimeTypes`, and
    // not a drag of ours going out.
    static bool offersDroppable(const QStringList& types);
    // The plain text of an RTF document: text runs, paragraph and line
    // breaks, tabs, \'hh bytes (Windows-1252) and \uN characters; groups of
    // fonts, colours, styles, pictures and other destinations skipped.
    // Groups nested deeper than `largestRtfDepth` are read as text of the
    // group that holds them, so the reader's memory stays within the text's.
    static QString plainTextOfRtf(std::string_view rtf);
    static constexpr std::size_t largestRtfDepth = 256;
};

} // namespace pelk
