#include "app/HUD/CardScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/PanelButton.h"
#include "app/Design/Widgets/QuietButton.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/SoleImageView.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"
#include "app/Services/HotKeyRegistry.h"
#include "core/Model/SyncValue.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/Model/StoreFixture.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/ManualHotKeyBackend.h"
#include "tests/doubles/app/ControllerParts.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pelk::cardScreenStoreWidgetTest {
namespace {

using namespace pelk::test;

constexpr double day = 24 * 60 * 60;

// The card screen over the real controller and a store over a real drawer.
class CardScreenStoreTest : public StoreFixture, protected PanelDesktop, protected ControllerParts {
protected:
    CardScreenStoreTest() : ControllerParts(mainQueue) { }

    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        const QRect geometry(0, 0, 1600, 1000);
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), geometry, geometry}});
        appLock = std::make_unique<AppLock>(session, preferences, strings, authenticator, mainQueue);
        HUDController::Environment environment =
            PanelDesktop::environment(strings, mainQueue, clock, preferences, nullptr, {.hotKeys = &registry});
        hud = std::make_unique<HUDController>(store, *appLock, noLessons, std::move(environment));
        mainQueue.runUntilIdle();
        context.emplace(services.context({.store = &store}));
        DesignContext::attach(&root);
    }

    void TearDown() override
    {
        delete view;
        hud.reset();
        appLock.reset();
        StoreFixture::TearDown();
    }

    CardScreenView* show(const Uuid& cardID)
    {
        hud->presenter().open(*store.card(cardID));
        view = new CardScreenView(hud->state(), hud->list(), hud->presenter(), *context, &root);
        root.resize(520, 700);
        view->setGeometry(0, 0, 520, view->heightForWidth(520));
        root.show();
        QCoreApplication::sendPostedEvents();
        return view;
    }

    // A text that a sync replaced, as the sync side records it.
    void recordReplaced(const Uuid& fieldID, const std::string& name, const std::string& text)
    {
        exec("INSERT OR REPLACE INTO syncOverwritten (entity, id, name, value, overwrittenAt, byDevice) "
             "VALUES ('field', ?, ?, ?, ?, 'other')",
             fieldID.lower(), name, SyncValue::string(text).encode(), clock.now().addingSeconds(-day).toMillis());
    }

    // A card whose first field's value a sync replaced ("mine" by "theirs").
    StashCard syncedCard()
    {
        StashCard c = card("Login", {field("user", "mine"), field("pin", "1")});
        EXPECT_TRUE(store.save(c));
        StashCard synced = stored(c.id);
        synced.fields[0].value = "theirs";
        EXPECT_OK(repository->update(synced));
        recordReplaced(c.fields[0].id, "value", "mine");
        store.reloadAfterSync();
        return c;
    }

    std::unique_ptr<AppLock> appLock;
    std::unique_ptr<HUDController> hud;
    ViewServices services{mainQueue, strings};
    std::optional<HUDContext> context;
    QWidget root;
    CardScreenView* view = nullptr;
};

TEST_F(CardScreenStoreTest, RestoreWritesTheOldValueBackAndTheNoteGoes)
{
    const StashCard c = syncedCard();
    CardScreenView* screen = show(c.id);
    const auto restores = screen->findChildren<PanelButton*>();
    ASSERT_EQ(restores.size(), 1);
    test::saveScreenshot(test::grab(*screen), QStringLiteral("card-screen-note"));
    QTest::mouseClick(restores.front(), Qt::LeftButton, {}, restores.front()->rect().center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored(c.id).fields[0].value, "mine");
    EXPECT_FALSE(store.overwritten().contains(c.fields[0].id));
    EXPECT_TRUE(screen->findChildren<PanelButton*>().isEmpty());
}

TEST_F(CardScreenStoreTest, DismissForgetsTheNoteAndKeepsTheValue)
{
    const StashCard c = syncedCard();
    CardScreenView* screen = show(c.id);
    QuietButton* dismiss = nullptr;
    for (QuietButton* button : screen->findChildren<QuietButton*>())
        if (button->text() == strings.say("syncOverwrittenDismiss"))
            dismiss = button;
    ASSERT_TRUE(dismiss);
    StoreEvents events(store);
    QTest::mouseClick(dismiss, Qt::LeftButton, {}, dismiss->rect().center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(events.overwrittenChanges, 1);
    EXPECT_EQ(stored(c.id).fields[0].value, "theirs");
    EXPECT_TRUE(screen->findChildren<PanelButton*>().isEmpty());
}

TEST_F(CardScreenStoreTest, ACardOfOneImageShowsItAndAFieldTurnsItIntoRows)
{
    StashCard c = card("Photo");
    ASSERT_TRUE(store.save(c));
    // A wide picture, taken in as the panel takes a dropped file.
    const auto path = dir / "files" / "photo.png";
    std::filesystem::create_directories(path.parent_path());
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
    store.attachWithResult({PendingAttachment::make(path, nullptr, *securityScopes)}, c.id, false, {});
    activities.drainIntakes();
    mainQueue.runUntilIdle();
    ASSERT_EQ(stored(c.id).attachments.size(), 1u);
    const StashAttachment image = stored(c.id).attachments.front();
    CardScreenView* screen = show(c.id);
    auto* sole = qobject_cast<SoleImageView*>(screen->soleImage());
    ASSERT_TRUE(sole);
    EXPECT_EQ(sole->inputs().image, image);
    EXPECT_TRUE(sole->inputs().isSelected) << hud->state().selectedIndex() << " of " << hud->state().rows().size();
    test::saveScreenshot(test::grab(*screen), QStringLiteral("card-screen-sole-image"));

    StashCard grown = stored(c.id);
    grown.fields.push_back(field("Place", "Lisbon"));
    ASSERT_TRUE(store.save(grown));
    hud->presenter().open(*store.card(c.id));
    EXPECT_EQ(screen->soleImage(), nullptr);
    EXPECT_TRUE(qobject_cast<FieldRowView*>(screen->row(0)));
}

} // namespace
} // namespace pelk::cardScreenStoreWidgetTest
