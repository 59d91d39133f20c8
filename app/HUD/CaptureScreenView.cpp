/*
 * Lays out the capture screen as a column: a text box that grows with its content, the rows of
 * files waiting to be attached, and a footer with key hints and the save action. The text itself
 * lives in HUDState. Typing writes it there, and the state's signals call refresh(), which pushes
 * text, colours and flags back into the child widgets and ends in relayout(). File rows are
 * rebuilt only when the pending list changes, so typing leaves them alone. Saving, cancelling and
 * removing a file go through EditActions.
 */
#include "app/HUD/CaptureScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/IntakeProgress.h"
#include "app/HUD/MultilineTextView.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/RetireWidget.h"
#include "app/HUD/State/EditActions.h"
#include "app/HUD/State/EditorScreenLogic.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/WatchActions.h"
#include "app/HUD/WaitingFileRow.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentThumbnails.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace pelk {

// The three child widgets must exist before the closing rebuildFiles() and refresh(), since
// refresh() uses them without null checks.
CaptureScreenView::CaptureScreenView(HUDState& state, EditActions& edit, WatchActions& watch, const HUDContext& context,
                                     QWidget* parent)
    : QWidget(parent), m_state(state), m_edit(edit), m_watch(watch), m_context(context)
{
    m_text = new MultilineTextView(context.queue, context.strings, this);
    m_text->setOnTextChange([this](const QString& text) {
        // Only a change counts as the user's activity.
        if (text == m_state.capture())
            return;
        m_watch.noteInteraction();
        m_state.setCapture(text);
    });
    m_text->setOnCommand([this](FieldCommand::Selector selector) { return onCommand(int(selector)); });
    // A new height from the text view is stored before refresh() runs, because boxHeight() reads
    // m_textHeight when the column is laid out again.
    m_text->setContentHeight(MultilineTextView::HeightBinding{
        [this] { return m_textHeight; },
        [this](double height) {
            m_textHeight = height;
            refresh();
        },
    });
    m_overlay = new DraftDropOverlay(context.strings, this);
    m_footer = new FooterView(context.strings, context.tooltip, this);
    m_footer->setPerformShortcut(context.performShortcut);

    for (auto signal : {&HUDState::captureChanged, &HUDState::scratchEditChanged, &HUDState::isModelReadingChanged,
                        &HUDState::maxBodyHeightChanged, &HUDState::fileDragOverDraftChanged,
                        &HUDState::footerMessageChanged, &HUDState::screenChanged})
        connect(&state, signal, this, &CaptureScreenView::refresh);
    // Rows first, then refresh(): the layout at its end has to measure the new rows, not the old
    // ones.
    connect(&state, &HUDState::capturePendingChanged, this, [this] {
        rebuildFiles();
        refresh();
    });
    rebuildFiles();
    refresh();
}

CaptureScreenView::~CaptureScreenView() = default;

void CaptureScreenView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::capture, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new CaptureScreenView(request.state, request.actions.edit, request.actions.watch, request.context,
                                     request.parent);
    });
}

// Both heightForWidth() and relayout() take the box height from here, which keeps the size asked
// for and the geometry set in agreement.
double CaptureScreenView::boxHeight() const
{
    return EditorScreenLogic::captureBoxHeight(!m_state.capturePending().empty(), m_textHeight, m_state.maxBodyHeight(),
                                               m_state.uiScale());
}

QString CaptureScreenView::keys() const
{
    return EditorScreenLogic::captureFooter(m_context.strings, m_state.capture(), m_state.scratchEdit().has_value(),
                                            m_edit.languageModelAvailable());
}

// Returns nothing when the capture can't be saved, judged from its text, whether files wait and
// whether the model is reading; the footer then gets no save action.
std::optional<FooterAction> CaptureScreenView::saveAction() const
{
    if (!EditorScreenLogic::captureCanSave(m_state.capture(), !m_state.capturePending().empty(),
                                           m_state.isModelReading()))
        return std::nullopt;
    return FooterAction{m_context.strings.say("saveAction"), QStringLiteral("Ctrl+\u21A9"),
                        [this] { m_edit.commitCapture(); }};
}

// Any command counts as activity, but only escape is consumed. False tells the text view that the
// command was not handled here.
bool CaptureScreenView::onCommand(int selector)
{
    m_watch.noteInteraction();
    if (FieldCommand::Selector(selector) == FieldCommand::Selector::escape) {
        m_edit.cancelCapture();
        return true;
    }
    return false;
}

void CaptureScreenView::refresh()
{
    const Palette& palette = DesignContext::paletteFor(this);
    MultilineTextView::Config config;
    config.text = m_state.capture();
    config.placeholder = m_context.strings.say("capturePlaceholder");
    config.textColour = toQColor(palette.value);
    config.placeholderColour = toQColor(palette.footerHint);
    config.caretColour = toQColor(palette.accent);
    config.isFocused = m_state.screen() == HUDScreen::capture;
    config.isEditable = !m_state.isModelReading();
    // The box stops growing 150 short of the body's limit.
    m_text->setHeightCeiling(std::max(132 * m_state.uiScale(), m_state.maxBodyHeight() - 150 * m_state.uiScale()));
    m_text->update(config);
    m_overlay->setVisible(m_state.fileDragOverDraft());
    m_footer->setContent(keys(), QStringLiteral("esc"), m_state.footerMessage(), saveAction());
    relayout();
}

// Replaces the whole set of rows. An empty list also clears m_files, the pointer that
// heightForWidth() and relayout() test to decide whether the rows take up space.
void CaptureScreenView::rebuildFiles()
{
    const std::vector<PendingAttachment>& files = m_state.capturePending();
    // A row's own remove button brings us here: the old rows go once its
    // click is over.
    if (files.empty()) {
        retireWidget(m_files);
        m_files = nullptr;
        return;
    }
    if (!m_files)
        m_files = new PanelBody(m_context.queue, 0, false, {}, this);
    else
        retireWidget(m_files->takeWidget());
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(0);
    const int side = int(std::round(6 * m_state.uiScale()));
    stack->setContentsMargins(side, 0, side, int(std::round(8 * m_state.uiScale())));
    const auto thumbnails = std::dynamic_pointer_cast<AttachmentThumbnails>(m_context.store.thumbnails());
    // The callback holds its own copy of the file, because removing it changes the list that the
    // loop variable refers to.
    for (const PendingAttachment& file : files)
        stack->addWidget(new WaitingFileRow(
            m_context.strings, RowLook::of(this), file, [this, file] { m_edit.removeWaitingFile(file); },
            WaitingFileRow::Thumbnails{m_context.queue, m_context.thumbnailPool, thumbnails}, content));
    m_files->setContent(content, [](PanelBodyLogic::Target) { return std::optional<QRectF>(); });
    m_files->show();
}

// The 20 is the 12 above the box plus the 8 below it in relayout(); change them together, or the
// height asked for no longer matches the one laid out.
int CaptureScreenView::heightForWidth(int width) const
{
    const int box = int(std::ceil(boxHeight() + 20 * m_state.uiScale()));
    const int files = m_files ? m_files->sizeHint().height() : 0;
    return box + files + m_footer->heightForWidth(width);
}

QSize CaptureScreenView::sizeHint() const
{
    const int w = width() > 0 ? width() : int(std::round(520 * m_state.uiScale()));
    return QSize(w, heightForWidth(w));
}

void CaptureScreenView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Stacks the parts from the top. At scale 1, a box of 132 with no files puts the footer at 12 +
// 132 + 8 = 152. The drop overlay covers the box and its margins, but not the rows or the footer.
void CaptureScreenView::relayout()
{
    const int w = width();
    const double box = boxHeight();
    const double side = 14 * m_state.uiScale();
    const double top = 12 * m_state.uiScale();
    const double padded = top + box + 8 * m_state.uiScale();
    m_text->setGeometry(QRectF(side, top, std::max(0.0, w - 2 * side), box).toAlignedRect());
    m_overlay->setGeometry(QRectF(0, 0, w, padded).toAlignedRect());
    m_overlay->raise();
    int y = int(std::ceil(padded));
    if (m_files) {
        // The limit goes in before sizeHint() is read, so that the height used below already
        // respects it. A short body still leaves the rows 48, scaled.
        m_files->setMaxHeight(std::max(48 * m_state.uiScale(), m_state.maxBodyHeight() - 150 * m_state.uiScale()));
        const int h = m_files->sizeHint().height();
        m_files->setGeometry(0, y, w, h);
        y += h;
    }
    const int footer = m_footer->heightForWidth(w);
    m_footer->setGeometry(0, y, w, footer);
    // Asks the parent layout for a new size only on a mismatch; an unconditional call could set
    // off another layout after each resize.
    if (height() != y + footer)
        updateGeometry();
}

} // namespace pelk
