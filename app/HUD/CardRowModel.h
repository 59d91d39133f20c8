#pragma once

#include "app/HUD/RowLook.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace pelk {

class Strings;

struct StashCard;

struct CardRowInputs {
    double labelWidth = 0; // scaled
    bool isSelected = false;
    bool isArmed = false;
    // Armed by a click on the row's trash button, not by the keys.
    bool armedByClick = false;
    bool isDraggable = false;
    bool isLifted = false;
    bool hasCopySelection = false;
    bool hasReorder = false;
    bool canPerformShortcut = false;
    bool voiceOver = false;
    bool isHovering = false;
};

// A whole card as a list row, as plain data.
struct CardRowModel {
    enum class Action { edit, trash, favorite };
    struct ActionModel : RowActionModel {
        Action kind = Action::edit;
    };
    struct Geometry {
        QRectF title;
        QRectF detail;
        std::vector<QRectF> actions;
        QRectF star;
        QRectF dragHandle;
        QRectF reorderHandle;
        QRectF chevron;
    };

    double labelWidth = 0;
    std::optional<PaletteRole> plate;
    RowText title;
    RowText detail;
    bool actionsShowing = false;
    std::vector<ActionModel> actions; // empty unless showing
    std::optional<RowText> star;
    std::optional<RowText> dragHandle;
    std::optional<RowText> reorderHandle;
    RowText chevron;
    // The lifted row: a `body` plate behind it and a shadow below it.
    bool isLifted = false;

    // The look it was made with, which also lays it out.
    RowLook look{1};

    static CardRowModel make(const Strings& strings, RowLook look, const StashCard& card, const CardRowInputs& inputs);

    double height(double titleHeight, double detailHeight) const;
    Geometry layout(QSizeF size, double titleHeight, double detailHeight) const;
};

} // namespace pelk
