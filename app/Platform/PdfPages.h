#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

struct PelkPdfDocument;

namespace pelk {

// The module that draws PDF pages. QtPdf and the libraries it brings
// (QtNetwork, Kerberos, libproxy, OpenJPEG: some 10 ms of every start before
// main) live in a module of their own, pdf-pages.so, loaded the first time a
// document is opened and kept for the process. The process's module is
// looked for in one place only, beside the program: where installing puts
// it (<bin>/../lib/pelk, or the library folder configured), which the build
// folder repeats for its own programs; nothing in pelk names the folder it
// was built in.
//
// A module is used only when it reports the identity of this build (its
// version and the functions' interface): one left from another pelk would
// be handed images of another layout. Loaded modules are never unloaded.
class PdfModule {
public:
    enum class State {
        loaded,
        // No file where it was looked for.
        missing,
        // A module of another build, or one that reports no identity.
        mismatched,
        // A file the loader refused, or one without the functions.
        broken,
    };

    struct Functions;

    // The process's module, looked for the first time it is asked for; a
    // module that does not load is logged then, once. Any thread.
    static const PdfModule& forProcess();
    // The module in `file`, checked as above; not logged. For the process's
    // module and for tests.
    static std::shared_ptr<const PdfModule> load(const QString& file);
    // The identity this build expects its module to report.
    static QString expectedIdentity();

    State state() const { return m_state; }
    bool isLoaded() const { return m_state == State::loaded; }
    // Why the module is not loaded, in English, for the log; empty when it
    // is.
    const QString& problem() const { return m_problem; }

    PdfModule(State state, QString problem, std::shared_ptr<const Functions> functions);
    ~PdfModule();
    PdfModule(const PdfModule&) = delete;
    PdfModule& operator=(const PdfModule&) = delete;

private:
    friend class PdfPages;

    State m_state;
    QString m_problem;
    // All of them when loaded, else none.
    std::shared_ptr<const Functions> m_functions;
};

// A PDF document's pages, drawn by QtPdf through a PdfModule. Empty when the
// module is not loaded, for a document QtPdf cannot read, and for one
// without pages. Any thread; one document is used by one thread at a time.
class PdfPages {
public:
    PdfPages() = default;
    PdfPages(PdfPages&& other) noexcept = default;
    PdfPages& operator=(PdfPages&& other) noexcept;
    ~PdfPages() = default;

    // `bytes` are read in place while the document lives: the bytes of a
    // QByteArray::fromRawData must outlive it. Through the process's module,
    // or through `module`.
    static PdfPages fromBytes(const QByteArray& bytes);
    static PdfPages fromBytes(const QByteArray& bytes, const PdfModule& module);
    static PdfPages fromFile(const QString& path);
    static PdfPages fromFile(const QString& path, const PdfModule& module);

    // 0 when empty.
    int pageCount() const;
    // In points (1/72 inch); invalid (-1 by -1) for a page it lacks.
    QSizeF pagePointSize(int page) const;
    // The page drawn at `pixels` as QtPdf draws it; null when empty.
    QImage render(int page, QSize pixels) const;

private:
    struct Close {
        // The module's functions stay while a document of theirs does.
        std::shared_ptr<const PdfModule::Functions> functions;
        void operator()(PelkPdfDocument* document) const;
    };

    const PdfModule::Functions& functions() const { return *m_document.get_deleter().functions; }

    // Before the document, so the bytes it reads are released after it.
    QByteArray m_bytes;
    std::unique_ptr<PelkPdfDocument, Close> m_document;
};

} // namespace pelk
