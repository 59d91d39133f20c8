/*
 * Lists templates as rows, where a click on one starts a card from it. makeRow builds a bare
 * widget for a template's index, and fillRow then writes the title, the field names, the selection
 * colours and the click action into it. The factory entry made in registerScreen builds the screen
 * from the request's state and actions.
 */
#include "app/HUD/TemplatesScreenView.h"

#include "app/Design/Strings.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/State/EditActions.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"

namespace pelk {

TemplateRowView::TemplateRowView(const Strings& strings, QWidget* parent) : ListTextRow(parent), m_strings(strings) { }

QString TemplateRowView::detail(const Strings& strings, const CardTemplate& cardTemplate)
{
    // Without fields the join would leave the detail line empty, so a blank template gets words of
    // its own.
    if (cardTemplate.fields.empty())
        return strings.say("templateBlankDetail");
    QStringList names;
    for (const TemplateField& field : cardTemplate.fields)
        names.push_back(field.name);
    // Fields "User" and "Password" give "User · Password"; a single field stands without a dot.
    return names.join(QStringLiteral(" \u00B7 "));
}

void TemplateRowView::setTemplate(const CardTemplate& cardTemplate, bool isSelected)
{
    const RowLook look = RowLook::of(this);
    const PaletteRole muted = isSelected ? &Palette::onSelectionMuted : &Palette::muted;
    Texts texts;
    texts.title = RowLook::text(cardTemplate.title, look.style(11.5), muted, 0, TextElide::none);
    texts.detail = RowLook::text(detail(m_strings, cardTemplate), look.style(12), muted);
    texts.trailing = RowLook::text(QStringLiteral("\u203A"), look.style(16, TextWeight::regular, true),
                                   isSelected ? &Palette::hintOnSelection : &Palette::copyGlyph);
    setTexts(std::move(texts), isSelected);
}

TemplatesScreenView::TemplatesScreenView(HUDState& state, ListActions& actions, EditActions& edit,
                                         const HUDContext& context, QWidget* parent)
    : ListScreen(state, actions, context, parent), m_edit(edit)
{
    // Called here and not left to the base constructor, where the makeRow and fillRow overrides
    // would not yet be in effect.
    rebuild();
}

void TemplatesScreenView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::templates, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new TemplatesScreenView(request.state, request.actions.list, request.actions.edit, request.context,
                                       request.parent);
    });
}

QWidget* TemplatesScreenView::makeRow(std::size_t index, QWidget* parent)
{
    if (m_state.rows().kindAt(index) != HUDRowList::kindOf<HUDRow::Template>())
        return nullptr;
    return new TemplateRowView(m_context.strings, parent);
}

void TemplatesScreenView::fillRow(QWidget& view, std::size_t index)
{
    // Held in a local because `row` points into it for the rest of the call.
    const HUDRow value = m_state.rows().at(index);
    const auto* row = std::get_if<HUDRow::Template>(&value.value);
    if (!row)
        return;
    const int i = int(index);
    // The cast holds only for a widget that makeRow built for a template row.
    auto& rowView = static_cast<TemplateRowView&>(view);
    rowView.setTemplate(row->cardTemplate, i == m_state.selectedIndex());
    // The click keeps its own copy of the template, as the local row ends with this call.
    rowView.setActions(
        [this, i, cardTemplate = row->cardTemplate] {
            m_actions.select(i);
            m_edit.beginCard(cardTemplate);
        },
        {});
}

QString TemplatesScreenView::footerLeading() const { return m_context.strings.say("templatesFooter"); }

} // namespace pelk
