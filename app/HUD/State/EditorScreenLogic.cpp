/*
 * Answers what the edit and capture screens ask of their state: footer hints, the row to scroll
 * to, a dragged field's landing place, the offset of each row during the drag, the capture box's
 * height and whether saving is offered. Nothing is kept between calls; each answer follows from
 * the arguments. Both drag questions take one path: the dragged id becomes an index, the measured
 * heights become pitches, and ReorderWalk does the walking, so the landing place and the live
 * offsets rest on the same inputs.
 */
#include "app/HUD/State/EditorScreenLogic.h"

#include "app/Design/Strings.h"

#include <algorithm>
#include <cmath>

namespace pelk::EditorScreenLogic {

QString editFooterKey(const Strings& strings, const std::optional<EditFocus>& focus)
{
    if (!focus)
        return strings.say("editFooter");
    switch (focus->kind()) {
    case EditFocus::Kind::fieldName:
        return strings.say("editFooterOnField");
    case EditFocus::Kind::fieldValue:
        return strings.say("editFooterOnValue");
    case EditFocus::Kind::attachment:
        return strings.say("editFooterOnFile");
    // Named rather than left to a default, so that a compiler that checks enum switches can point
    // out a new kind.
    case EditFocus::Kind::title:
    case EditFocus::Kind::keywords:
        break;
    }
    return strings.say("editFooter");
}

PanelBodyLogic::Target scrollTarget(const EditFocus& rowFocus)
{
    // Equal focuses hash alike, so a row and a scroll request meet only if both get their identity
    // from here.
    return PanelBodyLogic::Target(std::hash<EditFocus>{}(rowFocus));
}

namespace {

std::optional<int> indexOf(const std::vector<DraftField>& fields, const Uuid& id)
{
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const DraftField& f) { return f.id == id; });
    if (found == fields.end())
        return std::nullopt;
    return int(found - fields.begin());
}

ReorderWalk::Heights pitches(const std::vector<DraftField>& fields, const FieldHeights& heights, double scale)
{
    // Holds the fields and heights by reference, so the function must be used up before they go;
    // both callers pass it straight into a ReorderWalk call.
    return [&fields, &heights, scale](int index) -> std::optional<double> {
        if (index < 0 || index >= int(fields.size()))
            return std::nullopt;
        const auto found = heights.find(fields[std::size_t(index)].id);
        // Written as a negated comparison so that a NaN height is refused along with zero and
        // negative ones.
        if (found == heights.end() || !(found->second > 0))
            return std::nullopt;
        return found->second + fieldPitchSpacing(scale);
    };
}

} // namespace

PanelBodyLogic::Request editScrollRequest(const EditDraft& draft)
{
    PanelBodyLogic::Request request;
    EditFocus target = draft.focus;
    if (target.kind() == EditFocus::Kind::fieldValue)
        target = EditFocus::fieldName(target.id());
    request.target = scrollTarget(target);
    if (target.isField())
        if (const std::optional<int> index = indexOf(draft.fields, target.id()))
            request.position = *index;
    return request;
}

double fieldPitchSpacing(double scale) { return 2 * scale; }

std::optional<std::pair<int, int>> fieldMove(const std::vector<DraftField>& fields, const FieldDrag& drag,
                                             const FieldHeights& heights, double scale)
{
    const std::optional<int> from = indexOf(fields, drag.id);
    if (!from)
        return std::nullopt;
    const int to = ReorderWalk::target(*from, drag.distance, {0, int(fields.size())}, pitches(fields, heights, scale));
    return std::pair{*from, to};
}

double fieldOffset(int index, const std::vector<DraftField>& fields, const std::optional<FieldDrag>& drag,
                   const FieldHeights& heights, double scale)
{
    if (!drag)
        return 0;
    const std::optional<int> from = indexOf(fields, drag->id);
    // The draft can lose the field while a drag is still recorded; the rows then rest in place.
    if (!from)
        return 0;
    return ReorderWalk::offset(index, ReorderWalk::Drag{*from, drag->distance}, {0, int(fields.size())},
                               pitches(fields, heights, scale));
}

double captureBoxHeight(bool hasWaitingFiles, double textHeight, double maxBodyHeight, double scale)
{
    const double least = 132 * scale;
    if (hasWaitingFiles)
        return least;
    // At scale 1 with a body limit of 500 the cap is 350: a text of 200 gives 200, one of 600
    // gives 350. With a limit of 200 the cap would be 50, so it is raised to 132 and the box stays
    // at its least height.
    return std::min(std::max(least, textHeight), std::max(least, maxBodyHeight - 150 * scale));
}

namespace {

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

QString captureFooter(const Strings& strings, const QString& capture, bool isScratchEdit, bool modelAvailable)
{
    if (isScratchEdit)
        return strings.say("scratchEditFooter");
    // Text of nothing but white space counts as empty, by the same test that captureCanSave uses.
    if (isBlank(capture))
        return strings.say("captureFooterEmpty");
    QString keys = strings.say("captureFooter") + strings.say("captureFooterScratch");
    if (modelAvailable)
        keys += strings.say("captureFooterOnDevice");
    return keys;
}

bool captureCanSave(const QString& capture, bool hasWaitingFiles, bool isModelReading)
{
    // Waiting files are enough to save without text, but a model reading in progress holds back
    // both.
    if (isBlank(capture) && !hasWaitingFiles)
        return false;
    return !isModelReading;
}

} // namespace pelk::EditorScreenLogic
