#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

struct PelkPdfDocument;

namespace pelk {

// A PDF document's pages, drawn by QtPdf. QtPdf and the libraries it brings
// (QtNetwork, Kerberos, libproxy, OpenJPEG: some 10 ms of every start before
// main) live in a module of their own, pdf-pages.so, loaded the first time
// a document is opened and kept for the process. It is looked for where
// installing puts it beside the program (<bin>/../lib/pelk, or the library
// folder configured), then, for a program of the build folder (pelk, the
// test programs), where the build put it; if it cannot be loaded that is
// logged once, and every document opens empty.
//
// A document QtPdf cannot read, or one without pages, is empty too: no
// pages. Any thread; one document is used by one thread at a time.
class PdfPages {
public:
    PdfPages() = default;
    PdfPages(PdfPages&& other) noexcept = default;
    PdfPages& operator=(PdfPages&& other) noexcept;
    ~PdfPages() = default;

    // `bytes` are read in place while the document lives: the bytes of a
    // QByteArray::fromRawData must outlive it.
    static PdfPages fromBytes(const QByteArray& bytes);
    static PdfPages fromFile(const QString& path);

    // 0 when empty.
    int pageCount() const;
    // In points (1/72 inch); invalid (-1 by -1) for a page it lacks.
    QSizeF pagePointSize(int page) const;
    // The page drawn at `pixels` as QtPdf draws it; null when empty.
    QImage render(int page, QSize pixels) const;

private:
    struct Close {
        void operator()(PelkPdfDocument* document) const;
    };

    // Before the document, so the bytes it reads are released after it.
    QByteArray m_bytes;
    std::unique_ptr<PelkPdfDocument, Close> m_document;
};

} // namespace pelk
