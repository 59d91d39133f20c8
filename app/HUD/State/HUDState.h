#pragma once

#include "app/Design/AppLanguage.h"
#include "app/HUD/State/DrawerWait.h"
#include "app/HUD/State/HUDScreen.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches; it reads only the class
// below, and the code it generates includes this header whole.
#ifndef Q_MOC_RUN
#include "app/HUD/State/EditDraft.h"
#include "app/HUD/State/ListOrigin.h"
#include "app/HUD/State/PendingDrop.h"
#include "app/HUD/State/ScratchEdit.h"
#include "app/Model/HUDRow.h"
#include "app/Model/HUDRowList.h"

#include "core/Model/PendingAttachment.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Uuid.h"
#endif

namespace pelk {

class Strings;

class Preferences;

// A row list as the panel holds it: shared, never copied when it is handed
// from the store to the state and on to the views.
using SharedRowList = std::shared_ptr<const HUDRowList>;

// The panel's one observable model: the screen, the query, the rows and the
// selection in them, the open card, the fields shown in clear, the working
// copies of the edit, capture and drop screens, the armed two-press
// confirmations, the footer message and the presentation values the views
// are built for. The controller owns it and writes it; the views read it
// and follow its signals.
//
// Every published property has a signal, emitted after a write that changed
// it, once the value is stored: a write of the value it holds announces
// nothing, since each listener (a list filling its rows, the footer laying
// itself out) would redo its work for no change. The draft, which is changed
// in place, and a pending drop are announced after every write; a row list is a change when it is
// another list. The two hooks are plain callbacks for the controller, called
// after a write that changed the value.
//
// Beside storage it keeps the rules every screen shares: the selection
// (clamping, skipping section headers, wrapping, jumping between sections),
// the timed reveal of sensitive fields, and the clearing of armed
// confirmations: any edit of the draft or the capture text away from its
// armed snapshot, or a file added to the capture, takes an armed discard
// back. Main thread only; reveal timers run on the main queue.
class HUDState final : public QObject {
    Q_OBJECT

public:
    // The presentation values a new state starts from.
    struct Presentation {
        QString shortcutHint; // the panel's hot key as the band shows it
        double uiScale = 1.0; // the settings' interface scale
        AppLanguage language = AppLanguage::english;

        // Read once from the settings' hot-key glyphs, the scale factor and
        // the language `strings` speaks.
        static Presentation current(const Preferences& preferences, const Strings& strings);
    };

    // The tallest the panel body may grow, before the scale.
    static constexpr double baseMaxBodyHeight = 620;
    // How long the reveal key shows a sensitive field in clear, in seconds.
    static constexpr double revealSeconds = 10;

    // `queue` runs the reveal timers and outlives the state. The body height
    // limit starts at baseMaxBodyHeight times the scale.
    HUDState(MainQueue& queue, Presentation initial, QObject* parent = nullptr);
    ~HUDState() override;
    HUDState(const HUDState&) = delete;
    HUDState& operator=(const HUDState&) = delete;

    // --- Change hooks (set once by the controller)

    // After `screen`, `query` or `openCardID` changed value.
    void setOnCardContextChange(std::function<void()> hook) { m_onCardContextChange = std::move(hook); }
    // After `selectedIndex` changed value.
    void setOnSelectionChange(std::function<void()> hook) { m_onSelectionChange = std::move(hook); }

    // --- Screen, query, rows and selection

    HUDScreen screen() const { return m_screen; }
    void setScreen(HUDScreen screen);
    // As typed; a change is a change of text, compared as text.
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // The rows of the current list screen; never null (an empty list).
    const HUDRowList& rows() const { return *m_rows; }
    const SharedRowList& sharedRows() const { return m_rows; }
    // Shares the list; null stands for an empty one.
    void setRows(SharedRowList rows);
    void setRows(HUDRowList rows);
    // May stand outside the list: then nothing is selected.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // The card of the card screen.
    const std::optional<Uuid>& openCardID() const { return m_openCardID; }
    void setOpenCardID(const std::optional<Uuid>& cardID);

    // The row at `selectedIndex`, none when the index is outside the list.
    std::optional<HUDRow> selectedRow() const;
    // Puts the selection on a row that is not a section header after `rows`
    // were replaced: clamps the index into the list, then walks in the
    // direction `preferring` (+1 after building a list, −1 after removing
    // the selected row so that the one above is taken), then the other way;
    // 0 when the list is empty or holds only headers.
    void normalizeSelection(int preferring);
    // Disarms, then moves by `step` rows, wrapping at both ends and skipping
    // headers; stays when every other row is a header.
    void moveSelection(int step);
    // Disarms, then jumps to the first row of the next section (`step` > 0)
    // or back (otherwise: to the top of the current section, or from its
    // top to the previous one), wrapping. A section starts at the first row
    // after a header, and a run of trash and all-cards links forms one of
    // its own. Nothing moves with fewer than two sections.
    void moveSection(int step);

    // What the lock screen waits for before the drawer opens; none once the
    // launch's opening has landed.
    DrawerWait drawerWait() const { return m_drawerWait; }
    void setDrawerWait(DrawerWait wait);

    // --- Sensitive fields shown in clear

    const std::unordered_set<Uuid>& revealedFieldIDs() const { return m_revealedFieldIDs; }
    bool isRevealed(const Uuid& fieldID) const { return m_revealedFieldIDs.contains(fieldID); }
    // Shows the field in clear for `seconds` from now; revealing it again
    // restarts its one timer.
    void reveal(const Uuid& fieldID, double seconds);
    // Hides every revealed field at once and stops their timers.
    void concealAll();

    // --- The input screens

    const std::optional<PendingDrop>& pendingDrop() const { return m_pendingDrop; }
    void setPendingDrop(std::optional<PendingDrop> drop);
    // A file drag hovers over the open draft or capture.
    bool fileDragOverDraft() const { return m_fileDragOverDraft; }
    void setFileDragOverDraft(bool over);
    // After every write, an armed discard whose snapshot differs from the
    // draft's content is taken back, with its footer.
    const std::optional<EditDraft>& draft() const { return m_draft; }
    void setDraft(std::optional<EditDraft> draft);
    // Changes the draft in place, as a write of it; nothing without a draft.
    void updateDraft(const std::function<void(EditDraft&)>& change);
    // After every write, an armed capture discard whose text differs from
    // the new text is taken back, with its footer.
    const QString& capture() const { return m_capture; }
    void setCapture(const QString& text);
    // Files waiting on the capture screen. A write that adds one takes an
    // armed capture discard back; removing one keeps it.
    const std::vector<PendingAttachment>& capturePending() const { return m_capturePending; }
    void setCapturePending(std::vector<PendingAttachment> files);
    // The on-device model is structuring the capture text.
    bool isModelReading() const { return m_isModelReading; }
    void setModelReading(bool reading);
    const std::optional<ScratchEdit>& scratchEdit() const { return m_scratchEdit; }
    void setScratchEdit(std::optional<ScratchEdit> edit);

    // --- Where leaving a screen returns to (no signals)

    HUDScreen templatesCameFrom() const { return m_templatesCameFrom; }
    void setTemplatesCameFrom(HUDScreen screen) { m_templatesCameFrom = screen; }
    const std::optional<ListOrigin>& cardCameFrom() const { return m_cardCameFrom; }
    void setCardCameFrom(std::optional<ListOrigin> origin) { m_cardCameFrom = std::move(origin); }

    // --- Footer and two-press confirmations

    // Shown by the footer in place of its key hints.
    const std::optional<QString>& footerMessage() const { return m_footerMessage; }
    void setFooterMessage(const std::optional<QString>& message);
    // The text of the confirmation armed now, so that it can be taken back.
    const std::optional<QString>& armedFooter() const { return m_armedFooter; }
    void setArmedFooter(const std::optional<QString>& text);
    // The trashed card whose permanent deletion is armed.
    const std::optional<Uuid>& purgeArmed() const { return m_purgeArmed; }
    void setPurgeArmed(const std::optional<Uuid>& cardID);
    bool emptyTrashArmed() const { return m_emptyTrashArmed; }
    void setEmptyTrashArmed(bool armed);
    const std::optional<Uuid>& attachmentDeleteArmed() const { return m_attachmentDeleteArmed; }
    void setAttachmentDeleteArmed(const std::optional<Uuid>& attachmentID);
    const std::optional<Uuid>& fieldDeleteArmed() const { return m_fieldDeleteArmed; }
    void setFieldDeleteArmed(const std::optional<Uuid>& fieldID);
    // The capture text when its discard was armed.
    const std::optional<QString>& captureDiscardArmed() const { return m_captureDiscardArmed; }
    void setCaptureDiscardArmed(const std::optional<QString>& text);
    // Clears every armed confirmation (the draft's two included) and takes
    // the armed footer back: the footer message goes only while it is the
    // armed text, so an unrelated message stays.
    void disarm();

    // --- Presentation

    // The notch's width on the panel's screen; 0 without one.
    double notchWidth() const { return m_notchWidth; }
    void setNotchWidth(double width);
    const QString& shortcutHint() const { return m_shortcutHint; }
    void setShortcutHint(const QString& glyphs);
    // The panel has slid in; the views take the pointer only while it has.
    bool isPanelRevealed() const { return m_isPanelRevealed; }
    void setPanelRevealed(bool revealed);
    double maxBodyHeight() const { return m_maxBodyHeight; }
    void setMaxBodyHeight(double height);
    // The scale and the language the views are built for; the root view
    // rebuilds its tree when either changes.
    double uiScale() const { return m_uiScale; }
    void setUiScale(double scale);
    AppLanguage language() const { return m_language; }
    void setLanguage(AppLanguage language);

Q_SIGNALS:
    void screenChanged();
    void queryChanged();
    void rowsChanged();
    void selectedIndexChanged();
    void openCardIDChanged();
    void drawerWaitChanged();
    void revealedFieldIDsChanged();
    void pendingDropChanged();
    void fileDragOverDraftChanged();
    void draftChanged();
    void captureChanged();
    void capturePendingChanged();
    void isModelReadingChanged();
    void scratchEditChanged();
    void footerMessageChanged();
    void armedFooterChanged();
    void purgeArmedChanged();
    void emptyTrashArmedChanged();
    void attachmentDeleteArmedChanged();
    void fieldDeleteArmedChanged();
    void captureDiscardArmedChanged();
    void notchWidthChanged();
    void shortcutHintChanged();
    void isPanelRevealedChanged();
    void maxBodyHeightChanged();
    void uiScaleChanged();
    void languageChanged();

private:
    // Stores and signals when the value differs; answers whether it did.
    template <class T, class V> bool publish(T& member, V&& value, void (HUDState::*changed)());
    // Publishes, then calls `hook` when the value changed.
    template <class T, class V>
    void publishWithHook(T& member, V&& value, void (HUDState::*changed)(), const std::function<void()>& hook);
    // The draft was written: signal, then take back an armed discard that
    // no longer matches.
    void draftWritten();
    // Clears `armedFooter`, and the footer message while it shows that text.
    void withdrawArmedFooter();
    void conceal(const Uuid& fieldID);
    int rowCount() const;
    bool isHeaderAt(int index) const;
    // The first row of each section, in list order.
    std::vector<int> sectionStarts() const;

    MainQueue& m_queue;
    std::function<void()> m_onCardContextChange;
    std::function<void()> m_onSelectionChange;

    HUDScreen m_screen = HUDScreen::idle;
    QString m_query;
    SharedRowList m_rows;
    int m_selectedIndex = 0;
    std::optional<Uuid> m_openCardID;
    DrawerWait m_drawerWait = DrawerWait::none;
    std::unordered_set<Uuid> m_revealedFieldIDs;
    std::unordered_map<Uuid, MainQueue::Pending> m_revealTimers;
    std::optional<PendingDrop> m_pendingDrop;
    bool m_fileDragOverDraft = false;
    std::optional<EditDraft> m_draft;
    QString m_capture;
    std::vector<PendingAttachment> m_capturePending;
    bool m_isModelReading = false;
    HUDScreen m_templatesCameFrom = HUDScreen::search;
    std::optional<ListOrigin> m_cardCameFrom;
    std::optional<QString> m_footerMessage;
    std::optional<Uuid> m_purgeArmed;
    bool m_emptyTrashArmed = false;
    std::optional<Uuid> m_attachmentDeleteArmed;
    std::optional<Uuid> m_fieldDeleteArmed;
    std::optional<QString> m_captureDiscardArmed;
    std::optional<ScratchEdit> m_scratchEdit;
    std::optional<QString> m_armedFooter;
    double m_notchWidth = 0;
    QString m_shortcutHint;
    bool m_isPanelRevealed = false;
    double m_maxBodyHeight;
    double m_uiScale;
    AppLanguage m_language;
};

} // namespace pelk
