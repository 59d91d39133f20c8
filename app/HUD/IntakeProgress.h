#pragma once

#include "app/Services/AttachmentActivities.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace pelk {

class QuietButton;
class Strings;

// The file intakes in progress, as the card, edit, capture and drop screens
// show them: activities with a source, by name (Unicode scalars of the NFC
// form, not the locale's order).
namespace IntakeProgress {

using Activity = AttachmentActivityRegistry::Activity;

std::vector<Activity> intakes(const AttachmentActivities::Items& items);
// The first intake's name, with " +N" for the N others (a count, grouped as
// `strings` writes numbers).
QString lineLabel(const Strings& strings, const std::vector<Activity>& intakes);
// The bytes of all intakes done and to do.
std::pair<std::int64_t, std::int64_t> sums(const std::vector<Activity>& intakes);
// Cancels each of `ids` in turn; an id already gone changes nothing.
void cancelAll(AttachmentActivities& activities, const std::vector<Uuid>& ids);

} // namespace IntakeProgress

// All intakes summed up on one line 26 tall, with one cancel for them all.
// It expects an intake; its screen shows it while `hasIntake` holds.
class IntakeProgressLine : public QWidget {
    Q_OBJECT
public:
    IntakeProgressLine(AttachmentActivities& activities, const Strings& strings, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString progress() const { return m_progress; }
    QuietButton* cancelButton() const { return m_cancel; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AttachmentActivities& m_activities;
    const Strings& m_strings;
    QuietButton* m_cancel;
    QString m_label;
    QString m_progress;
    // The intakes as the line last showed them: what its cancel stops.
    std::vector<Uuid> m_ids;
};

// One line per intake with its percentage and its own cancel.
class IntakeProgressList : public QWidget {
    Q_OBJECT
public:
    IntakeProgressList(AttachmentActivities& activities, const Strings& strings, QWidget* parent = nullptr);

    std::size_t rowCount() const { return m_rows.size(); }
    QString rowName(std::size_t row) const;
    QString rowProgress(std::size_t row) const;
    QuietButton* rowCancel(std::size_t row) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        Uuid id;
        QString name;
        QString progress;
        QuietButton* cancel = nullptr;
    };
    void refresh();
    void place();
    double rowHeight() const;

    AttachmentActivities& m_activities;
    const Strings& m_strings;
    std::vector<Row> m_rows;
};

// Laid over a draft's text while files are dragged over it: a drop adds
// them to the draft. It takes no pointer events: clicks and drags reach
// the views beneath.
class DraftDropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DraftDropOverlay(const Strings& strings, QWidget* parent = nullptr);

    // The rounded panel, 10 in from the widget's edges.
    QRectF panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Strings& m_strings;
};

} // namespace pelk
