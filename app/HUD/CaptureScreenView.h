#pragma once

#include <QWidget>

#ifndef Q_MOC_RUN
#include "app/HUD/FooterView.h"
#endif

namespace pelk {

class DraftDropOverlay;
class EditActions;
class FooterView;
class HUDScreenFactory;
class HUDState;
class MultilineTextView;
class PanelBody;
class WatchActions;
struct HUDContext;

// The capture screen: a text box for free text that becomes a card (or the
// text of one scratch item), the files that wait to be saved with it, and
// the footer with its save button. It keeps only the text's measured
// height; everything else comes from the state and goes to the actions.
class CaptureScreenView : public QWidget {
    Q_OBJECT
public:
    CaptureScreenView(HUDState& state, EditActions& edit, WatchActions& watch, const HUDContext& context,
                      QWidget* parent = nullptr);
    ~CaptureScreenView() override;

    static void registerScreen(HUDScreenFactory& factory);

    double boxHeight() const;
    QString keys() const;
    std::optional<FooterAction> saveAction() const;

    MultilineTextView* textView() const { return m_text; }
    FooterView* footer() const { return m_footer; }
    // None while no file waits.
    PanelBody* waitingFiles() const { return m_files; }
    DraftDropOverlay* dropOverlay() const { return m_overlay; }
    double textHeight() const { return m_textHeight; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuildFiles();
    void relayout();
    bool onCommand(int selector);

    HUDState& m_state;
    EditActions& m_edit;
    WatchActions& m_watch;
    const HUDContext& m_context;
    double m_textHeight = 0;
    MultilineTextView* m_text = nullptr;
    DraftDropOverlay* m_overlay = nullptr;
    PanelBody* m_files = nullptr;
    FooterView* m_footer = nullptr;
};

} // namespace pelk
