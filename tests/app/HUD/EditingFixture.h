#pragma once

#include "app/Design/Strings.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"

#include "tests/app/Model/VaultSessionFixture.h"
#include "tests/doubles/app/NoLessons.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"
#include "tests/doubles/app/ScriptedLanguageModel.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pelk::test {

inline StashField field(const std::string& name, const std::string& value)
{
    return StashField{.id = Uuid::random(), .name = name, .value = value};
}

// The panel's controller over a real drawer, store and vault session (its
// drafts store included), with the desktop, the panel window and the model
// as doubles. Nothing posted to the main queue runs until a test runs it.
class EditingFixture : public VaultSessionFixture, protected PanelDesktop {
protected:
    void SetUp() override
    {
        VaultSessionFixture::SetUp();
        ASSERT_OK(session->unlock(true));
        preferences.setTopEdgeEnabled(false);
        appLock = std::make_unique<AppLock>(*session, preferences, strings, authenticator, mainQueue);
        HUDController::Environment environment = PanelDesktop::environment(
            strings, mainQueue, clock, preferences, nullptr, {.languageModel = &model, .session = session.get()});
        hud = std::make_unique<HUDController>(store, *appLock, noLessons, std::move(environment));
        // As the application does: the lock empties the panel before the store closes.
        session->setOnClose([this] { hud->releasePlaintext(); });
        mainQueue.runUntilIdle();
    }

    void TearDown() override
    {
        session->setOnClose({});
        hud.reset();
        appLock.reset();
        session.reset();
    }

    HUDState& state() { return hud->state(); }
    const std::optional<EditDraft>& draft() { return hud->state().draft(); }
    std::optional<QString> footer() { return hud->state().footerMessage(); }

    SharedCard addCard(const std::string& title, std::vector<StashField> fields = {})
    {
        return test::addCard(store, title, std::move(fields));
    }

    // A file on disk to wait as a pending attachment.
    std::filesystem::path file(const std::string& name, const std::string& content = "bytes")
    {
        const std::filesystem::path path = dir / name;
        std::ofstream(path) << content;
        return path;
    }

    // Lets a file intake run to its completion on the main queue.
    void settleIntakes()
    {
        for (int i = 0; i < 3; ++i) {
            activities.drainIntakes();
            mainQueue.runUntilIdle();
        }
    }

    void typeTitle(const std::string& title)
    {
        state().updateDraft([&](EditDraft& d) { d.title = title; });
    }

    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    ScriptedAuthenticator authenticator;
    ScriptedLanguageModel model;
    std::unique_ptr<AppLock> appLock;
    test::NoLessons noLessons{preferences};
    std::unique_ptr<HUDController> hud;
};

} // namespace pelk::test
