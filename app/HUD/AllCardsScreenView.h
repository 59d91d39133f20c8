#pragma once

#include "app/HUD/ListScreen.h"
#include "app/HUD/State/ReorderWalk.h"

#include <optional>

namespace pelk {

class HUDScreenFactory;

// Every card, one card row each in the store's order. A click opens the
// card; dragging a row up or down (past 4 points) lifts it over its
// neighbours, which step aside by one row, and the release asks the
// controller to move the card. Every row counts as tall as the first.
class AllCardsScreenView : public ListScreen {
    Q_OBJECT

public:
    AllCardsScreenView(HUDState& state, ListActions& actions, const HUDContext& context, QWidget* parent = nullptr);

    static void registerScreen(HUDScreenFactory& factory);

    const std::optional<ReorderWalk::Drag>& drag() const { return m_drag; }
    double measuredRowHeight() const { return m_rowHeight; }

protected:
    QWidget* makeRow(std::size_t index, QWidget* parent) override;
    void fillRow(QWidget& view, std::size_t index) override;
    QString footerLeading() const override;
    double rowOffset(std::size_t index) const override;
    std::optional<std::size_t> liftedRow() const override;
    void beforeBuild() override { m_drag.reset(); }
    void rowsBuilt() override;

private:
    void dragChanged(int index, double distance);
    void dragEnded(int index, double distance);
    void setDrag(std::optional<ReorderWalk::Drag> drag);

    std::optional<ReorderWalk::Drag> m_drag;
    double m_rowHeight = 0;
};

} // namespace pelk
