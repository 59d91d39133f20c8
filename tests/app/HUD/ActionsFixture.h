#pragma once

#include "app/Design/Strings.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/ClipboardService.h"

#include "core/Attachments/VaultAttachmentStore.h"

#include "tests/app/Model/VaultSessionFixture.h"
#include "tests/doubles/app/NoLessons.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/MemorySystemClipboard.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pelk::test {

// The panel's controller over a real drawer, store, vault session and
// attachment store, with a clipboard in memory behind the real clipboard
// service, the real attachment activities (their lease queue decrypts on
// its own threads), and the desktop and the panel window as doubles.
// Nothing posted to the main queue runs until a test runs it; the opener
// of files and links answers `opens` and records what it was given.
class ActionsFixture : public VaultSessionFixture, protected PanelDesktop {
protected:
    void SetUp() override
    {
        VaultSessionFixture::SetUp();
        ASSERT_OK(session->unlock(true));
        preferences.setTopEdgeEnabled(false);
        appLock = std::make_unique<AppLock>(*session, preferences, strings, authenticator, mainQueue);
    }

    void TearDown() override
    {
        if (hud)
            hud->list().cancelPendingLease();
        hudActivities.leaseQueue().waitForDone();
        mainQueue.runUntilIdle();
        session->setOnPurge({});
        hud.reset();
        appLock.reset();
        session.reset();
    }

    // The controller over no lessons, or over `onboarding`.
    HUDController& make() { return make(noLessons); }
    HUDController& make(HUDOnboarding& onboarding)
    {
        HUDController::Environment environment = PanelDesktop::environment(
            strings, mainQueue, clock, preferences, nullptr,
            {.activities = &hudActivities, .clipboard = &clipboardService, .session = session.get()});
        hud = std::make_unique<HUDController>(store, *appLock, onboarding, std::move(environment));
        hud->list().setOpenURL([this](const QUrl& url) {
            opened.push_back(url);
            return opens;
        });
        session->setOnPurge([this] { hud->releasePlaintext(); });
        mainQueue.runUntilIdle();
        return *hud;
    }

    // Opens the panel on search and lets the slide end.
    void openPanel()
    {
        hud->showSearch(false);
        window.finishSlide();
        mainQueue.runUntilIdle();
    }

    HUDState& state() { return hud->state(); }
    std::optional<QString> footer() { return hud->state().footerMessage(); }

    SharedCard addCard(const std::string& title, std::vector<StashField> fields = {})
    {
        const SharedCard made = store.createCard(title);
        EXPECT_TRUE(made);
        if (!fields.empty()) {
            StashCard edited = *made;
            edited.fields = std::move(fields);
            EXPECT_TRUE(store.save(edited));
        }
        return store.card(made->id);
    }

    static StashField field(std::string name, std::string value, bool sensitive = false)
    {
        return StashField{
            .id = Uuid::random(), .name = std::move(name), .value = std::move(value), .isSensitive = sensitive};
    }

    // A card holding one sealed file of `bytes`, through the store.
    std::pair<SharedCard, StashAttachment> addCardWithFile(const std::string& title, const std::string& name,
                                                           const std::string& bytes)
    {
        const SharedCard card = addCard(title);
        const std::filesystem::path source = dir / name;
        std::ofstream(source, std::ios::binary) << bytes;
        store.attachWithResult({PendingAttachment::make(source, nullptr, *securityScopes)}, card->id, false,
                               [](const AttachmentIntakeResult&) {});
        for (int i = 0; i < 3; ++i) {
            activities.drainIntakes();
            mainQueue.runUntilIdle();
        }
        const SharedCard stored = store.card(card->id);
        EXPECT_EQ(stored->attachments.size(), 1u);
        return {stored, stored->attachments.front()};
    }

    // Shows the rows of a card on the card screen, the selection on `rowID`.
    void showCard(const StashCard& card, const std::optional<QString>& rowID = std::nullopt)
    {
        hud->presenter().open(card);
        if (rowID)
            hud->list().select(static_cast<int>(*state().rows().indexOf(*rowID)));
    }

    // Where the row is; -1 (and a failure) when the list lacks it.
    int indexOf(const HUDRow& row)
    {
        const std::optional<std::size_t> index = state().rows().indexOf(row.id());
        EXPECT_TRUE(index) << row.id().toStdString();
        return index ? static_cast<int>(*index) : -1;
    }

    // Types `query` into the search field.
    void search(const QString& query)
    {
        state().setQuery(query);
        mainQueue.runUntilIdle();
    }

    // Lets every lease job end and its result arrive.
    void settleLeases()
    {
        for (int i = 0; i < 3; ++i) {
            hudActivities.leaseQueue().waitForDone();
            mainQueue.runUntilIdle();
        }
    }

    // The decrypted copies on disk now.
    std::vector<std::filesystem::path> plaintextFiles() const
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(dir / "tmp", error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file())
                files.push_back(it->path());
        }
        return files;
    }

    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    ScriptedAuthenticator authenticator;
    MemorySystemClipboard systemClipboard;
    ClipboardService clipboardService{systemClipboard, mainQueue};
    AttachmentActivities hudActivities{mainQueue, clock, strings};
    std::vector<QUrl> opened;
    bool opens = true;
    std::unique_ptr<AppLock> appLock;
    test::NoLessons noLessons{preferences};
    std::unique_ptr<HUDController> hud;
};

} // namespace pelk::test
