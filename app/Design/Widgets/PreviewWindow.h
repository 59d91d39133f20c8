#pragma once

#include "app/Design/PreviewPresenter.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <vector>

class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;

namespace pelk {

class PdfModule;
class PreviewFileCard;
class PreviewImageStack;
class Strings;

// The preview window: a borderless window over everything else that shows
// one file, an image fitted to it, every page of a PDF in a scrolling
// column, the start of a plain text file, or else the file's icon, name,
// kind and size. It never takes the keyboard, so the HUD stays the window
// the user types into. Main thread only.
class PreviewWindow : public QWidget, public PreviewPresenter {
    Q_OBJECT
public:
    enum class Kind { image, pdf, text, other };

    // Plain text shows at most this much of the file's start.
    static constexpr std::int64_t textLimit = 1024 * 1024;
    // The part of its screen, across and down, the window may cover.
    static constexpr double screenShare = 0.8;

    // `strings` must outlive the window. PDF pages are drawn by the
    // process's PDF module, or by `pdf`, which must outlive it too.
    explicit PreviewWindow(const Strings& strings, QWidget* parent = nullptr);
    PreviewWindow(const Strings& strings, const PdfModule& pdf, QWidget* parent = nullptr);
    ~PreviewWindow() override;
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // How `file` is previewed, by what QImageReader makes of it and its MIME
    // type.
    static Kind kindOf(const std::filesystem::path& file);
    // The window's frame: `preferred` shrunk into `screenShare` of `screen`
    // (keeping its proportions, or else each side cut on its own), centred
    // on it.
    static QRect frameFor(QSize preferred, const QRect& screen, bool keepProportions = true);
    // `size` shrunk to fit `bounds`, keeping its proportions; never grown.
    static QSize fitted(QSize size, QSize bounds);

    void setItems(const std::vector<std::filesystem::path>& files) override;
    bool isShowing() const override;
    void present() override;
    void closePreview() override;

    // What the window is previewing; `other` also when it shows nothing.
    Kind kind() const { return m_kind; }
    // The sentence shown under the file's card when its own preview cannot
    // be drawn (a PDF without its module); empty otherwise.
    QString notice() const;

Q_SIGNALS:
    // The preview's content is in place: at once for text, PDF and other
    // files, once decoded for an image.
    void contentReady();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const std::filesystem::path& file);
    void showImage(const std::filesystem::path& file);
    void showImageDecoded(std::uint64_t generation, const QImage& image);
    bool showPdf(const std::filesystem::path& file);
    bool showText(const std::filesystem::path& file);
    void showOther(const std::filesystem::path& file, const QString& notice = {});
    void placeOnScreen(QSize preferred, bool keepProportions = true);

    const PdfModule& pdfModule() const;

    const Strings& m_strings;
    // Null for the process's module, looked for only once a PDF is shown.
    const PdfModule* m_pdf = nullptr;
    QStackedLayout* m_layers = nullptr;
    PreviewImageStack* m_image = nullptr;
    QScrollArea* m_pagesScroll = nullptr;
    PreviewImageStack* m_pages = nullptr;
    QPlainTextEdit* m_text = nullptr;
    PreviewFileCard* m_other = nullptr;
    Kind m_kind = Kind::other;
    // Counts loads, so a decoded image that arrives after another file was
    // asked for is dropped.
    std::uint64_t m_generation = 0;
};

} // namespace pelk
