#pragma once

#include <QImage>

#include <cstdint>

// What the PDF module (pdf-pages.so, built from PdfModule.cpp) exports:
// plain C names, so that app/Platform/PdfPages.cpp finds them with
// QLibrary::resolve, over a document the module owns. The module is loaded
// once and never unloaded; even so, nothing handed back is the module's
// own: a page is drawn into the caller's QImage, whose pixels QtGui holds.
// pelk declares these only to take their types, and never links them.
extern "C" {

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
