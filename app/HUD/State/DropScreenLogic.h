#pragma once

#include "app/HUD/State/PendingDrop.h"
#include "app/Model/CardList.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pelk {

class Strings;

// What the drop screen shows, worked out without widgets: the drop zone's
// lines, the destinations' header and list height, each row's texts and
// the footer. Lengths are in points before the interface scale.
namespace DropScreenLogic {

inline constexpr double rowHeight = 34;
// The list shows at most this many rows; more scroll.
inline constexpr std::size_t visibleRows = 5;
// The key that removes the last pending item, shown on its remove control:
// Ctrl+Backspace, in the glyphs key hints are written in.
inline const QString removeKeys = QStringLiteral("Ctrl+Backspace");

// Whether the stored bytes reach nine tenths of the limit (rounded toward
// zero in 64-bit integers).
bool showsCapacityWarning(std::int64_t storedBytes, std::int64_t totalBytes);

// The rows the list is high for: all chips offered, unfiltered, at most 5.
std::size_t visibleCount(std::size_t chipCount);
double listHeight(std::size_t chipCount);
// "N cards · type to filter" once the list cannot show every chip.
std::optional<QString> headerTrailing(const Strings& strings, std::size_t chipCount, std::size_t cardCount);
// Hidden as soon as the filter holds anything, a space included.
double headerTrailingOpacity(const std::optional<PendingDrop>& drop);

// Files plus one for a text; a scratch item does not count.
std::size_t itemCount(const PendingDrop& drop);

struct FileLine {
    PendingAttachment file;
    // The drop's only item: a larger thumbnail and the "· dropped" meta.
    bool isOnly = false;
    QString meta;
    // Its remove control names Ctrl+Backspace: the last file of the drop.
    bool namesRemoveKey = false;
    friend bool operator==(const FileLine&, const FileLine&) = default;
};
struct TextLine {
    QString text;
    std::int64_t characters = 0;
    // The drop holds no file, so Ctrl+Backspace removes the text.
    bool namesRemoveKey = false;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};
// The drop zone's lines for a drop, top to bottom.
struct Lines {
    std::optional<StashAttachment> scratchFile;
    std::vector<FileLine> files; // at most three
    std::optional<std::int64_t> moreFiles;
    std::optional<QString> summary;
    std::optional<TextLine> text;
    friend bool operator==(const Lines&, const Lines&) = default;
};
Lines lines(const Strings& strings, const PendingDrop& drop);

// A thumbnail's size for a file line, the scratch file line included.
struct ThumbnailSize {
    double width = 0;
    double height = 0;
};
ThumbnailSize thumbnailSize(bool large);

struct RowTexts {
    QString title;
    QString detail;
};
// The texts of the row of `chip`: the scratch section, a card of `cards`,
// else the new card with the drop's trimmed filter as its detail.
RowTexts rowTexts(const Strings& strings, int chip, const std::vector<SharedCard>& cards,
                  std::optional<int> scratchChip, const std::optional<PendingDrop>& drop);

struct Footer {
    QString leading;
    // The action's title; none when the footer offers none.
    std::optional<QString> actionTitle;
};
// `cardTitle` names a stored card, none once it is gone; `destinationIsGone`
// is the controller's word on the chosen destination.
Footer footer(const Strings& strings, const std::optional<PendingDrop>& drop,
              const std::function<std::optional<QString>(const Uuid&)>& cardTitle, bool destinationIsGone);

// The scroll offset that brings a row into a viewport by the least move:
// unchanged when it is in view already.
double revealOffset(double offset, double viewportHeight, double rowTop, double rowSpan);

} // namespace DropScreenLogic

} // namespace pelk
