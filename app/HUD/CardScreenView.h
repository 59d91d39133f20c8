#pragma once

#include "app/HUD/ListScreen.h"
#include "app/HUD/State/ReorderWalk.h"

#ifndef Q_MOC_RUN
#include "app/Model/CardList.h"
#endif

#include <optional>

namespace pelk {

class HUDScreenFactory;
class IntakeProgressLine;
class PanelActions;

// One open card: its fields (each with the notes of values a sync replaced
// in the last 30 days, to restore or dismiss) and its attachments stacked,
// or, for a card that is one image and nothing else, that image large. On
// the scratch card the items can be dragged into a new order. While files
// are taken in, a progress line sits over the footer and the body is
// shorter by its height. Every row action selects its row first.
class CardScreenView : public ListScreen {
    Q_OBJECT

public:
    CardScreenView(HUDState& state, ListActions& actions, PanelActions& panel, const HUDContext& context,
                   QWidget* parent = nullptr);

    static void registerScreen(HUDScreenFactory& factory);

    bool hasIntake() const { return m_hasIntake; }
    // How often the intake flag changed value.
    int intakeChanges() const { return m_intakeChanges; }
    IntakeProgressLine* intakeLine() const { return m_intakeLine; }
    // The large image, when the card shows one.
    QWidget* soleImage() const;
    const std::optional<ReorderWalk::Drag>& drag() const { return m_drag; }
    // The row inside the entry at `index` (a field or an attachment row).
    QWidget* row(std::size_t index) const;
    QString leadingHint() const { return footerLeading(); }
    QString trailingHint() const { return footerTrailing(); }

protected:
    QWidget* makeRow(std::size_t index, QWidget* parent) override;
    bool reusesRow(QWidget& view, std::size_t index) const override;
    void fillRow(QWidget& view, std::size_t index) override;
    QString footerLeading() const override;
    QString footerTrailing() const override;
    double rowOffset(std::size_t index) const override;
    std::optional<std::size_t> liftedRow() const override;
    void beforeBuild() override;
    std::size_t entryCount() const override;
    double bodyMaxHeight() const override;

private:
    struct Shown {
        SharedCard card;
        bool isScratch = false;
        bool soleImage = false;
        int soleRow = -1;
    };
    Shown shown() const;
    void updateIntake();
    void lift(int index, double distance);
    void drop(int index, double distance);
    void setDrag(std::optional<ReorderWalk::Drag> drag);
    ReorderWalk::Heights spans() const;
    void fillSoleImage(QWidget& view);

    PanelActions& m_panel;
    Shown m_shown;
    std::optional<ReorderWalk::Drag> m_drag;
    bool m_hasIntake = false;
    int m_intakeChanges = 0;
    IntakeProgressLine* m_intakeLine = nullptr;
};

} // namespace pelk
