#pragma once

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDScreen.h"
#include "app/Model/OnboardingStep.h"

#include "core/Platform/Uuid.h"

#include <QString>

#include <optional>
#include <vector>

namespace pelk {

// What the lessons' row is drawn from, read from the lessons, the settings,
// the state, the store and the controller at each render.
struct OnboardingInputs {
    bool isVisible = false;
    bool sensitive = false; // the protection offer shows
    bool justCopied = false;
    std::optional<OnboardingStep> step;
    HUDScreen screen = HUDScreen::search;
    bool isLocked = false;
    // The ids of the sample cards that still give a card, in list order.
    bool anySampleLive = false;
    // The first sample id, when the list has one, and whether it still
    // gives a card.
    std::optional<Uuid> firstSampleID;
    bool firstSampleLive = false;
    // The open card's id when the store still has that card.
    std::optional<Uuid> openCardLiveID;
    bool storeHasCards = false;
    bool appLockEnabled = false;
    bool automaticBackupEnabled = false;
    bool arrowsWork = false;
    bool canEnableLock = false;
    ShortcutText shortcutDisplay;
    bool topEdgeEnabled = false;
    ShortcutText scratchpadShortcutDisplay;
};

// The row of one render.
struct OnboardingRowModel {
    struct Button {
        enum class Action { skipTour, back, forward, backup, enableLock, later, removeSamples, done };
        enum class Style { quiet, plain, prominent };
        Action action;
        QString title;
        QString key; // empty: no chord shown and no tooltip
        Style style = Style::plain;
        bool enabled = true;
        double fontSize = 0; // quiet buttons only; 0: the panel button's own
        friend bool operator==(const Button&, const Button&) = default;
    };
    enum class ActionPart { steps, protection, finish };

    bool shown = false;
    QString label;
    bool showsProgress = false;
    int position = 1; // 1-based
    int lessonCount = 9;
    int currentIndex = 0; // dots up to this index are lit
    std::optional<Button> skip;
    QString symbol;
    QString title;
    std::optional<QString> instruction;
    bool showsCopied = false;
    ActionPart part = ActionPart::steps;
    // The buttons before and after the flexible space.
    std::vector<Button> leading;
    std::vector<Button> trailing;
    // The finish step's note under the remove button.
    bool showsSamplesNote = false;
    friend bool operator==(const OnboardingRowModel&, const OnboardingRowModel&) = default;
};

OnboardingRowModel onboardingRowModel(const Strings& strings, const OnboardingInputs& inputs);

// The measured height is passed on only when it moves by more than half a
// point; none when it stays.
std::optional<double> onboardingHeightToStore(double measured, std::optional<double> stored);

} // namespace pelk
