#pragma once

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace pelk {

class PromisedFile;

// What a dragged-out attachment offers: the decrypted copy's file URL as
// text/uri-list, read only when a receiver asks, which hands the copy out;
// and a private marker by which our own drop targets recognise and refuse
// the drag. Keeps the promised file as long as the drag holds the data.
class DragOutMimeData final : public QMimeData {
    Q_OBJECT
public:
    // The marker type; its data is empty.
    static QString markerType();
    // Whether `data` comes from a drag-out of ours.
    static bool isDragOut(const QMimeData* data);

    explicit DragOutMimeData(std::shared_ptr<PromisedFile> file);
    ~DragOutMimeData() override;

    const std::shared_ptr<PromisedFile>& file() const { return m_file; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const std::shared_ptr<PromisedFile> m_file;
};

} // namespace pelk
