#pragma once

#include <QWidget>

#include <optional>
#include <unordered_map>
#include <vector>

#ifndef Q_MOC_RUN
#include "app/HUD/State/EditorScreenLogic.h"
#include "app/HUD/State/PanelBodyLogic.h"
#endif

namespace pelk {

class AddFieldRow;
class AttachmentRowView;
class DraftDropOverlay;
class EditActions;
class EditFields;
class EditorFieldRow;
class EditorTextRow;
class FooterView;
class HUDScreenFactory;
class HUDState;
class ListActions;
class PanelBody;
class WaitingFileRow;
class WatchActions;
struct HUDContext;

// The card editor: title and keywords, one row per field (dragged by its
// grip to reorder), the row that adds a field and, when there are any, the
// stored and waiting attachments, over the footer with the save button.
// It writes the draft's title, keywords, names and values; every other
// change goes through the actions. Field rows are kept by field id, so a
// keystroke refreshes the rows without making them again.
class EditScreenView : public QWidget {
    Q_OBJECT
public:
    EditScreenView(HUDState& state, EditActions& edit, ListActions& list, WatchActions& watch,
                   const HUDContext& context, QWidget* parent = nullptr);
    ~EditScreenView() override;

    static void registerScreen(HUDScreenFactory& factory);

    // None while there is no draft.
    PanelBody* body() const { return m_body; }
    FooterView* footer() const { return m_footer; }
    DraftDropOverlay* dropOverlay() const { return m_overlay; }
    EditorTextRow* titleRow() const { return m_title; }
    EditorTextRow* keywordsRow() const { return m_keywords; }
    AddFieldRow* addFieldRow() const { return m_addField; }
    EditorFieldRow* fieldRow(const Uuid& fieldID) const;
    const std::vector<AttachmentRowView*>& attachmentRows() const { return m_attachmentRows; }
    const std::vector<WaitingFileRow*>& waitingRows() const { return m_waitingRows; }
    // The second divider shows: the draft has attachments of either kind.
    bool showsAttachments() const;
    const std::optional<Uuid>& hoveredField() const { return m_hoveredField; }
    const std::optional<EditorScreenLogic::FieldDrag>& drag() const { return m_drag; }
    const EditorScreenLogic::FieldHeights& fieldHeights() const { return m_fieldHeights; }
    PanelBodyLogic::Request scrollRequest() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void draftChanged();
    void ensureBody();
    void syncRows();
    void syncAttachments();
    void refreshFooter();
    void relayout();
    // Lays the fields stack out and measures the field rows.
    void placeRows();
    void setHovered(const Uuid& fieldID, bool inside);
    void dragChanged(const Uuid& fieldID, double distance);
    void dragEnded(const Uuid& fieldID, double distance);
    void fillFieldRow(EditorFieldRow& row, const DraftField& field);
    void writeField(const Uuid& fieldID, bool value, const QString& text);
    void writeText(bool keywords, const QString& text);
    std::optional<QRectF> locate(PanelBodyLogic::Target target) const;

    HUDState& m_state;
    EditActions& m_edit;
    ListActions& m_list;
    WatchActions& m_watch;
    const HUDContext& m_context;

    std::optional<EditorScreenLogic::FieldDrag> m_drag;
    EditorScreenLogic::FieldHeights m_fieldHeights;
    std::optional<Uuid> m_hoveredField;

    PanelBody* m_body = nullptr;
    EditFields* m_stack = nullptr;
    EditorTextRow* m_title = nullptr;
    EditorTextRow* m_keywords = nullptr;
    QWidget* m_divider = nullptr;
    std::vector<Uuid> m_order;
    std::unordered_map<Uuid, EditorFieldRow*> m_rows;
    AddFieldRow* m_addField = nullptr;
    QWidget* m_attachmentsDivider = nullptr;
    std::vector<AttachmentRowView*> m_attachmentRows;
    std::vector<Uuid> m_attachmentIDs;
    std::vector<WaitingFileRow*> m_waitingRows;
    std::vector<std::string> m_waitingKeys;
    DraftDropOverlay* m_overlay = nullptr;
    FooterView* m_footer = nullptr;
};

} // namespace pelk
