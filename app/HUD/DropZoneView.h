#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/Design/Widgets/IconButton.h"
#include "app/HUD/HUDContext.h"

#ifndef Q_MOC_RUN
#include "app/HUD/RowLook.h"
#include "app/HUD/State/DropScreenLogic.h"
#endif

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace pelk {

class AttachmentThumbnail;
class IntakeProgressList;
struct ThumbnailSource;

// The ✕ that takes one item out of a drop, on a hover plate, padded 6; its
// tooltip names the key that does the same, when it has one.
class DropRemoveControl : public IconButton {
    Q_OBJECT
public:
    DropRemoveControl(const Strings& strings, const QString& keys, std::function<void()> action, HUDTooltip& tooltip,
                      QWidget* parent = nullptr);

    // The tooltip's text; empty for none.
    const QString& keys() const { return m_keys; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_keys;
    bool m_hovering = false;
};

// One line of the drop zone: a note (one text), a file with its thumbnail,
// name and meta, or the dropped text (up to five lines) with its length.
class DropZoneLine : public QWidget {
    Q_OBJECT
public:
    enum class Kind { note, file, text };

    // A note in the given text.
    DropZoneLine(RowText note, QWidget* parent = nullptr);
    // A file or the text: `title` over `meta`; a thumbnail for a file when
    // `thumbnail` is given.
    DropZoneLine(Kind kind, QString title, QString meta, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    const QString& title() const { return m_title; }
    const QString& meta() const { return m_meta; }
    AttachmentThumbnail* thumbnail() const { return m_thumbnail; }
    // The thumbnail's box, scaled; empty for a line without one.
    QSizeF thumbnailBox() const { return m_thumbnailBox; }
    DropRemoveControl* removeControl() const { return m_remove; }
    // The lines of the text the line shows (a text line stops at five).
    int shownTextLines(int width) const;

    void setThumbnail(AttachmentThumbnail* thumbnail, QSizeF box);
    void setRemoveControl(DropRemoveControl* control);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double textLeft() const;
    double textRight(double width) const;
    double titleHeight(double width) const;

    Kind m_kind;
    RowText m_note;
    QString m_title;
    QString m_meta;
    QSizeF m_thumbnailBox;
    AttachmentThumbnail* m_thumbnail = nullptr;
    DropRemoveControl* m_remove = nullptr;
};

// The dashed box at the top of the drop screen: the capacity warning, the
// running intakes, and what was dropped.
class DropZoneView : public QWidget {
    Q_OBJECT
public:
    struct Content {
        // The remaining bytes, when the warning shows.
        std::optional<std::int64_t> capacityRemaining;
        // None: nothing dropped yet.
        std::optional<DropScreenLogic::Lines> lines;
        friend bool operator==(const Content&, const Content&) = default;
    };
    struct Actions {
        ViewCallback<void(const PendingAttachment&)> removeFile;
        ViewCallback<void()> removeText;
    };

    DropZoneView(const HUDContext& context, Actions actions, QWidget* parent = nullptr);

    // Makes the lines anew only when what they show changed.
    void setContent(const Content& content);

    const std::vector<DropZoneLine*>& lines() const { return m_lines; }
    IntakeProgressList* intakes() const { return m_intakes; }
    // How many times the lines were made.
    int builds() const { return m_builds; }

    // The dashed box, inside the zone's padding.
    QRectF boxRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build(const Content& content);
    void place();
    DropZoneLine* fileLine(const DropScreenLogic::FileLine& line);
    // A thumbnail in `line`, when the context has a queue and a pool.
    void addThumbnail(DropZoneLine& line, QSizeF box, const ThumbnailSource& source);
    std::vector<QWidget*> stack() const;

    HUDContext m_context;
    Actions m_actions;
    std::optional<Content> m_shown;
    IntakeProgressList* m_intakes = nullptr;
    std::vector<DropZoneLine*> m_lines;
    // The lines before the intakes: the capacity warning, when shown.
    std::size_t m_warningLines = 0;
    int m_builds = 0;
};

} // namespace pelk
