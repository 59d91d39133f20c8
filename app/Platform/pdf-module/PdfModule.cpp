// The one place QtPdf is linked: a module pelk loads the first time it draws
// a PDF (app/Platform/PdfPages.h), so that the libraries QtPdf brings are
// loaded by no start that draws none.
#include "app/Platform/pdf-module/PdfModule.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QPdfDocument>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <utility>

// QtPdf reads the document from its device as pages are asked for, so the
// device is kept beside it, and goes after it.
struct PelkPdfDocument {
    QBuffer buffer;
    QPdfDocument document;
};

namespace {

// A document QtPdf could not read through, or one without pages, is none.
PelkPdfDocument* readyOrNone(std::unique_ptr<PelkPdfDocument> opened)
{
    if (opened->document.status() != QPdfDocument::Status::Ready || opened->document.pageCount() < 1)
        return nullptr;
    return opened.release();
}

} // namespace

extern "C" {

const char* pelk_pdf_module_identity() { return PELK_PDF_MODULE_IDENTITY; }

PelkPdfDocument* pelk_pdf_open_bytes(const char* data, std::int64_t size)
{
    auto opened = std::make_unique<PelkPdfDocument>();
    opened->buffer.setData(QByteArray::fromRawData(data, static_cast<qsizetype>(size)));
    opened->buffer.open(QIODevice::ReadOnly);
    opened->document.load(&opened->buffer);
    return readyOrNone(std::move(opened));
}

PelkPdfDocument* pelk_pdf_open_file(const char16_t* path, std::int64_t length)
{
    auto opened = std::make_unique<PelkPdfDocument>();
    opened->document.load(QString(reinterpret_cast<const QChar*>(path), static_cast<qsizetype>(length)));
    return readyOrNone(std::move(opened));
}

void pelk_pdf_close(PelkPdfDocument* document) { delete document; }

int pelk_pdf_page_count(const PelkPdfDocument* document) { return document->document.pageCount(); }

void pelk_pdf_page_points(const PelkPdfDocument* document, int page, double* width, double* height)
{
    const QSizeF points = document->document.pagePointSize(page);
    *width = points.width();
    *height = points.height();
}

void pelk_pdf_render(PelkPdfDocument* document, int page, int width, int height, QImage* image)
{
    *image = document->document.render(page, QSize(width, height));
}
}
