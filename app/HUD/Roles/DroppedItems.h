#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class QMimeData;

namespace pelk {

// What a drag onto the panel carries: files, or else text. Every drop
// target of the panel reads a drag the same way.
struct DroppedItems {
    std::vector<std::filesystem::path> files{}; // local files, in the drag's order
    std::optional<QString> text{};              // set only when there are no files

    bool isFiles() const { return !files.empty(); }

    // Local file URLs win over text; text is the plain flavour, else the
    // plain text of the HTML, else of the RTF, as carried (untrimmed), and
    // none when it is blank. None as well for a drag of ours going out (an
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
    static QString plainTextOfRtf(std::string_view rtf);
};

} // namespace pelk
