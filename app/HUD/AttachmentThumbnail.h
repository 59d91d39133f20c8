#pragma once

#include "app/HUD/State/ThumbnailSource.h"

#include "core/Platform/Uuid.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class QThreadPool;

namespace pelk {

class AttachmentThumbnails;
class MainQueue;

// The one view that shows an attachment's picture: stripes at once, the
// cache's picture once a load on the worker pool brings it (back through
// the main queue), and stripes again when its own cache is purged. A change
// of source or size keeps the old picture until the new one arrives.
class AttachmentThumbnail : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { fit, fill };

    AttachmentThumbnail(MainQueue& mainQueue, QThreadPool& pool, QWidget* parent = nullptr);
    ~AttachmentThumbnail() override;

    // None while the drawer is locked.
    void setThumbnails(std::shared_ptr<AttachmentThumbnails> thumbnails);
    void setSource(const ThumbnailSource& source);
    // The view's exact size and the size asked of the cache, in points
    // already scaled.
    void setThumbnailSize(QSizeF size);
    void setCornerRadius(double radius);
    void setPlaceholderLabel(const std::optional<QString>& label);
    void setMissing(bool missing);
    void setContentMode(ContentMode mode);

    const QImage& image() const { return m_image; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Load;
    void reload();
    void cancel();
    void purged();

    MainQueue& m_mainQueue;
    QThreadPool& m_pool;
    std::shared_ptr<AttachmentThumbnails> m_thumbnails;
    std::optional<ThumbnailSource> m_source;
    QSizeF m_size{26, 32};
    double m_radius = 3;
    std::optional<QString> m_label;
    bool m_missing = false;
    ContentMode m_mode = ContentMode::fill;
    QImage m_image;
    Uuid m_epoch = Uuid::random();
    std::shared_ptr<Load> m_load;
    QString m_loadedKey;
    QMetaObject::Connection m_purgeLink;
};

} // namespace pelk
