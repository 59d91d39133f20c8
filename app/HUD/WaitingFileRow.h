#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/RowLook.h"

#include "core/Model/PendingAttachment.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace pelk {

class AttachmentThumbnail;
class AttachmentThumbnails;
class MainQueue;

// A file waiting to be saved with the card being edited or captured: its
// thumbnail, its name on one line, what it is, and a ✕ that removes it.
// It is often made before it has a parent, so it is told its look rather
// than finding it.
class WaitingFileRow : public QWidget {
    Q_OBJECT
public:
    // Where its thumbnail loads: on `pool`, reporting on `queue`.
    struct Thumbnails {
        MainQueue& queue;
        QThreadPool& pool;
        std::shared_ptr<AttachmentThumbnails> cache = {}; // none while locked
    };

    // `thumbnails` none: the row shows no thumbnail.
    WaitingFileRow(const Strings& strings, RowLook look, const PendingAttachment& pending,
                   std::function<void()> onRemove, std::optional<Thumbnails> thumbnails, QWidget* parent = nullptr);

    // The ✕ with its 6-point padding: where a click removes the file.
    QRectF removeRect() const;
    QString detail() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const Strings& m_strings;
    RowLook m_look;
    PendingAttachment m_pending;
    ViewCallback<void()> m_onRemove;
    AttachmentThumbnail* m_thumbnail = nullptr;
    bool m_removeHovered = false;
};

} // namespace pelk
