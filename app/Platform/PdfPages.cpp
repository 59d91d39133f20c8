#include "app/Platform/PdfPages.h"

#include "app/Platform/pdf-module/PdfModule.h"

#include "core/Platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <utility>

namespace pelk {

namespace {

// The module's functions: all of them, or none when it could not be loaded.
struct PdfModuleFunctions {
    decltype(&pelk_pdf_open_bytes) openBytes = nullptr;
    decltype(&pelk_pdf_open_file) openFile = nullptr;
    decltype(&pelk_pdf_close) close = nullptr;
    decltype(&pelk_pdf_page_count) pageCount = nullptr;
    decltype(&pelk_pdf_page_points) pagePoints = nullptr;
    decltype(&pelk_pdf_render) render = nullptr;
};

template <typename Function> bool resolvePdfFunction(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

// Beside the program as installed, then where this build folder put the
// module, but only for a program of this build folder: an installed pelk
// never loads code from the folder it happened to be built in, which may
// be anyone's on another machine.
QStringList pdfModuleFolders()
{
    // Qt reads /proc/self/exe too, but only once the application exists.
    const QString program = QCoreApplication::instance() != nullptr
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return {};
    QStringList folders{QDir::cleanPath(QFileInfo(program).path() + u'/' + QStringLiteral(PELK_PDF_MODULE_INSTALLED))};
    // The program's path has its links resolved; the build folder may have
    // been named through one.
    const QString buildFolder = QFileInfo(QStringLiteral(PELK_PDF_BUILD_FOLDER)).canonicalFilePath();
    const QString builtModuleFolder = QFileInfo(QStringLiteral(PELK_PDF_MODULE_BUILT)).canonicalFilePath();
    if (!buildFolder.isEmpty() && buildFolder != QLatin1String("/") && program.startsWith(buildFolder + u'/')
        && !builtModuleFolder.isEmpty() && !folders.contains(builtModuleFolder))
        folders.push_back(builtModuleFolder);
    return folders;
}

PdfModuleFunctions loadPdfModule()
{
    QStringList failures;
    for (const QString& folder : pdfModuleFolders()) {
        const QString file = folder + u'/' + QStringLiteral(PELK_PDF_MODULE_FILE);
        // QLibrary would go on to other spellings of the name and report the last.
        if (!QFileInfo::exists(file)) {
            failures.push_back(QStringLiteral("no %1").arg(file));
            continue;
        }
        // A QLibrary leaves its library loaded when it goes: the functions
        // stay valid for the process.
        QLibrary library(file);
        if (!library.load()) {
            failures.push_back(library.errorString());
            continue;
        }
        PdfModuleFunctions functions;
        if (resolvePdfFunction(library, "pelk_pdf_open_bytes", functions.openBytes)
            && resolvePdfFunction(library, "pelk_pdf_open_file", functions.openFile)
            && resolvePdfFunction(library, "pelk_pdf_close", functions.close)
            && resolvePdfFunction(library, "pelk_pdf_page_count", functions.pageCount)
            && resolvePdfFunction(library, "pelk_pdf_page_points", functions.pagePoints)
            && resolvePdfFunction(library, "pelk_pdf_render", functions.render))
            return functions;
        failures.push_back(library.errorString());
    }
    if (failures.isEmpty())
        failures.push_back(QStringLiteral("the program's own path is unknown"));
    logLine("PDF pages cannot be drawn, their module did not load: "
            + failures.join(QStringLiteral("; ")).toStdString());
    return {};
}

const PdfModuleFunctions& pdfModule()
{
    // Looked for once per process, the first time a document is opened.
    static const PdfModuleFunctions functions = loadPdfModule();
    return functions;
}

} // namespace

void PdfPages::Close::operator()(PelkPdfDocument* document) const { pdfModule().close(document); }

PdfPages& PdfPages::operator=(PdfPages&& other) noexcept
{
    // A member-wise move would let the old bytes go while the old document
    // still reads them; the other takes both and closes them in order.
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_document, other.m_document);
    return *this;
}

PdfPages PdfPages::fromBytes(const QByteArray& bytes)
{
    const PdfModuleFunctions& functions = pdfModule();
    if (functions.openBytes == nullptr)
        return {};
    PdfPages pages;
    pages.m_bytes = bytes;
    pages.m_document.reset(functions.openBytes(pages.m_bytes.constData(), pages.m_bytes.size()));
    if (!pages.m_document)
        return {};
    return pages;
}

PdfPages PdfPages::fromFile(const QString& path)
{
    const PdfModuleFunctions& functions = pdfModule();
    if (functions.openFile == nullptr)
        return {};
    PdfPages pages;
    pages.m_document.reset(functions.openFile(reinterpret_cast<const char16_t*>(path.utf16()), path.size()));
    return pages;
}

int PdfPages::pageCount() const { return m_document ? pdfModule().pageCount(m_document.get()) : 0; }

QSizeF PdfPages::pagePointSize(int page) const
{
    if (!m_document)
        return {};
    double width = -1;
    double height = -1;
    pdfModule().pagePoints(m_document.get(), page, &width, &height);
    return {width, height};
}

QImage PdfPages::render(int page, QSize pixels) const
{
    QImage image;
    if (m_document)
        pdfModule().render(m_document.get(), page, pixels.width(), pixels.height(), &image);
    return image;
}

} // namespace pelk
