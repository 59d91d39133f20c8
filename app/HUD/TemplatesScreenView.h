#pragma once

#include "app/HUD/ListScreen.h"
#include "app/HUD/ListTextRow.h"
#include "app/Model/CardTemplate.h"

namespace pelk {

class EditActions;
class HUDScreenFactory;

// One built-in template as a row: its title, its fields' names (or the
// blank card's words) and an open mark. One click selects it and starts a
// card from it.
class TemplateRowView : public ListTextRow {
    Q_OBJECT
public:
    explicit TemplateRowView(const Strings& strings, QWidget* parent = nullptr);

    // The field names joined by " · ", or "templateBlankDetail" for a
    // template without fields.
    static QString detail(const Strings& strings, const CardTemplate& cardTemplate);

    void setTemplate(const CardTemplate& cardTemplate, bool isSelected);

private:
    const Strings& m_strings;
};

// The templates to start a new card from, one row each, over the footer
// naming the screen's keys.
class TemplatesScreenView : public ListScreen {
    Q_OBJECT
public:
    TemplatesScreenView(HUDState& state, ListActions& actions, EditActions& edit, const HUDContext& context,
                        QWidget* parent = nullptr);

    static void registerScreen(HUDScreenFactory& factory);

protected:
    QWidget* makeRow(std::size_t index, QWidget* parent) override;
    void fillRow(QWidget& view, std::size_t index) override;
    QString footerLeading() const override;

private:
    EditActions& m_edit;
};

} // namespace pelk
