/*
 * Checks that the list of failed backups survives saving and loading as JSON, and that unreadable
 * input yields fewer entries, not an error. Entries are keyed by folder path, and a save replaces
 * the earlier list.
 */
#include "core/Backup/FailedBackups.h"

#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace pelk::failedBackupsTest {
namespace {

using test::readFile;
using test::TempDir;

TEST(FailedBackupsTest, WhatIsSavedLoadsTheSame)
{
    const TempDir data;
    // Nothing here creates the "state" folder, so save must make it.
    const auto file = data / "state" / "Failed Backups.json";
    EXPECT_EQ(FailedBackups::load(file), FailedBackups{}) << "none yet";
    FailedBackups failed;
    failed.entries["/media/disk/pelk Backups/W"] = {1700000009000, "diskFull", "/media/disk/pelk Backups/W",
                                                    "write /media/disk/…: No space left on device"};
    // Quotation marks outside ASCII and a newline must survive the JSON escaping unchanged.
    failed.entries["/home/a/pelk Backups/W"] = {5, "other", "/home/a/pelk Backups/W", "“odd” words\n"};
    ASSERT_OK(failed.save(file));
    EXPECT_EQ(FailedBackups::load(file), failed);
    EXPECT_NE(readFile(file).find(R"("kind":"diskFull")"), std::string::npos);

    // After an entry is erased and the list saved again, the old entry must not come back from the
    // file.
    failed.entries.erase("/home/a/pelk Backups/W");
    ASSERT_OK(failed.save(file));
    EXPECT_EQ(FailedBackups::load(file), failed);
}

TEST(FailedBackupsTest, AnUnreadableFileOrEntryReadsAsNone)
{
    const struct {
        const char* name;
        const char* text;
        // How many entries remain after decoding; a bad entry is dropped alone and doesn't take
        // its good neighbour with it.
        std::size_t entries;
    } cases[] = {
        {"not JSON", "{", 0},
        {"not an object", "[]", 0},
        {"no list", R"({"other":1})", 0},
        {"list of the wrong type", R"({"failures":[]})", 0},
        {"entry without a kind", R"({"failures":{"/a":{"at":1}}})", 0},
        {"entry with a text time", R"({"failures":{"/a":{"at":"1","kind":"diskFull"}}})", 0},
        {"one good beside one bad", R"({"failures":{"/a":{"at":1,"kind":"diskFull"},"/b":7}})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // decode returns a plain value, so unreadable text can show only as an empty list.
        const FailedBackups read = FailedBackups::decode(c.text);
        EXPECT_EQ(read.entries.size(), c.entries);
        if (c.entries == 1) {
            EXPECT_EQ(read.entries.at("/a").folder, "/a") << "the key names the folder when the entry does not";
            EXPECT_EQ(read.entries.at("/a").kind, "diskFull");
        }
    }
}

} // namespace
} // namespace pelk::failedBackupsTest
