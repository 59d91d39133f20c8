#pragma once

#include "app/HUD/State/EditDraft.h"
#include "app/HUD/State/EditFocus.h"
#include "app/HUD/State/PanelBodyLogic.h"
#include "app/HUD/State/ReorderWalk.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace pelk {

class Strings;

// The edit and capture screens' rules, as plain functions of what they show.
namespace EditorScreenLogic {

// The edit screen's leading footer hints for the draft's focus; none without
// a draft.
QString editFooterKey(const Strings& strings, const std::optional<EditFocus>& focus);

// The row the edit screen scrolls to: a value's focus stands on its field's
// row, so the target is the field's name. Its position is the field's index,
// none for the title, the keywords, an attachment or a field that went.
PanelBodyLogic::Request editScrollRequest(const EditDraft& draft);
// The scroll identity of a row.
PanelBodyLogic::Target scrollTarget(const EditFocus& rowFocus);

// Field reordering: the measured heights by field id; a row's pitch is its
// height plus the 2-point spacing of the fields stack at interface scale
// `scale`.
using FieldHeights = std::unordered_map<Uuid, double>;
struct FieldDrag {
    Uuid id;
    double distance = 0;
};
double fieldPitchSpacing(double scale);
// Where the dragged field lands; none when it is no longer in `fields`.
std::optional<std::pair<int, int>> fieldMove(const std::vector<DraftField>& fields, const FieldDrag& drag,
                                             const FieldHeights& heights, double scale);
// The live offset of the row at `index`.
double fieldOffset(int index, const std::vector<DraftField>& fields, const std::optional<FieldDrag>& drag,
                   const FieldHeights& heights, double scale);

// The capture text box's height: 132 with waiting files, else grown with the
// text and kept 150 short of the body's limit, never below 132 (lengths
// before the interface scale `scale`).
double captureBoxHeight(bool hasWaitingFiles, double textHeight, double maxBodyHeight, double scale);
// The capture screen's leading footer hints.
QString captureFooter(const Strings& strings, const QString& capture, bool isScratchEdit, bool modelAvailable);
// The capture screen offers its save button.
bool captureCanSave(const QString& capture, bool hasWaitingFiles, bool isModelReading);

} // namespace EditorScreenLogic

} // namespace pelk
