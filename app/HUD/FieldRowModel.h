#pragma once

#include "app/HUD/RowLook.h"

#include "core/Model/StashField.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace pelk {

class Strings;

// What a field row is given: the field, the flags of its list and which of
// its callbacks exist (an absent callback removes its control).
struct FieldRowInputs {
    StashField field;
    double labelWidth = 0; // scaled
    bool isSelected = false;
    bool isRevealed = false;
    bool singleLine = true;
    std::optional<QString> cardTitle;
    bool hasReveal = false;
    bool hasDiscard = false;
    bool isDiscardArmed = false;
    bool hasToggleFavorite = false;
    bool hasPopOut = false;
    bool hasCopySelection = false;
    bool hasReorder = false;
    bool canPerformShortcut = false;
    bool voiceOver = false;
    bool isHovering = false;
};

// The sizes a drawing toolkit measures, for the layout.
struct FieldRowMetrics {
    double nameHeight = 0;
    double valueHeight = 0;
    double cardLineHeight = 0;
    QSizeF pill;          // the hidden pill with its padding
    double copyWidth = 0; // the copy glyph or hint, at least the slot width
};

// One field of a card as a list row, as plain data: texts, colours, which
// controls exist, and (from `layout`) where they are.
struct FieldRowModel {
    enum class Action { popOut, edit, trash, favorite };
    struct ActionModel : RowActionModel {
        Action kind = Action::edit;
    };
    // The value as drawn, the value it was made from, and for each UTF-16
    // unit of `text` the unit of `raw` it came from (empty when equal).
    struct DrawnValue {
        QString text;
        QString raw;
        std::vector<qsizetype> origin;
    };
    struct OneLine {
        QString text;
        std::vector<qsizetype> origin;
    };
    struct Geometry {
        QRectF name;
        QRectF cardLine;
        QRectF pill;
        QRectF value;         // the value's frame, all the width it may take
        double fadeStart = 0; // the value fades from here...
        double fadeEnd = 0;   // ...to clear here; equal to value.right() when nothing fades
        QRectF star;
        QRectF copy;
        QRectF handle;
        std::vector<QRectF> actions;
    };

    bool alignTop = false;
    double labelWidth = 0; // scaled
    std::optional<PaletteRole> plate;
    RowText name;
    std::optional<RowText> pill;
    QString pillHelp;
    DrawnValue drawn;
    RowText value;
    // Selected: the copy hint; else the copy glyph.
    std::optional<KeyHintModel> copyHint;
    std::optional<RowText> copyGlyph;
    std::optional<RowText> cardLine;
    bool cardLineUnderRow = false;
    bool hasTrailingSlot = false;
    double starOpacity = 0;
    PaletteRole starColor = &Palette::accent;
    std::optional<RowText> handle;
    int actionCount = 0;
    bool actionsShowing = false;
    std::vector<ActionModel> actions; // those that exist, in strip order
    double clearTail = 0;
    bool trashArmed = false;

    // The look it was made with, which also lays it out.
    RowLook look{1};

    static FieldRowModel make(const Strings& strings, RowLook look, const FieldRowInputs& inputs);

    // The height of the row for the measured sizes.
    double height(const FieldRowMetrics& metrics) const;
    Geometry layout(QSizeF size, const FieldRowMetrics& metrics) const;

    // Line breaks turned into ", " (a comma before the break gives one
    // space; CR LF is one break), with each output unit's input unit.
    static OneLine oneLine(const QString& text);
    // The part of `raw` a selection of the one-line text was made from; a
    // selection ending on a CR LF separator takes both units.
    static QString source(qsizetype location, qsizetype length, const QString& raw,
                          const std::vector<qsizetype>& origin);
};

} // namespace pelk
