/*
 * Serves a drag's data on demand. Listing or testing the formats leaves the promised file
 * untouched; only reading the URI list hands the copy out, and the URL is then built from the path
 * of its lease. The marker carries no content, so its presence alone identifies the drag.
 */
#include "app/Services/DragOutMimeData.h"

#include "app/Services/PromisedFile.h"

#include <QList>
#include <QUrl>

namespace pelk {

namespace {

const QString uriList = QStringLiteral("text/uri-list");

} // namespace

QString DragOutMimeData::markerType() { return QStringLiteral("application/x-pelk-drag-out"); }

bool DragOutMimeData::isDragOut(const QMimeData* data) { return data && data->hasFormat(markerType()); }

DragOutMimeData::DragOutMimeData(std::shared_ptr<PromisedFile> file) : m_file(std::move(file)) { }

DragOutMimeData::~DragOutMimeData() = default;

QStringList DragOutMimeData::formats() const { return {uriList, markerType()}; }

bool DragOutMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == uriList || mimeType == markerType();
}

QVariant DragOutMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == markerType())
        return QByteArray();
    // Checked before the hand-out, so a request that cannot be met hands nothing out.
    if (mimeType != uriList || !m_file || !m_file->lease())
        return {};
    // The receiver now depends on the copy: from here on it is kept for it.
    m_file->handOut();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(m_file->lease()->url().string()));
    // QMimeData::urls() asks for a list of variants; other callers get the encoded text, each URI
    // ending in CRLF as the format demands.
    if (type.id() == QMetaType::QVariantList)
        return QVariantList{QVariant(url)};
    return QVariant(url.toEncoded() + QByteArrayLiteral("\r\n"));
}

} // namespace pelk
