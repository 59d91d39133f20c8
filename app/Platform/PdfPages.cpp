#include "app/Platform/PdfPages.h"

#include "app/Platform/pdf-module/PdfModule.h"

#include "core/Platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <utility>

namespace pelk {

struct PdfModule::Functions {
    decltype(&pelk_pdf_open_bytes) openBytes = nullptr;
    decltype(&pelk_pdf_open_file) openFile = nullptr;
    decltype(&pelk_pdf_close) close = nullptr;
    decltype(&pelk_pdf_page_count) pageCount = nullptr;
    decltype(&pelk_pdf_page_points) pagePoints = nullptr;
    decltype(&pelk_pdf_render) render = nullptr;
};

namespace {

template <typename Function> bool resolvePdfFunction(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

// Where installing puts the module beside the program. The build folder
// puts it at the same place from its own programs (app/CMakeLists.txt,
// tests/CMakeLists.txt), so this is the one place looked in.
QString processModuleFile()
{
    // Qt reads /proc/self/exe too, but only once the application exists.
    const QString program = QCoreApplication::instance() != nullptr
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(program).path() + u'/' + QStringLiteral(PELK_PDF_MODULE_INSTALLED) + u'/'
                           + QStringLiteral(PELK_PDF_MODULE_FILE));
}

} // namespace

PdfModule::PdfModule(State state, QString problem, std::shared_ptr<const Functions> functions)
    : m_state(state), m_problem(std::move(problem)), m_functions(std::move(functions))
{
}

PdfModule::~PdfModule() = default;

QString PdfModule::expectedIdentity() { return QStringLiteral(PELK_PDF_MODULE_IDENTITY); }

std::shared_ptr<const PdfModule> PdfModule::load(const QString& file)
{
    const auto failed = [](State state, const QString& problem) {
        return std::make_shared<const PdfModule>(state, problem, nullptr);
    };
    // QLibrary would go on to other spellings of the name and report the last.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return failed(State::missing, QStringLiteral("no %1").arg(file.isEmpty() ? QStringLiteral("path") : file));
    // A QLibrary leaves its library loaded when it goes: the functions stay
    // valid for the process.
    QLibrary library(file);
    if (!library.load())
        return failed(State::broken, library.errorString());
    // Asked before anything else is taken from it: a module of another build
    // may lay out its documents, or take its arguments, otherwise.
    using Identity = decltype(&pelk_pdf_module_identity);
    Identity identity = nullptr;
    if (!resolvePdfFunction(library, "pelk_pdf_module_identity", identity))
        return failed(
            State::mismatched,
            QStringLiteral("%1 reports no identity, where this pelk expects \"%2\"").arg(file, expectedIdentity()));
    const char* reported = identity();
    const QString reportedText = reported != nullptr ? QString::fromUtf8(reported) : QString();
    if (reportedText != expectedIdentity())
        return failed(
            State::mismatched,
            QStringLiteral("%1 is \"%2\", where this pelk expects \"%3\"").arg(file, reportedText, expectedIdentity()));
    auto functions = std::make_shared<Functions>();
    if (!resolvePdfFunction(library, "pelk_pdf_open_bytes", functions->openBytes)
        || !resolvePdfFunction(library, "pelk_pdf_open_file", functions->openFile)
        || !resolvePdfFunction(library, "pelk_pdf_close", functions->close)
        || !resolvePdfFunction(library, "pelk_pdf_page_count", functions->pageCount)
        || !resolvePdfFunction(library, "pelk_pdf_page_points", functions->pagePoints)
        || !resolvePdfFunction(library, "pelk_pdf_render", functions->render))
        return failed(State::broken, library.errorString());
    return std::make_shared<const PdfModule>(State::loaded, QString(), std::move(functions));
}

const PdfModule& PdfModule::forProcess()
{
    // Looked for once per process, the first time a document is opened.
    static const std::shared_ptr<const PdfModule> module = [] {
        auto loaded = load(processModuleFile());
        if (!loaded->isLoaded())
            logLine("PDF pages cannot be drawn, their module did not load: " + loaded->problem().toStdString());
        return loaded;
    }();
    return *module;
}

void PdfPages::Close::operator()(PelkPdfDocument* document) const { functions->close(document); }

PdfPages& PdfPages::operator=(PdfPages&& other) noexcept
{
    // A member-wise move would let the old bytes go while the old document
    // still reads them; the other takes both and closes them in order.
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_document, other.m_document);
    return *this;
}

PdfPages PdfPages::fromBytes(const QByteArray& bytes) { return fromBytes(bytes, PdfModule::forProcess()); }

PdfPages PdfPages::fromBytes(const QByteArray& bytes, const PdfModule& module)
{
    if (!module.isLoaded())
        return {};
    PdfPages pages;
    pages.m_bytes = bytes;
    PelkPdfDocument* document = module.m_functions->openBytes(pages.m_bytes.constData(), pages.m_bytes.size());
    if (document == nullptr)
        return {};
    pages.m_document = std::unique_ptr<PelkPdfDocument, Close>(document, Close{module.m_functions});
    return pages;
}

PdfPages PdfPages::fromFile(const QString& path) { return fromFile(path, PdfModule::forProcess()); }

PdfPages PdfPages::fromFile(const QString& path, const PdfModule& module)
{
    if (!module.isLoaded())
        return {};
    PelkPdfDocument* document =
        module.m_functions->openFile(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
    if (document == nullptr)
        return {};
    PdfPages pages;
    pages.m_document = std::unique_ptr<PelkPdfDocument, Close>(document, Close{module.m_functions});
    return pages;
}

int PdfPages::pageCount() const { return m_document ? functions().pageCount(m_document.get()) : 0; }

QSizeF PdfPages::pagePointSize(int page) const
{
    if (!m_document)
        return {};
    double width = -1;
    double height = -1;
    functions().pagePoints(m_document.get(), page, &width, &height);
    return {width, height};
}

QImage PdfPages::render(int page, QSize pixels) const
{
    QImage image;
    if (m_document)
        functions().render(m_document.get(), page, pixels.width(), pixels.height(), &image);
    return image;
}

} // namespace pelk
