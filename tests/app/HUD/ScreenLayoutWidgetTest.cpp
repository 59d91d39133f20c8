// The panel's screens, their footers and tooltips laid out in each language
// at 100 % and 130 %: every text a view paints is read back as it was drawn
// (its words, its box, the clip it was drawn in), and none may end in an
// ellipsis the catalogue did not write, run past what shows it, or cross
// another text.

#include "app/HUD/AllCardsScreenView.h"
#include "app/HUD/CardScreenView.h"
#include "app/HUD/EditScreenView.h"
#include "app/HUD/SearchListView.h"
#include "app/HUD/TemplatesScreenView.h"
#include "app/HUD/TrashScreenView.h"

#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDTooltip.h"
#include "app/HUD/CardRowView.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/CardTemplate.h"

#include "tests/app/Design/CatalogueTable.h"
#include "tests/app/HUD/EditScreensTesting.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/app/support/WindowMouse.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingEditActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"
#include "tests/doubles/app/ViewServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTextItem>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace pelk::screenLayoutWidgetTest {
namespace {

constexpr double scales[] = {1.0, 1.3};
constexpr AppLanguage languages[] = {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese};

const QChar ellipsis(0x2026);

// A text as a widget painted it, in the coordinates of the window tested.
struct PaintedText {
    QString text;
    QRectF box;  // its advance and its line, ascent to descent
    QRectF room; // what the widget shows of itself, within the painter's clip
    QString widget;
    // Drawn by a field the user types in, which scrolls what it holds
    // rather than wrap or shorten it.
    bool editable = false;
};

// A line edit, or a text edit or its viewport.
bool editable(const QWidget& widget)
{
    const auto textEdit = [](const QWidget* w) {
        return qobject_cast<const QPlainTextEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr;
    };
    return qobject_cast<const QLineEdit*>(&widget) != nullptr || textEdit(&widget) || textEdit(widget.parentWidget());
}

// A paint device that draws nothing and keeps every text drawn on it, with
// the box it takes and the clip it was drawn in.
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) { }
    ~TextRecorder() override = default;

    struct Item {
        QString text;
        QRectF box;
        std::optional<QRectF> clip;
    };
    std::vector<Item> items;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return int(m_size.width() * 25.4 / screen->physicalDotsPerInchX());
        case PdmHeightMM:
            return int(m_size.height() * 25.4 / screen->physicalDotsPerInchY());
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return int(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return int(screen->logicalDotsPerInchY());
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& owner) : QPaintEngine(AllFeatures), m_owner(owner) { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        Type type() const override { return User; }

        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QTransform toDevice = painter()->deviceTransform();
            // The spaces at its ends take no ink: words drawn close together
            // may overlap them.
            const QString text = item.text();
            const QFontMetricsF metrics(item.font());
            qsizetype first = 0;
            while (first < text.size() && text.at(first).isSpace())
                ++first;
            qsizetype end = text.size();
            while (end > first && text.at(end - 1).isSpace())
                --end;
            const double before = metrics.horizontalAdvance(text.left(first));
            const double after = metrics.horizontalAdvance(text.mid(end));
            const QRectF box(at.x() + before, at.y() - item.ascent(), std::max(0.0, item.width() - before - after),
                             item.ascent() + item.descent());
            Item recorded{text, toDevice.mapRect(box), std::nullopt};
            if (painter()->hasClipping())
                recorded.clip = toDevice.mapRect(painter()->clipBoundingRect());
            m_owner.items.push_back(std::move(recorded));
        }

    private:
        TextRecorder& m_owner;
    };

    QSize m_size;
    mutable Engine m_engine{*const_cast<TextRecorder*>(this)};
};

QString nameOf(const QWidget& widget)
{
    const QString name = widget.objectName();
    return QString::fromLatin1(widget.metaObject()->className()) + (name.isEmpty() ? QString() : u'#' + name);
}

// Every text the shown widgets under `root` paint, each widget drawn on its
// own so that a text is known by the widget that drew it.
std::vector<PaintedText> paintedTexts(QWidget& root)
{
    std::vector<PaintedText> texts;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (widget != &root && !widget->isVisibleTo(&root))
            continue;
        const QRect visible = widget->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;
        TextRecorder recorder(widget->size());
        widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
        const QPointF offset = widget->mapTo(&root, QPointF(0, 0));
        std::optional<std::size_t> previous;
        for (const TextRecorder::Item& item : recorder.items) {
            QRectF room = QRectF(visible);
            if (item.clip)
                room &= *item.clip;
            PaintedText text{item.text, item.box.translated(offset), room.translated(offset), nameOf(*widget),
                             editable(*widget)};
            // One text drawn in pieces (a font for each script, or a run
            // for each style) reads as one where each piece starts where the
            // one before ends, on its line.
            if (previous) {
                PaintedText& before = texts[*previous];
                if (std::abs(text.box.left() - before.box.right()) < 1.5
                    && std::abs(text.box.center().y() - before.box.center().y()) < 3) {
                    before.text += text.text;
                    before.box |= text.box;
                    before.room |= text.room;
                    continue;
                }
            }
            if (item.text.trimmed().isEmpty()) {
                previous.reset();
                continue;
            }
            texts.push_back(std::move(text));
            previous = texts.size() - 1;
        }
    }
    return texts;
}

std::string describe(const PaintedText& text)
{
    const auto rect = [](const QRectF& r) {
        return QStringLiteral("(%1,%2 %3x%4)")
            .arg(r.x(), 0, 'f', 1)
            .arg(r.y(), 0, 'f', 1)
            .arg(r.width(), 0, 'f', 1)
            .arg(r.height(), 0, 'f', 1);
    };
    return (u'"' + text.text + QStringLiteral("\" in ") + text.widget + u' ' + rect(text.box) + QStringLiteral(" room ")
            + rect(text.room))
        .toStdString();
}

// The catalogue's own texts with an ellipsis, in `language`: a text drawn
// with one is cut unless it is part of one of these.
const std::vector<QString>& writtenEllipses(AppLanguage language)
{
    static std::map<AppLanguage, std::vector<QString>> found;
    auto& texts = found[language];
    if (texts.empty()) {
        QString problem;
        const test::Table table = test::readTable(QStringLiteral(PELK_SOURCE_DIR "/app/Design/translations/pelk_")
                                                      + translationSuffix(language) + QStringLiteral(".ts"),
                                                  problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        for (const auto& [id, message] : table)
            for (const QString& text : message.texts)
                if (text.contains(ellipsis))
                    texts.push_back(text);
        texts.push_back(QString()); // read once, even where none has one
    }
    return texts;
}

bool written(const QString& text, AppLanguage language)
{
    for (const QString& own : writtenEllipses(language)) {
        // The part of the drawn text up to its ellipsis is in a catalogue
        // text that has one there too.
        const QString head = text.left(text.indexOf(ellipsis) + 1).trimmed();
        if (!own.isEmpty() && head.size() > 1 && own.contains(head))
            return true;
    }
    return false;
}

// A user's own text (a title, a value, a file name) that the view may end
// in an ellipsis where it has no room for it all: what is drawn before the
// ellipsis is the start of a word-wrapped line of one of them.
bool usersOwn(const QString& text, const std::vector<QString>& own)
{
    const QString head = text.left(text.indexOf(ellipsis)).trimmed();
    for (const QString& whole : own)
        if (!head.isEmpty() && whole.contains(head))
            return true;
    return false;
}

// What the window shows, checked: no text cut by an ellipsis the catalogue
// did not write (only the user's own texts, `own`, may be shortened so), or
// by the edges of what shows it, and no two texts over each other.
void expectLaidOut(QWidget& window, AppLanguage language, const QString& where, const std::vector<QString>& own = {})
{
    const std::vector<PaintedText> texts = paintedTexts(window);
    ASSERT_FALSE(texts.empty()) << where.toStdString() << ": nothing was drawn";
    for (const PaintedText& text : texts) {
        if (text.text.contains(ellipsis) && !written(text.text, language) && !usersOwn(text.text, own))
            ADD_FAILURE() << where.toStdString() << ": elided " << describe(text);
        // Half a pixel sideways is antialiasing, not a cut letter; a line's
        // box reaches a little past its glyphs above and below.
        if (!text.editable
            && (text.box.left() < text.room.left() - 0.5 || text.box.right() > text.room.right() + 0.5
                || text.box.top() < text.room.top() - 3 || text.box.bottom() > text.room.bottom() + 3))
            ADD_FAILURE() << where.toStdString() << ": cut " << describe(text);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            // Lines of one paragraph touch, and letters a key cap draws one by
            // one sit a pixel closer than their advance; two texts that
            // cross share more than that.
            // What shows of each; the same text drawn twice in one place
            // (a field over its own stand-in) reads as one.
            const QRectF a = texts[i].box & texts[i].room;
            const QRectF b = texts[j].box & texts[j].room;
            const QRectF both = a & b;
            const bool twice = texts[i].text == texts[j].text && (a.topLeft() - b.topLeft()).manhattanLength() < 1;
            if (!twice && both.width() > 2 && both.height() > 3)
                ADD_FAILURE() << where.toStdString() << ": " << describe(texts[i]) << " crosses " << describe(texts[j]);
        }
    }
}

// Each of `shown` is drawn whole, or, where `mayShorten`, its start is drawn
// ending in an ellipsis: none loses its end with nothing to say so (lines
// wrapped past the room of the text, never drawn).
void expectShown(QWidget& window, const std::vector<QString>& shown, const QString& where, bool mayShorten = true)
{
    QString drawn;
    for (const PaintedText& text : paintedTexts(window))
        drawn += text.text;
    drawn.remove(u' ');
    for (QString text : shown) {
        text.remove(u' ');
        bool found = drawn.contains(text);
        for (qsizetype n = text.size() - 1; mayShorten && !found && n > 0; --n)
            found = drawn.contains(text.left(n) + ellipsis);
        EXPECT_TRUE(found) << where.toStdString() << ": \"" << text.toStdString() << "\" lost its end";
    }
}

QString caseName(AppLanguage language, double scale)
{
    return QStringLiteral("%1-%2").arg(rawValue(language)).arg(int(std::lround(scale * 100)));
}

StashField field(const std::string& name, const std::string& value, FieldType type = FieldType::text,
                 bool sensitive = false)
{
    StashField f;
    f.id = Uuid::random();
    f.name = name;
    f.value = value;
    f.type = type;
    f.isSensitive = sensitive;
    return f;
}

StashAttachment attachment(const std::string& fileName, const char* type, std::int64_t bytes)
{
    StashAttachment a;
    a.id = Uuid::random();
    a.fileName = fileName;
    a.title = fileName;
    a.contentType = ContentType::fromIdentifier(type);
    a.byteSize = bytes;
    return a;
}

// Cards as a user keeps them: titles long and short, several kinds of field,
// files.
std::vector<StashCard> cards()
{
    std::vector<StashCard> result;
    const auto add = [&](const std::string& title, std::vector<StashField> fields,
                         std::vector<StashAttachment> files = {}) {
        StashCard card;
        card.id = Uuid::random();
        card.title = title;
        card.fields = std::move(fields);
        card.attachments = std::move(files);
        result.push_back(std::move(card));
    };
    add("Passport",
        {field("Passport No.", "123456789", FieldType::identifier, true), field("English Name", "EXAMPLE JANE"),
         field("Expiration", "2032/04/17", FieldType::date)},
        {attachment("Passport scan.png", "public.png", 1)});
    add("Residence permit and the papers that go with it",
        {field("Permit number", "RP-2231-0098-11", FieldType::identifier, true),
         field("Issuing office", "Immigration Office, Second Floor, Window 4"),
         field("Renewal site", "https://www.immigration.example.org/renew", FieldType::url)},
        {attachment("Residence permit, both sides, scanned at 600 dpi.pdf", "com.adobe.pdf", 1'250'000),
         attachment("Photo.jpg", "public.jpeg", 999)});
    add("Bank Account",
        {field("Account", "0012-3456-789", FieldType::identifier, true), field("Branch", "Main Street"),
         field("Phone", "+1 555 0100", FieldType::phone), field("E-mail", "help@bank.example", FieldType::email)});
    return result;
}

// Every text of the cards the user wrote.
std::vector<QString> ownTexts(const std::vector<StashCard>& list)
{
    std::vector<QString> own;
    for (const StashCard& card : list) {
        own.push_back(QString::fromStdString(card.title));
        for (const StashField& f : card.fields) {
            own.push_back(QString::fromStdString(f.name));
            own.push_back(QString::fromStdString(f.value));
        }
        for (const StashAttachment& a : card.attachments)
            own.push_back(QString::fromStdString(a.fileName));
    }
    return own;
}

HUDRows cardRows(const std::vector<StashCard>& list)
{
    HUDRows rows;
    for (const StashCard& card : list)
        rows.push_back(HUDRow{HUDRow::Card{std::make_shared<const StashCard>(card)}});
    return rows;
}

HUDRows rowsOf(const StashCard& card)
{
    HUDRows rows;
    for (const StashField& f : card.fields)
        rows.push_back(HUDRow{HUDRow::Field{card.id, f}});
    for (const StashAttachment& a : card.attachments)
        rows.push_back(HUDRow{HUDRow::Attachment{card.id, a}});
    return rows;
}

// A screen of the panel in one language at one size, over a recording
// controller whose selection moves the state, in a window as wide as the
// panel's body.
struct Screen {
    Screen(AppLanguage language, double scale, HUDScreen screen, HUDRows rows)
        : scale(scale)
        , strings(language)
        , state(queue, HUDState::Presentation{QStringLiteral("Ctrl+Alt+Space"), scale, language})
    {
        state.setScreen(screen);
        state.setRows(HUDRowList(std::move(rows)));
        state.setSelectedIndex(0);
        actions.onSelect = [this](int index) { state.setSelectedIndex(index); };
        DesignContext::attach(&root)->setScale(scale);
    }

    int width() const { return int(std::ceil(520 * scale)); }

    // Lays `view` out at the body's width, as tall as it asks.
    void show(QWidget* view)
    {
        root.show();
        // Twice: the rows are built once the view is shown, and their
        // heights then decide the view's.
        for (int i = 0; i < 2; ++i) {
            view->setGeometry(0, 0, width(), view->heightForWidth(width()));
            root.resize(width(), view->height());
            settle();
        }
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            queue.runUntilIdle();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    double scale;
    test::ManualMainQueue queue;
    test::ManualClock clock;
    Strings strings;
    HUDState state;
    test::RecordingActions<test::RecordingEditActions, test::RecordingListActions, test::RecordingPanelActions> actions;
    test::ViewServices services{queue, strings};
    HUDTooltip tooltip{queue, [](const QWidget*) { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); }, false};
    HUDContext context = services.context({.tooltip = &tooltip});
    QWidget root;
};

} // namespace

// All cards with the pointer on a row (its actions showing), the second row
// armed by a click on its trash button, and the footer.
TEST(ScreenLayoutWidgetTest, AllCardsWithARowArmedByAClick)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            const QString name = QStringLiteral("all-cards-") + caseName(language, scale);
            SCOPED_TRACE(name.toStdString());
            const std::vector<StashCard> list = cards();
            Screen s(language, scale, HUDScreen::allCards, cardRows(list));
            // The trash button's chord arms the card, as the controller does.
            s.context.performShortcut = [&](const ShortcutChord&) { s.state.setPurgeArmed(list[1].id); };
            auto* view = new AllCardsScreenView(s.state, s.actions, s.context, &s.root);
            s.show(view);
            auto* hovered = qobject_cast<CardRowView*>(view->rowView(0));
            auto* armed = qobject_cast<CardRowView*>(view->rowView(1));
            ASSERT_TRUE(hovered && armed);
            hovered->setHovering(true);
            armed->setHovering(true);
            const auto actions = armed->geometryNow().actions;
            ASSERT_EQ(actions.size(), 3u);
            QTest::mouseClick(armed, Qt::LeftButton, {}, actions[1].center().toPoint());
            s.show(view);
            armed = qobject_cast<CardRowView*>(view->rowView(1));
            ASSERT_TRUE(armed);
            EXPECT_EQ(armed->model().detail.text, s.strings.say("armedToTrashByClick"));
            expectLaidOut(s.root, language, name, ownTexts(list));
            // The pointer resting on an action: its keys, whole, just under it.
            const auto model = hovered->model();
            const auto places = hovered->geometryNow().actions;
            ASSERT_EQ(places.size(), model.actions.size());
            for (std::size_t i = 0; i < places.size(); ++i) {
                test::mouseAt(*hovered, QEvent::MouseMove, hovered->mapTo(&s.root, places[i].center()), Qt::NoButton);
                s.queue.advance(MainQueue::Seconds(1));
                QCoreApplication::processEvents();
                ASSERT_TRUE(s.tooltip.isShown()) << model.actions[i].help.toStdString();
                const QWidget& tip = *s.tooltip.panel();
                EXPECT_NEAR(tip.geometry().center().x(), hovered->mapToGlobal(places[i].center()).x(), 1);
                EXPECT_GE(tip.geometry().top(), hovered->mapToGlobal(places[i].bottomLeft()).y());
                expectShown(*s.tooltip.panel(), {model.actions[i].help}, name + QStringLiteral("-tooltip"), false);
            }
            test::mouseAt(*hovered, QEvent::MouseMove, hovered->mapTo(&s.root, QPointF(4, 4)), Qt::NoButton);
            EXPECT_FALSE(s.tooltip.isShown()) << "the tooltip stays off the action";
            std::vector<QString> titles;
            for (const StashCard& card : list)
                titles.push_back(QString::fromStdString(card.title));
            expectShown(s.root, titles, name);
            test::saveScreenshot(test::grab(s.root), QStringLiteral("layout-") + name);
        }
    }
}

// The search list with a row of every kind, first with a sensitive field
// selected, then a file: rows, section titles, links and the footer.
TEST(ScreenLayoutWidgetTest, TheSearchListWithEveryKindOfRow)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            const QString name = QStringLiteral("search-") + caseName(language, scale);
            SCOPED_TRACE(name.toStdString());
            const std::vector<StashCard> list = cards();
            const Strings strings(language);
            HUDRows rows;
            rows.push_back(HUDRow{HUDRow::SectionHeader{strings.say("sectionFields")}});
            for (const StashField& f : list[1].fields)
                rows.push_back(HUDRow{HUDRow::Field{list[1].id, f}});
            rows.push_back(HUDRow{HUDRow::SectionHeader{strings.say("sectionFiles")}});
            for (const StashAttachment& a : list[1].attachments)
                rows.push_back(HUDRow{HUDRow::Attachment{list[1].id, a}});
            RecentFile file;
            file.url = "/home/ada/Documents/Tax return 2025, the final version sent to the office.pdf";
            file.name = QStringLiteral("Tax return 2025, the final version sent to the office.pdf");
            rows.push_back(HUDRow{HUDRow::ExternalFile{file}});
            rows.push_back(HUDRow{HUDRow::SectionHeader{strings.say("sectionCards")}});
            for (const HUDRow& card : cardRows(list))
                rows.push_back(card);
            rows.push_back(HUDRow{HUDRow::AllCardsLink{1234}});
            rows.push_back(HUDRow{HUDRow::TrashLink{1}});
            Screen s(language, scale, HUDScreen::search, rows);
            s.state.setQuery(QStringLiteral("permit"));
            s.state.setSelectedIndex(1);
            auto* view = new SearchListView(s.state, s.actions, s.actions, s.context, &s.root);
            s.show(view);
            std::vector<QString> own = ownTexts(list);
            own.push_back(file.name);
            expectLaidOut(s.root, language, name + QStringLiteral("-field"), own);
            test::saveScreenshot(test::grab(s.root), QStringLiteral("layout-") + name);
            s.state.setSelectedIndex(int(list[1].fields.size()) + 2);
            s.show(view);
            expectLaidOut(s.root, language, name + QStringLiteral("-file"), own);
        }
    }
}

// A card with a sensitive field selected, and then its long file: the rows,
// the thumbnails' names and the footer's hints.
TEST(ScreenLayoutWidgetTest, ACardWithItsFieldsAndFiles)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            const QString name = QStringLiteral("card-") + caseName(language, scale);
            SCOPED_TRACE(name.toStdString());
            const std::vector<StashCard> list = cards();
            const StashCard& card = list[1];
            Screen s(language, scale, HUDScreen::card, rowsOf(card));
            s.actions.openCardValue = std::make_shared<const StashCard>(card);
            s.state.setOpenCardID(card.id);
            auto* view = new CardScreenView(s.state, s.actions, s.actions, s.context, &s.root);
            s.show(view);
            expectLaidOut(s.root, language, name + QStringLiteral("-field"), ownTexts(list));
            test::saveScreenshot(test::grab(s.root), QStringLiteral("layout-") + name);
            s.state.setSelectedIndex(int(card.fields.size()));
            s.actions.selectedRowValue = s.state.selectedRow();
            s.show(view);
            expectLaidOut(s.root, language, name + QStringLiteral("-file"), ownTexts(list));
        }
    }
}

// The trash with one card armed for deletion, and the templates.
TEST(ScreenLayoutWidgetTest, TheTrashAndTheTemplates)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            const QString name = caseName(language, scale);
            SCOPED_TRACE(name.toStdString());
            const std::vector<StashCard> list = cards();
            HUDRows trashed;
            for (const StashCard& card : list) {
                TrashedCard entry;
                entry.card = card;
                entry.deletedAt = Date{1'750'000'000 - 3 * 86400};
                trashed.push_back(HUDRow{HUDRow::Trashed{std::make_shared<const TrashedCard>(entry)}});
            }
            {
                Screen s(language, scale, HUDScreen::trash, trashed);
                s.clock.set(Date{1'750'000'000});
                s.state.setPurgeArmed(list[1].id);
                auto* view = new TrashScreenView(s.state, s.actions, s.context, s.clock, &s.root);
                s.show(view);
                expectLaidOut(s.root, language, QStringLiteral("trash-") + name, ownTexts(list));
                test::saveScreenshot(test::grab(s.root), QStringLiteral("layout-trash-") + name);
            }
            {
                HUDRows templates;
                // A template's list of fields is a summary, shortened where
                // it runs long.
                std::vector<QString> summaries;
                const Strings strings(language);
                for (const CardTemplate& cardTemplate : CardTemplate::all(strings)) {
                    templates.push_back(HUDRow{HUDRow::Template{cardTemplate}});
                    summaries.push_back(TemplateRowView::detail(strings, cardTemplate));
                }
                Screen s(language, scale, HUDScreen::templates, templates);
                auto* view = new TemplatesScreenView(s.state, s.actions, s.actions, s.context, &s.root);
                s.show(view);
                expectLaidOut(s.root, language, QStringLiteral("templates-") + name, summaries);
                test::saveScreenshot(test::grab(s.root), QStringLiteral("layout-templates-") + name);
            }
        }
    }
}

DraftField draftField(const std::string& name, const std::string& value, FieldType type, bool sensitive, bool favorite)
{
    DraftField f = DraftField::blank();
    f.name = name;
    f.value = value;
    f.type = type;
    f.isSensitive = sensitive;
    f.isFavorite = favorite;
    return f;
}

// The editor on a card with fields of several kinds, a sensitive one and a
// favourite among them, the focus on a field's value.
TEST(ScreenLayoutWidgetTest, TheEditor)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            const QString name = QStringLiteral("editor-") + caseName(language, scale);
            SCOPED_TRACE(name.toStdString());
            test::ManualMainQueue queue;
            Strings strings(language);
            HUDState state(queue, HUDState::Presentation{QStringLiteral("Ctrl+Alt+Space"), scale, language});
            test::RecordingActions<test::RecordingEditActions, test::RecordingListActions, test::RecordingWatchActions>
                actions;
            test::ViewServices services{queue, strings};
            HUDContext context = services.context();
            QWidget root;
            DesignContext::attach(&root)->setScale(scale);
            state.setScreen(HUDScreen::edit);
            auto* view = test::makeEditScreen<EditScreenView>(state, actions, context, &root);
            const std::vector<DraftField> fields = {
                draftField("Passport No.", "123456789", FieldType::identifier, true, true),
                draftField("Issuing office and the window to go to", "Immigration Office, Second Floor, Window 4",
                           FieldType::text, false, false),
                draftField("Expiration", "2032/04/17", FieldType::date, false, true),
                draftField("Renewal site", "https://www.immigration.example.org/renew", FieldType::url, true, false),
            };
            EditDraft draft;
            draft.title = "Residence permit and the papers that go with it";
            draft.keywords = "passport, travel, permit";
            draft.fields = fields;
            draft.focus = EditFocus::fieldValue(fields[1].id);
            state.setDraft(draft);
            const int width = int(std::ceil(520 * scale));
            root.resize(width, int(std::ceil(700 * scale)));
            view->setGeometry(0, 0, width, root.height());
            root.show();
            test::settleScreens(queue);
            QCoreApplication::processEvents();
            std::vector<QString> own = {QString::fromStdString(draft.title), QString::fromStdString(draft.keywords)};
            for (const DraftField& f : fields) {
                own.push_back(QString::fromStdString(f.name));
                own.push_back(QString::fromStdString(f.value));
            }
            expectLaidOut(root, language, name, own);
            test::saveScreenshot(test::grab(root), QStringLiteral("layout-") + name);
        }
    }
}

// Every footer of the panel's screens, as wide as the panel, beside "esc",
// and the editors' with their save button; then a message with advice,
// which wraps and keeps all its words.
TEST(ScreenLayoutWidgetTest, EveryFooterAndItsMessages)
{
    const char* const footers[] = {
        "allCardsFooter",      "captureFooter",       "captureFooterEmpty",         "captureFooterScratch",
        "cardFooterEmpty",     "cardFooterFields",    "cardFooterOnFile",           "editFooter",
        "editFooterOnField",   "editFooterOnFile",    "editFooterOnValue",          "scratchEditFooter",
        "scratchFooterOnFile", "scratchFooterOnText", "searchFooterNoMatches",      "searchFooterOnCard",
        "searchFooterOnField", "searchFooterOnFile",  "searchFooterOnExternalFile", "trashFooter",
    };
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            SCOPED_TRACE(caseName(language, scale).toStdString());
            const Strings strings(language);
            test::ManualMainQueue queue;
            HUDTooltip tooltip(
                queue, [](const QWidget*) { return std::optional<QRectF>(); }, false);
            QWidget window;
            DesignContext::attach(&window)->setScale(scale);
            auto* footer = new FooterView(strings, tooltip, &window);
            const int width = int(std::ceil(520 * scale));
            const auto lay = [&] {
                footer->setGeometry(0, 0, width, footer->heightForWidth(width));
                window.resize(footer->size());
                window.show();
                QCoreApplication::processEvents();
            };
            for (const char* id : footers) {
                for (const bool editing : {false, true}) {
                    const QString name = QStringLiteral("footer-%1%2-%3")
                                             .arg(QLatin1String(id), editing ? QStringLiteral("-save") : QString(),
                                                  caseName(language, scale));
                    std::optional<FooterAction> save;
                    if (editing)
                        save = FooterAction{strings.say("saveAction"), QStringLiteral("Ctrl+\u21A9"), [] {}};
                    footer->setContent(strings.say(id), QStringLiteral("esc"), std::nullopt, save);
                    lay();
                    expectLaidOut(window, language, name);
                }
            }
            const QString advice = strings.say("couldNotOpenFile.noOpener");
            footer->setContent(strings.say("cardFooterOnFile"), QStringLiteral("esc"), advice);
            lay();
            const QString name = QStringLiteral("footer-message-") + caseName(language, scale);
            expectLaidOut(window, language, name);
            expectShown(window, {advice}, name, false);
            test::saveScreenshot(test::grab(window), QStringLiteral("layout-") + name);
        }
    }
}

// The tooltips the panel's controls show: the keys of the editor's badges
// and rows, and the band's buttons with their shortcuts.
TEST(ScreenLayoutWidgetTest, Tooltips)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            SCOPED_TRACE(caseName(language, scale).toStdString());
            const Strings strings(language);
            test::ManualMainQueue queue;
            HUDTooltip tooltip(
                queue, [](const QWidget*) { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); }, false);
            QWidget anchor;
            DesignContext::attach(&anchor)->setScale(scale);
            anchor.setGeometry(600, 100, 40, 20);
            anchor.show();
            const QString texts[] = {
                QStringLiteral("Ctrl+Alt+T"),
                QStringLiteral("Ctrl+Shift+M"),
                QStringLiteral("Ctrl+Backspace"),
                strings.say("newCardTooltip"),
                strings.say("editCardTooltip"),
                strings.scratchpadTooltip(QStringLiteral("Ctrl+Alt+Shift+Super+Space")),
            };
            for (const QString& text : texts) {
                const QString name = QStringLiteral("tooltip-%1-%2").arg(text, caseName(language, scale));
                tooltip.schedule(text, &anchor);
                queue.advance(MainQueue::Seconds(1));
                QCoreApplication::processEvents();
                ASSERT_TRUE(tooltip.isShown()) << name.toStdString();
                expectLaidOut(*tooltip.panel(), language, name);
                expectShown(*tooltip.panel(), {text}, name, false);
                tooltip.hide();
            }
        }
    }
}

} // namespace pelk::screenLayoutWidgetTest
