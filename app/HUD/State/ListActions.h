#pragma once

#include "app/Model/HUDRow.h"
#include "app/Model/RecentFile.h"
#include "app/Model/Store.h"

#include "core/Model/StashAttachment.h"
#include "core/Model/StashField.h"

#include <QString>

#include <cstddef>
#include <optional>

// Declared only: the interface stays QtCore, and the views and the role that
// hand icons over include QtGui themselves.
class QImage;

namespace pelk {

class Strings;

class HUDOnboarding;
class PanelActions;

// What the list screens (search, all cards, a card, the trash) do with their
// rows: the selection and its moves, copying, ordering, favourites, the
// scratch section, the two-press deletions and the trash. Main thread only.
class ListActions {
public:
    virtual ~ListActions() = default;

    // A range of rows, from `lower` up to but not including `upper`.
    struct RowRange {
        std::size_t lower = 0;
        std::size_t upper = 0;
        friend bool operator==(const RowRange&, const RowRange&) = default;
    };
    // The clipboard's clearing of copied text, as the settings hold it.
    struct ClipboardClearing {
        bool enabled = false;
        double seconds = 0;
    };

    virtual int selectedIndex() const = 0;
    // The row at the selected index; none when the index stands outside
    // the rows.
    virtual std::optional<HUDRow> selectedRow() const = 0;
    // The footer text of the armed two-press confirmation; none when none
    // is armed.
    virtual std::optional<QString> armedFooter() const = 0;
    // The attachment the selection or the editor's focus stands for.
    virtual std::optional<StashAttachment> selectedAttachment() const = 0;
    // The favourites section of the default list (blank query on the search
    // screen only).
    virtual std::optional<RowRange> favoriteRows() const = 0;
    // The selected row is a scratch item that may move: the list is the
    // blank-query default list, or the open card is the scratch card.
    virtual bool canMoveSelectedScratchItem() const = 0;
    // The run of rows holding the scratch card's items: in the blank-query
    // default list, or on the card screen of the scratch card.
    virtual std::optional<RowRange> scratchSectionRows() const = 0;
    virtual ClipboardClearing clipboardClearing() const = 0;
    // The cached icon of a recently touched file; a null image when none is.
    virtual QImage externalFileIcon(const RecentFile& file) const = 0;

    // Puts the selection on `index`: notes activity, ends the hover watch;
    // ignores an index outside the rows or on a section header; a new index
    // disarms first.
    virtual void select(int index) = 0;
    virtual void moveSelection(int step) = 0;
    virtual void moveSection(int step) = 0;
    // Return: the current screen's main action for its selection.
    virtual void activateSelection() = 0;
    // Alt+Return: drags the selected attachment out.
    virtual void dragOutSelection() = 0;
    // An attachment is being dragged out of the panel: losing the focus
    // meanwhile does not close it.
    virtual void setDraggingOut(bool dragging) = 0;
    virtual void openSelectedCard() = 0;
    // A double click on an attachment: opens it in its default application.
    virtual void openSelectedAttachment() = 0;
    virtual void moveSelectedCard(int step) = 0;
    // Offsets within the favourites section.
    virtual void moveFavorite(std::size_t from, std::size_t to) = 0;
    virtual void moveSelectedScratchItem(int step) = 0;
    virtual void toggleFavoriteSelection(bool wholeCard) = 0;
    virtual void revealSelectedField() = 0;
    virtual void popOutSelection() = 0;
    virtual void putSelectionInScratch() = 0;
    virtual void keepScratchItemInCard() = 0;
    virtual void copyAllFields() = 0;
    // Moves the card at row `from` of the all-cards list to row `to`.
    virtual void moveCard(std::size_t from, std::size_t to) = 0;
    // A value a sync replaced, as the card screen notes it under its field:
    // put back (the note goes once the write succeeded), or forgotten.
    virtual void restoreOverwritten(const Store::Overwritten& entry) = 0;
    virtual void dismissOverwritten(const Store::Overwritten& entry) = 0;

    // Puts text on the clipboard, marked for password managers when
    // sensitive.
    virtual void copyText(const QString& text, bool sensitive) = 0;
    // Counts a use of the field for the default list's recent cards.
    virtual void recordUse(const Uuid& fieldID) = 0;

    // Two-press deletions: the first press arms, the second performs.
    virtual void deleteSelectedCard() = 0;
    virtual void deleteSelectedField() = 0;
    virtual void deleteSelectedAttachment() = 0;
    virtual void purgeSelection() = 0;
    virtual void emptyTrash() = 0;
    virtual void restoreSelection() = 0;

    // The selected row is a recently touched file, or the selection stands
    // for an attachment.
    bool selectionCanPreview() const;
};

// Text selected in a row was copied. Taken from a field's value
// (`valueOf`), it counts as a copy of the field: marked sensitive when the
// field is, a recorded use, the lessons told; from a name or title it is
// plain text. Either way "copied" shows in the panel's footer and the panel
// stays.
void copySelectedText(const Strings& strings, ListActions& list, PanelActions& panel, const QString& text,
                      const StashField* valueOf, HUDOnboarding& onboarding);

} // namespace pelk
