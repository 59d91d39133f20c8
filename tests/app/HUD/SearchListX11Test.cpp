/*
 * Drives one selection through a private X server, from mouse press to what another program would
 * read. The drag lands on a revealed row of the list, the list reports the selected part through
 * its copy action, the clipboard service puts it on the system clipboard, and the test reads both
 * X selections back. The state, the clipboard service and the view services share one manual
 * queue. The list has to be shown and settled before the drag, because the pointer's screen
 * coordinates come from the row's geometry.
 */
#include "app/Design/Strings.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/SearchListView.h"
#include "app/HUD/State/HUDState.h"
#include "app/Platform/Linux/QtSystemClipboard.h"
#include "app/Services/ClipboardService.h"

#include "app/Design/Widgets/DesignContext.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/XClients.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace pelk::searchListX11Test {
namespace {

const QString clipboard = QStringLiteral("clipboard");
const QString primary = QStringLiteral("primary");

// A new user opens the panel, reveals a password and drags across part of
// it with the real pointer of a private X server: the part is on CLIPBOARD,
// marked for password managers, and never in PRIMARY.
TEST(SearchListX11Test, SelectingPartOfARevealedSecretCopiesItMarkedAndNeverToPrimary)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no private X server (Xvfb)";
    for (const char* program : {"xclip", "xdotool"})
        if (!test::haveProgram(QString::fromLatin1(program)))
            GTEST_SKIP() << program << " is missing";

    QClipboard* system = QGuiApplication::clipboard();
    // Both selections start empty, so whatever is found in them later comes from the drag and not
    // from earlier content.
    system->clear(QClipboard::Clipboard);
    system->clear(QClipboard::Selection);
    test::ManualMainQueue queue;
    QtSystemClipboard systemClipboard(*system);
    ClipboardService service(systemClipboard, queue);

    HUDState state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english});
    StashField secret;
    secret.id = Uuid::random();
    secret.name = "Password";
    secret.value = "correcthorsebattery";
    secret.isSensitive = true;
    state.setScreen(HUDScreen::search);
    // The field is the only row, which is why the test later asks the list for row 0.
    state.setRows(HUDRowList(HUDRows{HUDRow{HUDRow::Field{Uuid::random(), secret}}}));
    state.reveal(secret.id, 10);
    test::RecordingActions<test::RecordingListActions, test::RecordingPanelActions> actions;
    // The recorder is wired back to the real state and service, so the press moves the selection
    // and the copy really reaches X instead of only being noted.
    actions.onSelect = [&](int index) { state.setSelectedIndex(index); };
    actions.onCopyText = [&](const QString& text, bool sensitive) { service.copy(text, sensitive); };
    const Strings strings{AppLanguage::english};
    test::ViewServices services(queue, strings);
    HUDContext context = services.context();

    QWidget window;
    DesignContext::attach(&window);
    window.setGeometry(40, 40, 520, 200);
    auto* list = new SearchListView(state, actions, actions, context, &window);
    list->setGeometry(0, 0, 520, list->heightForWidth(520));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->settle();
    auto* row = qobject_cast<FieldRowView*>(list->rowView(0));
    ASSERT_TRUE(row);
    const QRectF value = row->geometryNow().value;
    // The drag stops 60 pixels into the value, so the value must be wider than that, or the
    // pointer would leave it and the whole secret could be selected.
    ASSERT_GT(value.width(), 60);

    // From the value's start to about its middle.
    const int y = int(value.center().y());
    const QPoint from = row->mapToGlobal(QPoint(int(value.left()) + 1, y));
    const QPoint to = row->mapToGlobal(QPoint(int(value.left() + 60), y));
    const auto n = [](int v) { return QString::number(v); };
    // A single client does the whole gesture. With --sync each move is finished before the next
    // step, so the button goes down at the start point and up at the end point.
    ASSERT_TRUE(
        test::runClient(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), n(from.x()),
                                                    n(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                                                    QStringLiteral("mousemove"), QStringLiteral("--sync"), n(to.x()),
                                                    n(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")})
            .has_value());
    // The client may end before Qt has read its events, so this wait keeps the event loop running
    // until the clipboard is ours.
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemClipboard.ownsContents(); }, 20000));

    const auto text = test::readSelection(clipboard, QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isEmpty());
    // Strictly shorter than the 19 characters of the value: copying the whole secret fails here,
    // while an empty copy fails on the check before.
    EXPECT_LT(text->size(), qsizetype(secret.value.size()));
    EXPECT_TRUE(QByteArray::fromStdString(secret.value).startsWith(*text));
    EXPECT_EQ(test::readSelection(clipboard, QString::fromLatin1(ClipboardService::passwordManagerHintType)),
              QByteArrayLiteral("secret"));
    // An owner of any format answers TARGETS, so no answer shows that PRIMARY has no owner at all,
    // not merely that it holds no text.
    EXPECT_EQ(test::readSelection(primary, QStringLiteral("TARGETS")), std::nullopt);
    EXPECT_FALSE(system->ownsSelection());
    // The expected call is built from the text read back through X, so the action and the
    // clipboard must agree on the same part, and the use is recorded after the copy.
    EXPECT_EQ(actions.calls.at(1), "copyText(" + text->toStdString() + ",sensitive)");
    EXPECT_EQ(actions.calls.at(2), "recordUse(" + secret.id.toString() + ")");
}

} // namespace
} // namespace pelk::searchListX11Test
