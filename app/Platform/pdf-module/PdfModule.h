#pragma once

#include <QImage>
#include <QtGlobal>

#include <cstdint>

// What the PDF module (pdf-pages.so, built from PdfModule.cpp) exports:
// plain C names, so that app/Platform/PdfPages.cpp finds them with
// QLibrary::resolve, over a document the module owns. The module is loaded
// once and never unloaded; even so, nothing handed back is the module's
// own: a page is drawn into the caller's QImage, whose pixels QtGui holds.
// pelk declares these only to take their types, and never links them.
//
// The module is used only when it reports the identity pelk was built to
// expect: the build's version (PELK_PDF_MODULE_VERSION, set by CMake for
// both), the Qt it was built with (a QImage crosses between them) and the
// interface below.
#define PELK_PDF_INTERFACE "1" // changed whenever a function here changes
#define PELK_PDF_MODULE_IDENTITY                                                                                       \
    "pelk " PELK_PDF_MODULE_VERSION ", Qt " QT_VERSION_STR ", PDF interface " PELK_PDF_INTERFACE

extern "C" {

// PELK_PDF_MODULE_IDENTITY as the module was built.
[[gnu::visibility("default")]] const char* pelk_pdf_module_identity();

struct PelkPdfDocument;

// The document in the `size` bytes at `data`, which are read in place and
// must outlive it; null when QtPdf cannot read it or finds no page.
[[gnu::visibility("default")]] PelkPdfDocument* pelk_pdf_open_bytes(const char* data, std::int64_t size);
// The document in the file at `path` (`length` UTF-16 units); null as above.
[[gnu::visibility("default")]] PelkPdfDocument* pelk_pdf_open_file(const char16_t* path, std::int64_t length);
[[gnu::visibility("default")]] void pelk_pdf_close(PelkPdfDocument* document);
// At least one.
[[gnu::visibility("default")]] int pelk_pdf_page_count(const PelkPdfDocument* document);
// In points, as QtPdf gives them: -1 by -1 for a page the document lacks.
[[gnu::visibility("default")]] void pelk_pdf_page_points(const PelkPdfDocument* document, int page, double* width,
                                                         double* height);
// Replaces `image` with the page drawn at `width` by `height` pixels.
[[gnu::visibility("default")]] void pelk_pdf_render(PelkPdfDocument* document, int page, int width, int height,
                                                    QImage* image);
}
