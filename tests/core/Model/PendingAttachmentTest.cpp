/*
 * Tests how a file picked by the user becomes a pending attachment: its name, type and size are
 * read, and access to it is held through a shared registry. A scope double counts each start and
 * stop, which shows when access really begins and ends. Copies share one access, and it stops when
 * the last of them is gone. Missing files and refused access still give a usable attachment.
 */
#include "core/Model/PendingAttachment.h"
#include "tests/doubles/TestSupport.h"

namespace pendingAttachmentTest {

using namespace pelk;

namespace {

// Stands in for the platform's access calls: it counts them and, with refuseAll set, turns down
// each start. A refused start is counted as well.
class CountingScope final : public SecurityScope {
public:
    bool startAccessing(const std::filesystem::path&) override
    {
        ++starts;
        return !refuseAll;
    }
    void stopAccessing(const std::filesystem::path&) override { ++stops; }

    int starts = 0;
    int stops = 0;
    bool refuseAll = false;
};

// Members are initialised in the order they are declared, so scope must stay above registry, which
// is built from it. The fixture keeps its own pointer to the scope so tests can read the counts
// and switch on refusal.
struct Fixture {
    test::TempDir dir;
    std::shared_ptr<CountingScope> scope = std::make_shared<CountingScope>();
    std::shared_ptr<SecurityScopeRegistry> registry = SecurityScopeRegistry::make(scope);

    // With no access given, the attachment asks the registry for one of its own; a given access is
    // used instead.
    PendingAttachment make(const std::filesystem::path& url,
                           std::shared_ptr<const SecurityScopedAccess> access = nullptr)
    {
        return PendingAttachment::make(url, std::move(access), *registry);
    }
};

} // namespace

TEST(PendingAttachmentTest, ReadsTheFactsOfAFile)
{
    Fixture f;
    const auto path = f.dir / "Report.final.pdf";
    test::writeFile(path, "%PDF-1.7 hello");
    const PendingAttachment pending = f.make(path);
    ASSERT_TRUE(pending.access);
    EXPECT_EQ(pending.access->url(), path);
    EXPECT_EQ(pending.sourceURL, path);
    EXPECT_EQ(pending.fileName, "Report.final.pdf");
    EXPECT_EQ(pending.contentType, ContentType::pdf());
    // "%PDF-1.7 hello" is 8 + 1 + 5 = 14 characters.
    EXPECT_EQ(pending.byteSize, 14);
    // Only the last extension is dropped, so a dot inside the name survives.
    EXPECT_EQ(pending.suggestedTitle(), "Report.final");
    EXPECT_EQ(pending.metaLabel(), "PDF \u00B7 14 bytes");
}

TEST(PendingAttachmentTest, MissingFactsFallBackToExtensionThenGenericData)
{
    Fixture f;
    std::filesystem::create_directory(f.dir / "Scans");
    test::writeFile(f.dir / "notes.zzz", "plain");

    struct Case {
        std::filesystem::path url;
        ContentType type;
        std::int64_t size;
        std::string fileName;
    };
    // The second row ends in a slash, for which std::filesystem's filename() is empty; the
    // attachment must still be called "Scans".
    const Case cases[] = {
        // A folder has a type but no reported size.
        {f.dir / "Scans", ContentType::folder(), 0, "Scans"},
        {f.dir.path().native() + "/Scans/", ContentType::folder(), 0, "Scans"},
        // A file whose extension names no type is generic data.
        {f.dir / "notes.zzz", ContentType::data(), 5, "notes.zzz"},
        // Unreadable facts: the extension's type, else generic data, size 0.
        {f.dir / "gone.png", ContentType::png(), 0, "gone.png"},
        {f.dir / "gone.zzz", ContentType::data(), 0, "gone.zzz"},
        {f.dir / "gone", ContentType::data(), 0, "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.native());
        const PendingAttachment pending = f.make(c.url);
        EXPECT_EQ(pending.contentType, c.type) << pending.contentType.identifier();
        EXPECT_EQ(pending.byteSize, c.size);
        EXPECT_EQ(pending.fileName, c.fileName);
    }
    // Generic data has no preferred extension, so the label takes ZZZ from the file name, even
    // though the file does not exist.
    EXPECT_EQ(f.make(f.dir / "gone.zzz").metaLabel(), "ZZZ \u00B7 0 bytes");
    EXPECT_EQ(f.make(f.dir / "gone").suggestedTitle(), "gone");
}

TEST(PendingAttachmentTest, RefusedAccessStillMakesAnAttachment)
{
    Fixture f;
    // Must be set before make, which is when access is asked for.
    f.scope->refuseAll = true;
    test::writeFile(f.dir / "a.txt", "abc");
    const PendingAttachment pending = f.make(f.dir / "a.txt");
    EXPECT_FALSE(pending.access);
    EXPECT_EQ(pending.byteSize, 3);
    EXPECT_EQ(pending.contentType, ContentType::plainText());
}

TEST(PendingAttachmentTest, CopiesShareOneAccessAndAGivenAccessIsKept)
{
    Fixture f;
    test::writeFile(f.dir / "a.txt", "abc");
    {
        const auto folderAccess = f.registry->start(f.dir.path());
        const PendingAttachment pending = f.make(f.dir / "a.txt", folderAccess);
        EXPECT_EQ(pending.access, folderAccess); // no access of its own for the file
        // The one start is the folder's; the file inside it added none.
        EXPECT_EQ(f.scope->starts, 1);
    }
    // Both holders, the attachment and folderAccess, ended with the block, and together they cause
    // a single stop.
    EXPECT_EQ(f.scope->stops, 1);

    std::optional<PendingAttachment> copy;
    {
        const PendingAttachment original = f.make(f.dir / "a.txt");
        copy = original;
        // Copying adds no holder, because both attachments point to the same access.
        EXPECT_EQ(f.registry->holderCount(f.dir / "a.txt"), 1);
    }
    EXPECT_EQ(f.scope->stops, 1); // the copy still holds it
    copy.reset();
    // The stop counted for the folder plus the one for the last copy makes 2.
    EXPECT_EQ(f.scope->stops, 2);
}

TEST(PendingAttachmentTest, EqualityComparesAccessesByUrl)
{
    Fixture f;
    const auto path = f.dir / "a.txt";
    test::writeFile(path, "abc");
    const PendingAttachment held = f.make(path);
    const PendingAttachment heldToo = f.make(path);
    EXPECT_EQ(held, heldToo); // two shares of one URL
    // Equal attachments must hash alike or unordered containers would fail to find them, so the
    // hash must not differ between two accesses to one URL.
    EXPECT_EQ(std::hash<PendingAttachment>{}(held), std::hash<PendingAttachment>{}(heldToo));

    // The second fixture only supplies a registry that refuses. The path is still the first one's
    // file, so name, type and size agree and the access is the only difference.
    Fixture other;
    other.scope->refuseAll = true;
    const PendingAttachment unheld = other.make(path);
    EXPECT_FALSE(unheld.access);
    EXPECT_NE(held, unheld);

    PendingAttachment resized = held;
    // The file has 3 bytes, so the size alone now sets the copy apart.
    resized.byteSize = 4;
    EXPECT_NE(held, resized);
}

} // namespace pendingAttachmentTest
