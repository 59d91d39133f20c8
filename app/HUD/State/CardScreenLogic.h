#pragma once

#include "app/HUD/State/ListActions.h"
#include "app/Model/HUDRow.h"
#include "app/Model/HUDRowList.h"
#include "app/Model/Store.h"

#include <QString>

namespace pelk {

class Strings;

// What the card screen computes, without widgets.
namespace CardScreenLogic {

struct FooterInputs {
    bool hasOpenCard = false;
    bool isScratch = false;
    // The selected row; none without one.
    const HUDRow* selected = nullptr;
    ListActions::ClipboardClearing clearing;
};

// The key hints of the card screen's footer, by the kind of card, the
// selected row and its field's sensitivity before its type.
QString footerLeading(const Strings& strings, const FooterInputs& inputs);
// "revealHint" for a selected sensitive field, else the Escape key cap.
QString footerTrailing(const Strings& strings, const HUDRow* selected);

// The card is shown as its one large image: never the scratch card.
bool showsSoleImage(const StashCard& card);
// The row of the sole image among `rows`; -1 when it has none.
int soleImageRow(const HUDRowList& rows, const Uuid& imageID);

// The note under a field for one replaced text; a sensitive field's old
// value is never shown.
QString noteText(const Strings& strings, bool fieldIsSensitive, const Store::Overwritten& entry);

} // namespace CardScreenLogic

} // namespace pelk
