#include "app/HUD/State/BandModel.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/EditDraft.h"
#include "app/Model/HUDRowList.h"

#include <gtest/gtest.h>

namespace bandModelTest {

using namespace pelk;

namespace {

SharedCard card(std::string title, bool favourite = false, std::size_t fields = 0)
{
    StashCard c;
    c.id = Uuid::random();
    c.title = std::move(title);
    c.isFavorite = favourite;
    for (std::size_t i = 0; i < fields; ++i)
        c.fields.push_back(StashField{.name = "n", .value = "v"});
    return std::make_shared<const StashCard>(std::move(c));
}

QString dot() { return QStringLiteral(" · "); }

class BandModelTest : public ::testing::Test {
protected:
    QString say(const char* key) const { return strings.say(key); }
    QString say(const char* key, std::int64_t n) const { return strings.say(key, Strings::Count{n}); }

    Strings strings{AppLanguage::english};
};

} // namespace

TEST_F(BandModelTest, TheIdleScreenIsDrawnAsSearch)
{
    BandInputs in;
    in.screen = HUDScreen::idle;
    in.cardCount = 2;
    const BandModel idle = bandModel(strings, in);
    in.screen = HUDScreen::search;
    const BandModel search = bandModel(strings, in);
    EXPECT_EQ(idle.screen, HUDScreen::search);
    EXPECT_EQ(idle.leading, BandModel::Leading::searchField);
    EXPECT_EQ(idle.meta, search.meta);
    EXPECT_EQ(idle.meta.before, say("cards", 2));
    ASSERT_EQ(idle.buttons.size(), 3U);
    EXPECT_EQ(idle.buttons[0].symbol, QStringLiteral("plus"));
    EXPECT_EQ(idle.buttons[1].symbol, QStringLiteral("note.text"));
    EXPECT_EQ(idle.buttons[2].symbol, QStringLiteral("gearshape"));
}

TEST_F(BandModelTest, SearchCountsFollowTheQueryAndItsRows)
{
    StashField field{.name = "user", .value = "me"};
    const Uuid cardID = Uuid::random();
    HUDRows rows = {HUDRow{HUDRow::SectionHeader{QStringLiteral("Fields")}}, HUDRow{HUDRow::Field{cardID, field}},
                    HUDRow{HUDRow::Field{cardID, StashField{.id = Uuid::random(), .name = "b", .value = "c"}}},
                    HUDRow{HUDRow::Card{card("c")}}};
    const HUDRowList twoFieldsOneCard(rows);
    const HUDRowList headersOnly(HUDRows{HUDRow{HUDRow::SectionHeader{QStringLiteral("Files")}}});

    const struct {
        const char* name;
        QString query;
        const HUDRowList* rows;
        std::size_t cards;
        QString expected;
    } cases[] = {
        {"blank query counts the store", QStringLiteral("   "), &twoFieldsOneCard, 2, say("cards", 2)},
        {"blank query, empty store", QString(), &twoFieldsOneCard, 0, say("nothingYet")},
        {"rows counted by kind", QStringLiteral("u"), &twoFieldsOneCard, 0, say("fields", 2) + dot() + say("cards", 1)},
        {"no countable rows", QStringLiteral("u"), &headersOnly, 1, say("nothingYet")},
        {"a line break is no blank", QStringLiteral("\n"), &headersOnly, 1, say("nothingYet")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BandInputs in;
        in.query = c.query;
        in.rows = c.rows;
        in.cardCount = c.cards;
        EXPECT_EQ(bandModel(strings, in).meta.before, c.expected);
    }
}

TEST_F(BandModelTest, CapturePreviewCutsLongTitles)
{
    auto parser = [](const QString& text) {
        StashCard c;
        c.title = text.toStdString();
        c.fields.push_back(StashField{.name = "a", .value = "b"});
        return c;
    };
    const struct {
        const char* name;
        QString capture;
        bool scratchEdit;
        QString expected;
    } cases[] = {
        {"18 characters whole", QStringLiteral("abcdefghijklmnopqr"), false,
         QStringLiteral("abcdefghijklmnopqr") + dot() + say("fields", 1)},
        {"19 characters cut", QStringLiteral("abcdefghijklmnopqrs"), false,
         QStringLiteral("abcdefghijklmnopqr…") + dot() + say("fields", 1)},
        {"white space only", QStringLiteral(" \n\t "), false, say("staysOnThisComputer")},
        {"scratch text", QStringLiteral("note"), true, say("scratchTitle")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BandInputs in;
        in.screen = HUDScreen::capture;
        in.capture = c.capture;
        in.scratchEdit = c.scratchEdit;
        in.captureParser = parser;
        const BandModel model = bandModel(strings, in);
        EXPECT_EQ(model.meta.before, c.expected);
        EXPECT_EQ(model.title, c.scratchEdit ? say("scratchEditTitle") : say("keepThisInPelk"));
        EXPECT_TRUE(model.buttons.empty());
    }
    // Characters, not UTF-16 units, are counted.
    EXPECT_EQ(Band::prefixWithEllipsis(QStringLiteral("😀😀😀"), 2), QStringLiteral("😀😀…"));
    EXPECT_EQ(Band::prefixWithEllipsis(QStringLiteral("😀😀"), 2), QStringLiteral("😀😀"));
}

TEST_F(BandModelTest, EditScreenCountsFilledFieldsAndShowsTheStar)
{
    EditDraft draft;
    draft.cardID = Uuid::random();
    draft.title = "Bank";
    draft.fields = {DraftField{.value = "x"}, DraftField{.value = " \n "}, DraftField{.value = "y"}};
    BandInputs in;
    in.screen = HUDScreen::edit;
    in.draft = &draft;
    BandModel model = bandModel(strings, in);
    EXPECT_EQ(model.title, strings.say("editingCard", QStringLiteral("Bank")));
    EXPECT_EQ(model.meta, (BandModel::Meta{say("fields", 2), false, QString()}));

    draft.isFavorite = true;
    draft.title = "";
    model = bandModel(strings, in);
    EXPECT_EQ(model.title, say("editCard"));
    EXPECT_EQ(model.meta, (BandModel::Meta{QString(), true, dot() + say("fields", 2)}));

    draft.cardID.reset();
    EXPECT_EQ(bandModel(strings, in).title, say("newCard"));
    in.draft = nullptr;
    model = bandModel(strings, in);
    EXPECT_TRUE(model.title.isEmpty());
    EXPECT_EQ(model.meta, BandModel::Meta{});
}

TEST_F(BandModelTest, CardAndAllCardsCounts)
{
    BandInputs in;
    in.screen = HUDScreen::card;
    {
        SCOPED_TRACE("no open card");
        const BandModel model = bandModel(strings, in);
        EXPECT_TRUE(model.title.isEmpty());
        EXPECT_EQ(model.meta, BandModel::Meta{});
        EXPECT_EQ(model.back, BandModel::Back::leaveCard);
        ASSERT_EQ(model.buttons.size(), 1U);
        EXPECT_EQ(model.buttons[0].symbol, QStringLiteral("pencil"));
    }
    {
        SCOPED_TRACE("the scratch card counts the store's scratch");
        StashCard scratch;
        scratch.id = StashCard::scratchID();
        in.openCard = std::make_shared<const StashCard>(scratch);
        StashCard stored = scratch;
        stored.fields = {StashField{}, StashField{}};
        stored.attachments = {StashAttachment{}};
        in.scratch = std::make_shared<const StashCard>(stored);
        const BandModel model = bandModel(strings, in);
        EXPECT_EQ(model.title, say("scratchTitle"));
        EXPECT_EQ(model.meta.before, say("scratchItems", 3));
    }
    {
        SCOPED_TRACE("a favourite card");
        in.openCard = card("Home", true, 2);
        const BandModel model = bandModel(strings, in);
        EXPECT_EQ(model.title, QStringLiteral("Home"));
        EXPECT_EQ(model.meta, (BandModel::Meta{QString(), true, dot() + countsText(strings, *in.openCard)}));
    }

    in.screen = HUDScreen::allCards;
    in.cardCount = 3;
    in.favoriteCardCount = 2;
    EXPECT_EQ(bandModel(strings, in).meta, (BandModel::Meta{say("cards", 3) + dot(), true, QStringLiteral(" 2")}));
    in.cardCount = 2;
    in.favoriteCardCount = 0;
    EXPECT_EQ(bandModel(strings, in).meta, (BandModel::Meta{say("cards", 2), false, QString()}));
}

TEST_F(BandModelTest, EveryOtherScreen)
{
    const struct {
        HUDScreen screen;
        bool pendingDrop;
        BandModel::Leading leading;
        BandModel::Back back;
        QString title;
        QString meta;
        DrawerWait wait = DrawerWait::none;
    } cases[] = {
        {HUDScreen::locked, false, BandModel::Leading::title, BandModel::Back::none, say("lockedTitle"),
         say("staysOnThisComputer")},
        // The lock screen before the launch's opening lands.
        {HUDScreen::locked, false, BandModel::Leading::title, BandModel::Back::none, say("drawerOpeningTitle"),
         say("staysOnThisComputer"), DrawerWait::opening},
        {HUDScreen::locked, false, BandModel::Leading::title, BandModel::Back::none, say("keyringWaitTitle"),
         say("staysOnThisComputer"), DrawerWait::keyring},
        {HUDScreen::drop, false, BandModel::Leading::title, BandModel::Back::none, say("keepThisInPelk"),
         say("staysOnThisComputer")},
        {HUDScreen::drop, true, BandModel::Leading::dropField, BandModel::Back::none, QString(),
         say("staysOnThisComputer")},
        {HUDScreen::trash, false, BandModel::Leading::backAndTitle, BandModel::Back::toSearch, say("trash"),
         say("cards", 4)},
        {HUDScreen::templates, false, BandModel::Leading::backAndTitle, BandModel::Back::leaveTemplates,
         say("templatesTitle"), say("staysOnThisComputer")},
        {HUDScreen::allCards, false, BandModel::Leading::backAndTitle, BandModel::Back::toSearch, say("allCards"),
         say("cards", 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.screen));
        BandInputs in;
        in.screen = c.screen;
        in.drawerWait = c.wait;
        in.trashedCount = 4;
        if (c.pendingDrop)
            in.dropCardQuery = QString();
        const BandModel model = bandModel(strings, in);
        EXPECT_EQ(model.leading, c.leading);
        EXPECT_EQ(model.back, c.back);
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.meta.before, c.meta);
        EXPECT_TRUE(model.buttons.empty());
    }
}

TEST_F(BandModelTest, CentreLeavesTheNotchFree)
{
    BandInputs in;
    in.shortcutHint = QStringLiteral("Alt+Space");
    BandModel model = bandModel(strings, in);
    EXPECT_FALSE(model.notchGap);
    EXPECT_TRUE(model.showsHint);
    in.shortcutHint.clear();
    EXPECT_FALSE(bandModel(strings, in).showsHint);
    in.notchWidth = 180;
    in.shortcutHint = QStringLiteral("Alt+Space");
    model = bandModel(strings, in);
    ASSERT_TRUE(model.notchGap);
    EXPECT_DOUBLE_EQ(*model.notchGap, 200);
    EXPECT_FALSE(model.showsHint);
}

} // namespace bandModelTest
