/*
 * Loads a picture on a worker pool and paints it, or stripes in its place, inside a rounded frame.
 * Setters that affect the picture lead to reload(), which compares a key of source, epoch, size
 * and missing state and starts a load only when it differs. A Load object shared by the view and
 * the worker carries the cancel flag, and the result returns through the main queue, where it is
 * checked again before it is shown. The queue must outlive the running loads, which hold it by
 * reference.
 */
#include "app/HUD/AttachmentThumbnail.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/StripedPlaceholder.h"
#include "app/Services/AttachmentThumbnails.h"

#include "core/Platform/MainQueue.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>

namespace pelk {

// One load: the runnable on the pool, and the flag a cancel sets.
struct AttachmentThumbnail::Load {
    // Atomic because the view sets it while a worker may be reading it.
    std::atomic<bool> cancelled{false};
    // Set when a worker takes it; the pool deletes it after it ran, so
    // only one not yet started may be taken back.
    std::atomic<bool> started{false};
    // Not owned here: the pool deletes it, or cancel() after taking it back. The runnable itself
    // holds this Load, so an owning pointer would close a cycle.
    QRunnable* runnable = nullptr;
};

AttachmentThumbnail::AttachmentThumbnail(MainQueue& mainQueue, QThreadPool& pool, QWidget* parent)
    : QWidget(parent), m_mainQueue(mainQueue), m_pool(pool)
{
    setFixedSize(m_size.toSize());
}

// A load already running goes on without the view; the flag set here makes it drop its result.
AttachmentThumbnail::~AttachmentThumbnail() { cancel(); }

void AttachmentThumbnail::setThumbnails(std::shared_ptr<AttachmentThumbnails> thumbnails)
{
    if (thumbnails == m_thumbnails)
        return;
    disconnect(m_purgeLink);
    m_thumbnails = std::move(thumbnails);
    if (m_thumbnails)
        m_purgeLink = connect(m_thumbnails.get(), &AttachmentThumbnails::purged, this, &AttachmentThumbnail::purged,
                              Qt::QueuedConnection);
    // The key does not name the cache, so without this the same source and size would not be asked
    // of the new one.
    m_loadedKey.clear();
    reload();
}

void AttachmentThumbnail::setSource(const ThumbnailSource& source)
{
    m_source = source;
    reload();
}

void AttachmentThumbnail::setThumbnailSize(QSizeF size)
{
    m_size = size;
    setFixedSize(size.toSize());
    reload();
    update();
}

void AttachmentThumbnail::setCornerRadius(double radius)
{
    // Radius and content mode only affect painting, so they are not in the key and need no load.
    m_radius = radius;
    update();
}

void AttachmentThumbnail::setPlaceholderLabel(const std::optional<QString>& label)
{
    m_label = label;
    update();
}

void AttachmentThumbnail::setMissing(bool missing)
{
    m_missing = missing;
    reload();
    update();
}

void AttachmentThumbnail::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

QSize AttachmentThumbnail::sizeHint() const { return m_size.toSize(); }

void AttachmentThumbnail::showEvent(QShowEvent*) { reload(); }

void AttachmentThumbnail::cancel()
{
    if (!m_load)
        return;
    // Set before the attempt to take the load back, so a worker that gets it first still sees the
    // flag if it has not yet passed its check.
    m_load->cancelled = true;
    // A load still waiting for a thread never runs.
    if (m_load->runnable && !m_load->started && m_pool.tryTake(m_load->runnable))
        delete m_load->runnable;
    m_load.reset();
}

void AttachmentThumbnail::purged()
{
    // The connection is queued, so a purge of a cache replaced in the meantime can still arrive
    // here.
    if (sender() != m_thumbnails.get())
        return;
    // A new epoch changes the key and marks results of earlier loads as outdated.
    m_epoch = Uuid::random();
    m_image = QImage();
    m_loadedKey.clear();
    update();
    reload();
}

void AttachmentThumbnail::reload()
{
    if (!m_source)
        return;
    // For a size of 26 by 32 the key reads identity|epoch|26x32, with |missing added for a missing
    // file, so a file that turns up again is loaded anew.
    const QString key = m_source->identity() + QLatin1Char('|') + QString::fromStdString(m_epoch.toString())
                        + QLatin1Char('|') + QString::number(m_size.width()) + QLatin1Char('x')
                        + QString::number(m_size.height()) + (m_missing ? QStringLiteral("|missing") : QString());
    if (key == m_loadedKey)
        return;
    // Stored before the load ends, so it names what was last asked for and not what arrived.
    // Repeated calls do nothing meanwhile, and a load that brings an empty picture is not tried
    // again until the key changes.
    m_loadedKey = key;
    cancel();
    if (m_missing) {
        m_image = QImage();
        update();
        return;
    }
    if (!m_thumbnails)
        return;
    auto load = std::make_shared<Load>();
    m_load = load;
    const Uuid epoch = m_epoch;
    // The worker only passes this on; it is tested in the main queue, where it is null once the
    // view is gone.
    const QPointer<AttachmentThumbnail> self(this);
    MainQueue& mainQueue = m_mainQueue;
    load->runnable =
        QRunnable::create([load, self, epoch, &mainQueue, cache = m_thumbnails, source = *m_source, size = m_size] {
            load->started = true;
            if (load->cancelled)
                return;
            QImage image = std::visit([&](const auto& item) { return cache->image(item, size); }, source.value);
            mainQueue.post([load, self, epoch, image = std::move(image)] {
                // Drops the result if the load was cancelled, the view is gone or a newer load has
                // taken its place.
                if (load->cancelled || !self || self->m_load != load)
                    return;
                self->m_load.reset();
                if (self->m_epoch == epoch) {
                    self->m_image = image;
                    self->update();
                }
            });
        });
    load->runnable->setAutoDelete(true);
    m_pool.start(load->runnable);
}

void AttachmentThumbnail::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, 0), m_size);
    QPainterPath clip;
    clip.addRoundedRect(frame, m_radius, m_radius);
    painter.save();
    painter.setClipPath(clip);
    if (!m_image.isNull() && !m_missing) {
        // At 40 by 40, a picture of 400 by 200 is drawn 80 by 40 in fill mode, the clip cutting 20
        // off each side, and 40 by 20 in fit mode with 10 free above and below.
        QSizeF drawn =
            QSizeF(m_image.size())
                .scaled(m_size, m_mode == ContentMode::fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target(frame.center().x() - drawn.width() / 2, frame.center().y() - drawn.height() / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, m_image);
    } else {
        StripedPlaceholder::paint(painter, frame, m_label, palette, DesignContext::scaleFor(this));
    }
    // Lifts the clip first, as it would otherwise also trim the border's outer edge.
    painter.restore();
    // The border, 1 point wide inside the frame, over pictures too.
    painter.setPen(QPen(toQColor(palette.placeholderBorder), 1));
    painter.setBrush(Qt::NoBrush);
    // A stroke lies half on each side of its path, so moving it in by 0.5 keeps the whole width
    // within the frame.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace pelk
