#pragma once

#include "app/HUD/State/DrawerWait.h"
#include "app/HUD/State/HUDScreen.h"
#include "app/Model/CardList.h"

#include "core/Model/StashCard.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace pelk {

class Strings;

struct EditDraft;
class HUDRowList;

// What the band is drawn from, gathered from the panel's state, the store
// and the controller at each render.
struct BandInputs {
    HUDScreen screen = HUDScreen::search;
    // Names the lock screen while the launch's opening has not landed.
    DrawerWait drawerWait = DrawerWait::none;
    QString query;
    const HUDRowList* rows = nullptr;
    // The pending drop's card query; none without a pending drop.
    std::optional<QString> dropCardQuery;
    const EditDraft* draft = nullptr;
    QString capture;
    bool scratchEdit = false;
    double notchWidth = 0;
    QString shortcutHint;
    // The cards apart from the scratch card, and those marked favourite
    // (counted for the list of every card only).
    std::size_t cardCount = 0;
    std::size_t favoriteCardCount = 0;
    SharedCard scratch;
    std::size_t trashedCount = 0;
    SharedCard openCard;
    std::function<StashCard(const QString&)> captureParser;
};

// The band of one render: what its left part, centre and right part show.
struct BandModel {
    enum class Leading { searchField, dropField, title, backAndTitle };
    enum class Back { none, toSearch, leaveCard, leaveTemplates };
    enum class Action { newCard, scratchpad, settings, editCard };

    struct Button {
        QString symbol;
        Action action;
        friend bool operator==(const Button&, const Button&) = default;
    };
    // The right part's text, star and text.
    struct Meta {
        QString before;
        bool pinned = false;
        QString after;
        friend bool operator==(const Meta&, const Meta&) = default;
    };

    HUDScreen screen = HUDScreen::search; // idle drawn as search
    Leading leading = Leading::title;
    Back back = Back::none;
    QString title;
    std::optional<QString> subtitle;
    Meta meta;
    std::vector<Button> buttons;
    // The notch's gap (notch width + 20) in place of the mark and hint.
    std::optional<double> notchGap;
    bool showsHint = false;
    friend bool operator==(const BandModel&, const BandModel&) = default;
};

BandModel bandModel(const Strings& strings, const BandInputs& inputs);

namespace Band {
// The right text of the search screens, the capture screen and the rest.
QString trailingText(const Strings& strings, const BandInputs& inputs, HUDScreen rendered);
BandModel::Meta trailingMeta(const Strings& strings, const BandInputs& inputs, HUDScreen rendered);
QString editTitle(const Strings& strings, const EditDraft* draft);
// The first `count` characters of `text`, with "…" after them when it
// holds more than `count`.
QString prefixWithEllipsis(const QString& text, int count);
} // namespace Band

} // namespace pelk
