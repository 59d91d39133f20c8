/*
 * Holds IniDefaultsStore to what must survive on disk: values keep their kind, registered defaults
 * answer only where nothing is stored, and changes reach pelk.conf together a second later or when
 * the store is destroyed. The tests write through one store, let it go out of scope and open a
 * second on the same TempDir, which knows only what the file holds. Time stands still until a test
 * advances its ManualMainQueue. Later tests put a file in place first and check what is read, set
 * aside or replaced, and with which permissions.
 */
#include "app/Model/IniDefaultsStore.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace pelk::defaultsStoreTest {
namespace {

using test::ManualMainQueue;
using test::TempDir;

// One value of each kind, written one way and read back the same way.
struct RoundTrip {
    const char* name;
    std::function<void(DefaultsStore&)> write;
    QVariant expected;
};

// An INI file holds plain text, so without some mark of its kind the text 12 would read back just
// like the integer 12; hence the many texts that look like something else. The bytes are given
// with their length, 7, because they start with a zero byte.
std::vector<RoundTrip> roundTrips()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto text = [](const char* value) { return [=](DefaultsStore& s) { s.setString("k", QString::fromUtf8(value)); }; };
    return {
        {"true", [](DefaultsStore& s) { s.setBool("k", true); }, QVariant(true)},
        {"false", [](DefaultsStore& s) { s.setBool("k", false); }, QVariant(false)},
        {"integer", [](DefaultsStore& s) { s.setInteger("k", 49); }, QVariant::fromValue(qint64(49))},
        {"negative integer", [](DefaultsStore& s) { s.setInteger("k", -7); }, QVariant::fromValue(qint64(-7))},
        {"integer beyond 32 bits",
         [](DefaultsStore& s) { s.setInteger("k", std::numeric_limits<std::int64_t>::min()); },
         QVariant::fromValue(std::numeric_limits<qint64>::min())},
        {"whole double", [](DefaultsStore& s) { s.setReal("k", 60.0); }, QVariant(60.0)},
        {"fraction", [](DefaultsStore& s) { s.setReal("k", 1.15); }, QVariant(1.15)},
        {"large double", [](DefaultsStore& s) { s.setReal("k", 1e300); }, QVariant(1e300)},
        {"infinity", [=](DefaultsStore& s) { s.setReal("k", -inf); }, QVariant(-inf)},
        {"text", text("system"), QVariant(QStringLiteral("system"))},
        {"empty text", text(""), QVariant(QString())},
        {"text like an integer", text("12"), QVariant(QStringLiteral("12"))},
        {"text like a double", text("1.5"), QVariant(QStringLiteral("1.5"))},
        {"text like not a number", text("nan"), QVariant(QStringLiteral("nan"))},
        {"text like a Boolean", text("true"), QVariant(QStringLiteral("true"))},
        {"text like a list", text("[\"a\"]"), QVariant(QStringLiteral("[\"a\"]"))},
        {"text in quotes", text("\"quoted\""), QVariant(QStringLiteral("\"quoted\""))},
        {"text with commas and breaks", text("a, b\nc = d ; e"), QVariant(QStringLiteral("a, b\nc = d ; e"))},
        {"text with spaces around", text(" padded "), QVariant(QStringLiteral(" padded "))},
        {"text with @", text("@Invalid()"), QVariant(QStringLiteral("@Invalid()"))},
        {"text in Japanese", text("日本語"), QVariant(QStringLiteral("日本語"))},
        {"list of one", [](DefaultsStore& s) { s.setStringList("k", {"downloads"}); },
         QVariant(QStringList{"downloads"})},
        {"empty list", [](DefaultsStore& s) { s.setStringList("k", {}); }, QVariant(QStringList())},
        {"list of awkward texts",
         [](DefaultsStore& s) {
             // Joining these with commas and splitting again would give five entries instead of
             // four, as the first holds a comma of its own.
             s.setStringList("k", {"a, b", "12", "", "\"x\""});
         },
         QVariant(QStringList{"a, b", "12", "", "\"x\""})},
        {"bytes", [](DefaultsStore& s) { s.setBytes("k", QByteArray("\x00\x01\xffpath", 7)); },
         QVariant(QByteArray("\x00\x01\xffpath", 7))},
        {"not a number", [=](DefaultsStore& s) { s.setReal("k", nan); }, QVariant(nan)},
    };
}

// The type is compared first because QVariant compares numbers across types: an integer 60 would
// pass for the double 60.0. NaN needs its own branch since it is unequal even to itself.
void expectSame(const QVariant& read, const QVariant& expected)
{
    ASSERT_EQ(read.typeId(), expected.typeId()) << read.typeName() << " for " << expected.typeName();
    if (expected.typeId() == QMetaType::Double && std::isnan(expected.toDouble()))
        EXPECT_TRUE(std::isnan(read.toDouble()));
    else
        EXPECT_EQ(read, expected);
}

TEST(DefaultsStoreTest, EveryKindReadsBackFromTheFileAsWritten)
{
    for (const RoundTrip& trip : roundTrips()) {
        SCOPED_TRACE(trip.name);
        TempDir folder;
        ManualMainQueue queue;
        {
            // The scope ends this store before the next one opens. The queue is never advanced, so
            // the file read below is the one left by the destructor.
            IniDefaultsStore store(folder.path(), queue);
            trip.write(store);
            expectSame(store.value("k"), trip.expected);
        }
        IniDefaultsStore reopened(folder.path(), queue);
        expectSame(reopened.value("k"), trip.expected);
    }
}

TEST(DefaultsStoreTest, RegisteredDefaultsAnswerUntilAValueIsWrittenAndAgainAfterRemoval)
{
    TempDir folder;
    ManualMainQueue queue;
    {
        IniDefaultsStore store(folder.path(), queue);
        store.registerDefaults({{"seconds", 60}, {"list", QStringList{"downloads"}}});
        EXPECT_EQ(store.integer("seconds"), 60);
        EXPECT_FALSE(store.isStored("seconds"));
        store.setReal("seconds", 12.5);
        EXPECT_EQ(store.real("seconds"), 12.5);
        // An empty list is a value of its own: it hides the registered entry instead of falling
        // back to it.
        store.setStringList("list", {});
        EXPECT_EQ(store.stringList("list"), QStringList());
        // Removal takes away only the stored 12.5 and uncovers the registered 60, which is an int
        // and is read here as 60.0.
        store.remove("seconds");
        EXPECT_EQ(store.real("seconds"), 60.0);
    }
    // Registrations live in memory only; the empty list was written.
    IniDefaultsStore reopened(folder.path(), queue);
    EXPECT_FALSE(reopened.value("seconds").isValid());
    EXPECT_EQ(reopened.stringList("list"), QStringList());
}

// The getters convert between numbers, Booleans and texts where the value has a meaning in the
// kind asked for, and otherwise give nullopt, which a caller can tell from 0 or false.
TEST(DefaultsStoreTest, ReadsCoerceBetweenKinds)
{
    test::MemoryDefaults store;
    store.registerDefaults({{"registeredInt", 300}});
    store.setInteger("int", 3);
    store.setReal("real", -2.75);
    store.setReal("nan", std::numeric_limits<double>::quiet_NaN());
    // Finite, but beyond int64, whose largest value is about 9.2e18. A plain cast would be
    // undefined behaviour, so integer gives nullopt as it does for NaN.
    store.setReal("huge", 1e30);
    store.setBool("bool", true);
    store.setString("numberText", "42");
    store.setString("realText", "1.5");
    store.setString("yes", "YES");
    store.setString("word", "theme");
    store.setStringList("list", {"a"});

    EXPECT_EQ(store.real("registeredInt"), 300.0); // an integer default read as a double
    EXPECT_EQ(store.real("int"), 3.0);
    EXPECT_EQ(store.integer("real"), -2); // toward zero
    EXPECT_EQ(store.integer("nan"), std::nullopt);
    EXPECT_EQ(store.integer("huge"), std::nullopt);
    EXPECT_EQ(store.integer("bool"), 1);
    EXPECT_EQ(store.integer("numberText"), 42);
    EXPECT_EQ(store.integer("realText"), 1);
    EXPECT_EQ(store.integer("word"), std::nullopt);
    EXPECT_EQ(store.boolean("int"), true);
    EXPECT_EQ(store.boolean("yes"), true);
    EXPECT_EQ(store.boolean("word"), std::nullopt);
    EXPECT_EQ(store.string("int"), QStringLiteral("3"));
    EXPECT_EQ(store.string("real"), QStringLiteral("-2.75"));
    EXPECT_EQ(store.string("list"), std::nullopt);
    EXPECT_EQ(store.stringList("word"), std::nullopt); // a text is no list
    EXPECT_EQ(store.integer("missing"), std::nullopt);
}

TEST(DefaultsStoreTest, WritesReachTheFileOneSecondLaterTogether)
{
    TempDir folder;
    ManualMainQueue queue;
    IniDefaultsStore store(folder.path(), queue);
    // Opens a second store, so the answer comes from the file and not from the first store's
    // memory. With a queue of its own, nothing it schedules could be counted by queue.waiting()
    // below.
    auto onDisk = [&](const QString& key) {
        ManualMainQueue unused;
        return IniDefaultsStore(folder.path(), unused).value(key);
    };

    store.setInteger("a", 1);
    EXPECT_EQ(store.integer("a"), 1);
    queue.runUntilIdle();
    EXPECT_FALSE(onDisk("a").isValid()) << "written inside the assignment";
    // The clock is at 0.5 s when b is written, and the write-back for a is due at 1.0 s. If b
    // started the second anew, neither value would be on disk after the next half second.
    queue.advance(0.5);
    store.setInteger("b", 2);
    EXPECT_EQ(queue.waiting(), 1u) << "the second write rides with the first";
    queue.advance(0.5);
    EXPECT_EQ(onDisk("a"), QVariant::fromValue(qint64(1)));
    EXPECT_EQ(onDisk("b"), QVariant::fromValue(qint64(2)));

    // A removal waits like an assignment: the file keeps a until another full second has passed.
    store.remove("a");
    EXPECT_TRUE(onDisk("a").isValid());
    queue.advance(1.0);
    EXPECT_FALSE(onDisk("a").isValid());
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST(DefaultsStoreTest, WhatIsStillWaitingIsWrittenWhenTheStoreGoes)
{
    TempDir folder;
    ManualMainQueue queue;
    {
        // This store goes while the clock still stands at its start, so the timed write-back has
        // not run and the text can reach the file only through the destructor.
        IniDefaultsStore store(folder.path(), queue);
        store.setString("theme", "dark");
    }
    // The destructor must also withdraw its task; left on the queue, it would later run for a
    // store that is gone.
    EXPECT_EQ(queue.waiting(), 0u) << "the write-back outlived its store";
    IniDefaultsStore reopened(folder.path(), queue);
    EXPECT_EQ(reopened.string("theme"), QStringLiteral("dark"));
}

// A file typed by hand: plain texts, numbers, an unquoted list.
TEST(DefaultsStoreTest, AHandWrittenFileReads)
{
    TempDir folder;
    // Must be written before the store is made. The values carry no mark of their kind, so the
    // typed getters below convert them from text, and the list loses the space after its comma.
    test::writeFile(folder / "pelk.conf", "[General]\ntheme=dark\nuiScale=1.3\nhotKeyCode=49\ntopEdgeEnabled=false\n"
                                          "recentFileSources=desktop, downloads\n");
    ManualMainQueue queue;
    IniDefaultsStore store(folder.path(), queue);
    EXPECT_EQ(store.string("theme"), QStringLiteral("dark"));
    EXPECT_EQ(store.real("uiScale"), 1.3);
    EXPECT_EQ(store.integer("hotKeyCode"), 49);
    EXPECT_EQ(store.boolean("topEdgeEnabled"), false);
    EXPECT_EQ(store.stringList("recentFileSources"), (QStringList{"desktop", "downloads"}));
}

// A settings file pelk may not read (a FIFO would block start-up forever, a
// huge file would take seconds and memory) is set aside unread; pelk starts
// with its defaults and the next write makes a new, regular file.
TEST(DefaultsStoreTest, AFileThatMayNotBeReadIsSetAsideAndDefaultsStart)
{
    struct Planted {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        const char* logged; // why the log says it was not read
    };
    const Planted cases[] = {
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "(it is a FIFO, not a regular file)"},
        {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
         "(it is a folder, not a regular file)"},
        {"a file one byte over 1 MiB",
         [](const std::filesystem::path& file) {
             // Starts as a valid file, so if it were read despite its size the theme would be dark
             // and not the registered light.
             std::string text = "[General]\ntheme=dark\n";
             // One byte past the limit: 1048576 + 1 = 1048577, the number expected in the log.
             text.resize(std::size_t(IniDefaultsStore::maximumFileBytes) + 1, '#');
             test::writeFile(file, text);
         },
         "(it holds 1048577 bytes)"},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::filesystem::path file = folder / "pelk.conf";
        c.plant(file);
        ManualMainQueue queue;
        {
            ::testing::internal::CaptureStderr();
            // Only the constructor runs while stderr is captured, so the reason must be logged on
            // opening and not at a later write.
            IniDefaultsStore store(folder.path(), queue);
            const std::string log = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            EXPECT_EQ(log.find("correct format"), std::string::npos) << log;
            store.registerDefaults({{QStringLiteral("theme"), QStringLiteral("light")}});
            EXPECT_EQ(store.string("theme"), QStringLiteral("light"));
            // The name must be free before the next write. symlink_status looks at the name
            // itself, so even a dangling link would count as present.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
            store.setString("theme", "dusk");
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
        IniDefaultsStore reopened(folder.path(), queue);
        EXPECT_EQ(reopened.string("theme"), QStringLiteral("dusk"));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // Just the new pelk.conf and the object set aside may remain, with no temporary file
        // beside them. ASSERT keeps names[1] below from being read out of range.
        ASSERT_EQ(names.size(), 2u);
        const std::string setAside = names[0] == "pelk.conf" ? names[1] : names[0];
        EXPECT_EQ(setAside.rfind("pelk.conf unreadable ", 0), 0u) << setAside;
    }
}

// QSettings reads what it can of a file with a line it cannot parse, and
// every write it makes afterwards reports a format error: each write-back
// was taken for a failure, logged, and the file never made the owner's
// alone. Such a file is set aside whole; what it held and the changes made
// since reach a new file of the owner's.
TEST(DefaultsStoreTest, AFileWithALineThatIsNoSettingIsSetAsideAndItsValuesKept)
{
    TempDir folder;
    const std::string written = "[General]\ntheme=dark\nnot a setting\nhotKeyCode=49\n";
    const std::filesystem::path file = folder / "pelk.conf";
    test::writeFile(file, written);
    // Readable by others whatever the umask was, so the 0600 found below can only come from the
    // store.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ManualMainQueue queue;
    {
        IniDefaultsStore store(folder.path(), queue);
        EXPECT_EQ(store.string("theme"), QStringLiteral("dark"));
        store.setBool("topEdgeEnabled", false);
    }
    struct stat st { };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    IniDefaultsStore reopened(folder.path(), queue);
    EXPECT_EQ(reopened.string("theme"), QStringLiteral("dark"));
    // This key stands after the bad line and the test never writes it, so it shows both that
    // reading went on past that line and that untouched values are carried over.
    EXPECT_EQ(reopened.integer("hotKeyCode"), 49);
    EXPECT_EQ(reopened.boolean("topEdgeEnabled"), false);
    std::optional<std::filesystem::path> setAside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with("pelk.conf unreadable "))
            setAside = entry.path();
    ASSERT_TRUE(setAside.has_value());
    EXPECT_EQ(test::readFile(*setAside), written);
}

// The settings are the user's alone, whatever the umask, and a file of
// theirs made readable by others is closed again at the next write.
TEST(DefaultsStoreTest, TheFileIsTheOwnersAlone)
{
    TempDir folder;
    ManualMainQueue queue;
    // Under 022 a file created with mode 0666 ends as 0644, readable by others. The umask belongs
    // to the whole process, so the old one is put back afterwards.
    const mode_t before = ::umask(022);
    {
        IniDefaultsStore store(folder.path(), queue);
        store.setString("theme", "dark");
    }
    ::umask(before);
    const std::filesystem::path file = folder / "pelk.conf";
    struct stat st { };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Now the file already exists with a wider mode, so setting the permissions only on creation
    // would not be enough.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    {
        IniDefaultsStore store(folder.path(), queue);
        store.setString("theme", "light");
    }
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Exactly at the limit is still read.
TEST(DefaultsStoreTest, AFileOfExactlyTheLimitReads)
{
    TempDir folder;
    std::string text = "[General]\ntheme=dark\n";
    // Pads with line breaks, which add no setting, up to 1048576 bytes; one byte more is set aside
    // unread, as tested above.
    text.resize(std::size_t(IniDefaultsStore::maximumFileBytes), '\n');
    test::writeFile(folder / "pelk.conf", text);
    ManualMainQueue queue;
    IniDefaultsStore store(folder.path(), queue);
    EXPECT_EQ(store.string("theme"), QStringLiteral("dark"));
}

} // namespace
} // namespace pelk::defaultsStoreTest
