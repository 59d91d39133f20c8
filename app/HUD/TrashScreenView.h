#pragma once

#include "app/HUD/ListScreen.h"
#include "app/HUD/ListTextRow.h"
#include "app/HUD/State/RelativeDate.h"

#include "core/Model/TrashedCard.h"

class QTimer;

namespace pelk {

class Clock;
class HUDScreenFactory;

// A trashed card as a row: its title, what it holds, and when it was
// deleted (or the armed warning). A click selects; a double click restores.
class TrashRowView : public ListTextRow {
    Q_OBJECT
public:
    explicit TrashRowView(const Strings& strings, QWidget* parent = nullptr);

    // "armedToPurge" when armed, else "deletedAgo" with the phrase.
    static QString status(const Strings& strings, bool isArmed, const QString& phrase);

    // `phrase` says when the card was deleted; it is asked each time the
    // row is drawn.
    void setEntry(const TrashedCard& entry, bool isSelected, bool isArmed, std::function<QString()> phrase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setStatus();

    const Strings& m_strings;
    bool m_armed = false;
    std::function<QString()> m_phrase;
};

// The cards in the trash, one row each, over the footer naming the keys.
// The deletion phrases are worked out against `clock` each time the rows
// are drawn again, one formatter per language; while the screen shows, the
// rows in view are drawn again each second, so "14 seconds ago" goes on
// counting.
class TrashScreenView : public ListScreen {
    Q_OBJECT
public:
    TrashScreenView(HUDState& state, ListActions& actions, const HUDContext& context, const Clock& clock,
                    QWidget* parent = nullptr);

    static void registerScreen(HUDScreenFactory& factory);

protected:
    QWidget* makeRow(std::size_t index, QWidget* parent) override;
    void fillRow(QWidget& view, std::size_t index) override;
    QString footerLeading() const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Draws again the rows the user can see; the others catch up when
    // scrolled into view.
    void refreshPhrases();

    const Clock& m_clock;
    RelativeDates m_dates;
    QTimer* m_phraseTimer;
};

} // namespace pelk
