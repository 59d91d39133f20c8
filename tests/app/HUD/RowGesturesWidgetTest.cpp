/*
 * Drives pointer gestures over rows of the assembled panel and checks that no row is destroyed
 * inside its own event and that the search list still opens afterwards. SetUp builds store
 * contents, lock, controller and root view in order of dependence; TearDown takes them apart from
 * the view inwards. A case pairs an index into places() with a gesture. walk() brings the panel to
 * that place before each gesture, finds the rows afresh and passes one to perform(). Row pointers
 * hold only until settle(), which runs queued work and deferred deletions.
 */
#include "tests/app/HUD/EditingFixture.h"
#include "tests/doubles/app/NoRecentFiles.h"
#include "tests/doubles/app/ViewServices.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/QtSampleArtist.h"
#include "app/HUD/AllCardsScreenView.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/HUD/CaptureScreenView.h"
#include "app/HUD/CardRowView.h"
#include "app/HUD/CardScreenView.h"
#include "app/HUD/DropScreenView.h"
#include "app/HUD/EditScreenView.h"
#include "app/HUD/EditorFieldRow.h"
#include "app/HUD/ExternalFileRowView.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/LinkRowView.h"
#include "app/HUD/SearchListView.h"
#include "app/HUD/SectionHeaderView.h"
#include "app/HUD/TemplatesScreenView.h"
#include "app/HUD/TrashScreenView.h"
#include "app/Model/SampleCards.h"
#include "app/Services/RecentFileList.h"

#include "core/Model/SecurityScopedAccess.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace rowGesturesWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// One file the desktop recently touched, for the list's "on this computer" rows.
enum class Gesture { click, doubleClick, hoverThenClick, drag };

// The result becomes the tail of a test name, so it must stay distinct for each gesture and use
// only letters, digits and underscores.
const char* nameOf(Gesture gesture)
{
    // With no default label, the compiler can warn when a new gesture is missing here; the return
    // below covers values outside the enumerators.
    switch (gesture) {
    case Gesture::click:
        return "click";
    case Gesture::doubleClick:
        return "doubleClick";
    case Gesture::hoverThenClick:
        return "hoverThenClick";
    case Gesture::drag:
        return "drag";
    }
    return "?";
}

// Declared ahead because Place's function takes the fixture by reference before the fixture is
// defined.
class RowGesturesTest;

// A screen the panel shows, reached through the controller as a user
// reaches it, and one kind of row on it.
struct Place {
    // Appears in failure traces and, with spaces turned into underscores, in the test name, so it
    // must be unique among the places.
    const char* name;
    // Runs again before each gesture, so it must reach the screen from whatever state the previous
    // gesture left behind.
    std::function<void(RowGesturesTest&)> go;
    std::function<bool(QWidget*)> isRow;
};

// The place is an index into places(), which is rebuilt on each call, so the index stays
// meaningful only while that list keeps the same order within a run.
struct Case {
    std::size_t place;
    Gesture gesture;
};

std::vector<Place> places();

// The whole panel as the application assembles it: every screen registered
// in the factory, the root view over the real controller, its store and
// vault session on a fresh drawer seeded with the sample cards, one scratch
// text, one card in the trash and one recently touched file.
class RowGesturesTest : public VaultSessionFixture, protected PanelDesktop, public testing::WithParamInterface<Case> {
public:
    void SetUp() override
    {
        // This override replaces the base one, so the base setup has to be called by hand, before
        // the session is used below.
        VaultSessionFixture::SetUp();
        // The seeding is handed over before the unlock, and the queue is drained after it. The
        // places later look up "Passport" and "Bank Account", which nothing here adds by hand, so
        // they depend on these sample cards.
        store.setSeeding(SampleCards::seeding(artist, clock));
        ASSERT_OK(session->unlock(true));
        mainQueue.runUntilIdle();
        preferences.setTopEdgeEnabled(false);
        // The temporary stream closes at the end of this statement, so the five bytes of "notes"
        // are on disk, matching the byteSize of 5, before the recent list names the file.
        std::ofstream(dir / "notes.txt") << "notes";
        recent = std::make_unique<FixedRecentFiles>(std::vector<RecentFile>{
            RecentFile{.url = dir / "notes.txt", .name = QStringLiteral("notes.txt"), .byteSize = 5}});
        appLock = std::make_unique<AppLock>(*session, preferences, strings, authenticator, mainQueue);
        // The environment carries plain pointers to the model, the session and the recent list, so
        // these three have to outlive the controller.
        HUDController::Environment environment =
            PanelDesktop::environment(strings, mainQueue, clock, preferences, nullptr,
                                      {.languageModel = &model, .session = session.get(), .recentFiles = recent.get()});
        hud = std::make_unique<HUDController>(store, *appLock, noLessons, std::move(environment));
        // The callback reaches through hud, so TearDown clears it before the controller is
        // destroyed.
        session->setOnClose([this] { hud->releasePlaintext(); });
        ASSERT_TRUE(store.putInScratch("scratch words", false));
        // Added and deleted at once: this is what gives the trash screen a row to press.
        ASSERT_TRUE(addCard(store, "Old Locker", {field("code", "4711")}));
        ASSERT_TRUE(store.deleteCard(cardTitled("Old Locker")->id));
        mainQueue.runUntilIdle();

        // Each screen is registered before the root view is built over the factory, so whichever
        // screen a place asks for can be found.
        SearchListView::registerScreen(factory);
        AllCardsScreenView::registerScreen(factory);
        CardScreenView::registerScreen(factory);
        TemplatesScreenView::registerScreen(factory);
        TrashScreenView::registerScreen(factory);
        DropScreenView::registerScreen(factory);
        EditScreenView::registerScreen(factory);
        CaptureScreenView::registerScreen(factory);
        context.emplace(services.context({.store = &store}));
        DesignContext::attach(&window);
        root = new HUDRootView(hud->state(), hud->actions(), factory, *context, &window);
        window.resize(720, 1000);
        root->setGeometry(0, 0, 720, 1000);
        // A child counts as visible only when its window is shown; without this, rows() would find
        // nothing.
        window.show();
        settle();
    }

    // The view goes first, since it was built over the controller's state and actions, and
    // settle() runs the deletions it left while the controller still exists. The close callback is
    // cleared before hud is reset, or closing the session could call through a null pointer. The
    // lock goes before the session it refers to.
    void TearDown() override
    {
        delete root;
        settle();
        session->setOnClose({});
        hud.reset();
        appLock.reset();
        session.reset();
    }

    // The main queue, posted events and deferred deletions, as the
    // application's loop would run them between two gestures.
    void settle()
    {
        // Queued work may post events and events may queue work, so several rounds are run; the
        // fixed count of four also ends the loop if something keeps reposting itself. Deferred
        // deletions are requested by type because no event loop is running to carry them out.
        for (int i = 0; i < 4; ++i) {
            mainQueue.runUntilIdle();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Gives the first live card with this title, or null when there is none. Callers dereference
    // the result unchecked, so the title has to exist.
    SharedCard cardTitled(const std::string& title)
    {
        for (const SharedCard& c : *store.liveCards())
            if (c->title == title)
                return c;
        return nullptr;
    }

    // From wherever the last gesture left the panel: closed, then opened
    // on the search list again.
    void openSearch()
    {
        // A draft left by an editing gesture is cancelled before the panel is dismissed, so the
        // next place does not start inside an old edit.
        if (hud->state().draft())
            hud->edit().cancelEdit();
        hud->presenter().dismiss(false, false);
        settle();
        clock.advance(3600);
        hud->showSearch(false);
        settle();
        // Clears the text an earlier place searched for, which would otherwise still filter the
        // list.
        hud->presenter().setQuery(QString());
        settle();
    }

    // The rows of the place's kind now shown, top to bottom.
    std::vector<QWidget*> rows(const Place& place)
    {
        // These are plain pointers: an event or a settle() may replace the rows, so callers fetch
        // the list again rather than keep it.
        std::vector<QWidget*> found;
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (widget->isVisible() && widget->height() > 0 && place.isRow(widget))
                found.push_back(widget);
        // findChildren follows the object tree, not the screen, so sorting by global y is what
        // makes index k mean the k-th row from the top.
        std::sort(found.begin(), found.end(),
                  [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return found;
    }

    // The points of a row a user presses: its leading handle, its text,
    // its middle and its trailing actions.
    static std::vector<QPoint> points(const QWidget& row)
    {
        // A row 400 wide and 32 high gives y = 16 and x = 8, 100, 200 and 386. walk() counts on
        // exactly four points.
        const int y = row.height() / 2;
        return {QPoint(8, y), QPoint(row.width() / 4, y), QPoint(row.width() / 2, y), QPoint(row.width() - 14, y)};
    }

    // The deepest widget under `at`, where the application would deliver
    // the pointer's events, and `at` in it.
    static std::pair<QWidget*, QPoint> target(QWidget& row, QPoint at)
    {
        // childAt returns null where the row has no child, and then the row itself takes the event
        // with its coordinates unchanged.
        QWidget* child = row.childAt(at);
        QWidget* widget = child ? child : &row;
        return {widget, widget->mapFrom(&row, at)};
    }

    // Sends the gesture's events straight to the widget under the point. Any of them may destroy
    // that widget, so the guard, which turns null on destruction, is checked before each further
    // event.
    void perform(QWidget& row, QPoint at, Gesture gesture)
    {
        auto [widget, local] = target(row, at);
        QPointer<QWidget> guard(widget);
        switch (gesture) {
        case Gesture::click:
            QTest::mouseClick(widget, Qt::LeftButton, {}, local);
            break;
        case Gesture::doubleClick:
            // The first click is split into press and release so that a widget destroyed between
            // them is noticed before the double click is sent.
            QTest::mousePress(widget, Qt::LeftButton, {}, local);
            if (guard)
                QTest::mouseRelease(widget, Qt::LeftButton, {}, local);
            if (guard)
                QTest::mouseDClick(widget, Qt::LeftButton, {}, local);
            break;
        case Gesture::hoverThenClick: {
            QEnterEvent enter(QPointF(local), QPointF(widget->mapTo(widget->window(), local)),
                              QPointF(widget->mapToGlobal(local)));
            // An enter event does not travel from child to parent, so the row and the child under
            // the pointer are each sent one, outer widget first.
            QApplication::sendEvent(&row, &enter);
            if (guard && widget != &row)
                QApplication::sendEvent(widget, &enter);
            if (guard)
                QTest::mouseMove(widget, local);
            // Moves the queue on by 0.5 so that hover work due within that time runs before the
            // click; it may remove the widget, hence the check below.
            mainQueue.advance(0.5);
            QCoreApplication::sendPostedEvents();
            if (guard)
                QTest::mouseClick(widget, Qt::LeftButton, {}, local);
            break;
        }
        case Gesture::drag: {
            QTest::mousePress(widget, Qt::LeftButton, {}, local);
            for (int step = 1; step <= 6 && guard; ++step) {
                const QPoint to = local + QPoint(0, 12 * step);
                // A move changes no button but reports the left one as held. The six steps go down
                // by 12 each, ending 72 below the press, where the release follows.
                QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(widget, &move);
            }
            if (guard)
                QTest::mouseRelease(widget, Qt::LeftButton, {}, local + QPoint(0, 72));
            break;
        }
        }
    }

    // Every row of the place, each pressed at each of its points, first as
    // it stands (most rows unselected), then once more after a click has
    // selected it.
    void walk(const Place& place, Gesture gesture)
    {
        place.go(*this);
        // Taken once to bound the loops. With three rows, walk() performs 2 x 3 x 4 = 24 gestures,
        // less those whose row is no longer there.
        const std::size_t count = rows(place).size();
        ASSERT_GT(count, 0u) << place.name << " shows no row of its kind";
        for (const bool selectFirst : {false, true}) {
            for (std::size_t k = 0; k < count; ++k) {
                for (std::size_t p = 0; p < 4; ++p) {
                    SCOPED_TRACE(testing::Message() << place.name << " row " << k << " point " << p
                                                    << (selectFirst ? " selected" : " as shown"));
                    // The previous gesture may have closed the screen or opened another, so each
                    // one starts from the place again.
                    place.go(*this);
                    std::vector<QWidget*> shown = rows(place);
                    if (k >= shown.size())
                        continue;
                    // Tracks the row itself, while perform() tracks the child it presses; the
                    // check after the gesture reads null if the row was deleted during it.
                    QPointer<QWidget> row = shown[k];
                    const QPoint at = points(*row)[p];
                    if (selectFirst) {
                        auto [widget, local] = target(*row, QPoint(row->width() / 2, row->height() / 2));
                        QTest::mouseClick(widget, Qt::LeftButton, {}, local);
                        EXPECT_TRUE(row) << "the row was destroyed inside its own click";
                        settle();
                        // The selecting click may have refilled the list or left the screen, so
                        // row k is looked up again and skipped if it is gone.
                        shown = rows(place);
                        if (k >= shown.size())
                            continue;
                        row = shown[k];
                    }
                    perform(*row, at, gesture);
                    // Replaced rows go later, never inside their own event.
                    EXPECT_TRUE(row) << "the row was destroyed inside its own event";
                    settle();
                }
            }
        }
    }

    QtSampleArtist artist;
    MemoryDefaults defaults;
    // Must stay above preferences: members are initialised in declaration order, and preferences
    // is built from *layouts.
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    ScriptedAuthenticator authenticator;
    ScriptedLanguageModel model;
    std::unique_ptr<RecentFileList> recent;
    std::unique_ptr<AppLock> appLock;
    test::NoLessons noLessons{preferences};
    std::unique_ptr<HUDController> hud;
    HUDScreenFactory factory;
    ViewServices services{mainQueue, strings};
    std::optional<HUDContext> context;
    QWidget window;
    // A child of window, yet deleted explicitly in TearDown so that it goes before the controller.
    // Deleting it also detaches it from window, which then does not delete it again.
    HUDRootView* root = nullptr;
};

// Matches Row and classes derived from it, by the Qt meta-object; other widgets give null and are
// passed over.
template <class Row> std::function<bool(QWidget*)> kind()
{
    return [](QWidget* widget) { return qobject_cast<Row*>(widget) != nullptr; };
}

void searchFor(RowGesturesTest& t, const QString& query)
{
    t.openSearch();
    t.hud->presenter().setQuery(query);
    t.settle();
}

void openCard(RowGesturesTest& t, const std::string& title)
{
    t.openSearch();
    t.hud->presenter().open(*t.cardTitled(title));
    t.settle();
}

// Only builds closures and touches no panel, because the cases and their names are worked out
// before any fixture exists.
std::vector<Place> places()
{
    const auto list = [](RowGesturesTest& t) { t.openSearch(); };
    const auto query = [](RowGesturesTest& t) { searchFor(t, QStringLiteral("example")); };
    const auto scan = [](RowGesturesTest& t) { searchFor(t, QStringLiteral("passport")); };
    const auto passport = [](RowGesturesTest& t) { openCard(t, "Passport"); };
    const auto allCards = [](RowGesturesTest& t) {
        t.openSearch();
        t.hud->presenter().showAllCards(std::nullopt, std::nullopt);
        t.settle();
    };
    const auto trash = [](RowGesturesTest& t) {
        t.openSearch();
        t.hud->presenter().showTrash();
        t.settle();
    };
    const auto templates = [](RowGesturesTest& t) {
        t.openSearch();
        t.hud->presenter().showTemplates();
        t.settle();
    };
    const auto editor = [](RowGesturesTest& t) {
        openCard(t, "Bank Account");
        t.hud->edit().beginEditingOpenCard();
        t.settle();
    };
    const auto drop = [](RowGesturesTest& t) {
        t.openSearch();
        t.hud->presenter().dismiss(false, false);
        t.settle();
        // The screen is 1600 by 1000, and the second rectangle leaves out its top 30: 30 + 970 =
        // 1000. The panel was dismissed first, so the drop is what brings it back.
        t.hud->drops().prepareForDrop(
            ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)});
        t.hud->drops().receiveDrop(QStringLiteral("dropped words"));
        t.settle();
    };
    // clang-format off
    return {
        {"list card", list, kind<CardRowView>()},
        {"list scratch text", list, kind<FieldRowView>()},
        {"list section header", list, kind<SectionHeaderView>()},
        {"list recent file", list, kind<ExternalFileRowView>()},
        {"list link", list, kind<LinkRowView>()},
        {"search field", query, kind<FieldRowView>()},
        {"search card", query, kind<CardRowView>()},
        {"search attachment", scan, kind<AttachmentRowView>()},
        {"card screen field", passport, kind<FieldRowView>()},
        {"card screen attachment", passport, kind<AttachmentRowView>()},
        {"all cards", allCards, kind<CardRowView>()},
        {"trash", trash, kind<TrashRowView>()},
        {"templates", templates, kind<TemplateRowView>()},
        {"editor field", editor, kind<EditorFieldRow>()},
        {"editor attachment", [](RowGesturesTest& t) {
             openCard(t, "Passport");
             t.hud->edit().beginEditingOpenCard();
             t.settle();
         }, kind<AttachmentRowView>()},
        {"drop destination", drop, kind<DropDestinationRow>()},
    };
    // clang-format on
}

// Pairs each place with each gesture: 16 places and 4 gestures make 64 tests, and a new entry in
// places() is picked up here without further change.
std::vector<Case> cases()
{
    std::vector<Case> all;
    for (std::size_t place = 0; place < places().size(); ++place)
        for (Gesture gesture : {Gesture::click, Gesture::doubleClick, Gesture::hoverThenClick, Gesture::drag})
            all.push_back({place, gesture});
    return all;
}

// Place "list scratch text" with a drag becomes "list_scratch_text_drag", since GoogleTest does
// not accept spaces in a parameter name.
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = places()[info.param.place].name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + "_" + nameOf(info.param.gesture);
}

// Every gesture on every kind of row reaches the real controller, which
// fills the rows again, changes the selection, opens and closes screens
// from inside the row's own event: the rows' callbacks must survive it.
TEST_P(RowGesturesTest, EveryGestureOnEveryRowLeavesThePanelStanding)
{
    const Case c = GetParam();
    walk(places()[c.place], c.gesture);
    // Still answering: the list opens again and shows its rows.
    openSearch();
    EXPECT_FALSE(hud->state().rows().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, RowGesturesTest, testing::ValuesIn(cases()), caseName);

} // namespace

} // namespace rowGesturesWidgetTest
