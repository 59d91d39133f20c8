/*
 * Pins down the small, exact parts of sync that other devices depend on: the descriptors' JSON,
 * the error texts, the order of stamps, and the names of files and folders. The value tests need
 * no folder, while the layout tests run on the two-device fixture and look at what creating a
 * group leaves on disk. The last test covers what an engine picks up from its device's database
 * when it is made.
 */
#include "tests/core/Sync/SyncEngineFixture.h"

#include "core/Backup/BackupCloudFiles.h"
#include "core/Platform/DecodingError.h"

namespace pelk::test::syncEngineTest {
namespace {

TEST(SyncRoundValuesTest, ProblemsCompareByCaseAndPayload)
{
    EXPECT_EQ(SyncProblem::damaged(deviceA, 3), SyncProblem::damaged(deviceA, 3));
    EXPECT_NE(SyncProblem::damaged(deviceA, 3), SyncProblem::damaged(deviceA, 4));
    EXPECT_NE(SyncProblem::clockAhead(deviceA), SyncProblem::clockRefused(deviceA));
    // The payload is a list whose order counts: the same two devices the other way round make a
    // different problem.
    EXPECT_NE(SyncProblem::oldPasswordStillOpens({deviceA, deviceB}),
              SyncProblem::oldPasswordStillOpens({deviceB, deviceA}));

    SyncRoundReport fresh;
    EXPECT_EQ(fresh, SyncRoundReport{});
    // Setting one flag is enough to tell a round that ran from a fresh report.
    SyncRoundReport ran;
    ran.sendRan = true;
    EXPECT_NE(fresh, ran);
}

TEST(SyncRoundValuesTest, EngineErrorsHaveTheirTexts)
{
    const std::pair<SyncEngineError, const char*> cases[] = {
        {SyncEngineError::noGroup(), "the folder holds no pelk sync group"},
        {SyncEngineError::wrongPassword(), "the password does not open this sync group"},
        {SyncEngineError::newerFormat(), "the sync password was set by a newer pelk"},
        {SyncEngineError::oldPassword(), "that password was replaced on another computer"},
        {SyncEngineError::folderUnavailable(), "the sync folder cannot be reached"},
        {SyncEngineError::notReady(), "the sync folder has not finished downloading"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.description(), text);
}

TEST(SyncDescriptorsTest, GroupDescriptorIsByteExactAndStrict)
{
    const SyncGroupInfo info{deviceA, 1, 1700000000123, "abc"};
    // The text is compared as a whole, so the keys must stay in alphabetical order with no spaces
    // between them. The same text must then decode to an equal value.
    EXPECT_EQ(
        info.json(),
        R"({"createdAt":1700000000123,"groupId":"11111111-2222-4333-8444-555555555555","keyId":"abc","minReaderFormat":1})");
    auto back = SyncGroupInfo::decode(info.json());
    ASSERT_OK(back);
    EXPECT_EQ(*back, info);

    // An unknown field such as "extra" is passed over, and a minReaderFormat of 2 still decodes:
    // decoding reports the number and does not judge it.
    auto lower = SyncGroupInfo::decode(
        R"({"createdAt":1,"groupId":"11111111-2222-4333-8444-555555555555","keyId":"k","minReaderFormat":2,"extra":true})");
    ASSERT_OK(lower);
    EXPECT_EQ(lower->minReaderFormat, 2);
    // Without keyId the decode fails with a DecodingError; no default is filled in.
    auto missing = SyncGroupInfo::decode(
        R"({"createdAt":1,"groupId":"11111111-2222-4333-8444-555555555555","minReaderFormat":1})");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is<DecodingError>());
    // A number written as a string is refused too: "1" is not taken for 1.
    EXPECT_FALSE(
        SyncGroupInfo::decode(
            R"({"createdAt":"1","groupId":"11111111-2222-4333-8444-555555555555","keyId":"k","minReaderFormat":1})")
            .ok());
}

TEST(SyncDescriptorsTest, DeviceDescriptorLeavesOutAbsentFields)
{
    SyncDeviceInfo info{deviceB, "Mac", 1, std::nullopt, std::nullopt};
    // The two empty optionals leave no key at all, not a null. Once set below, "left" and
    // "minReaderFormat" take their alphabetical places between "format" and "name".
    EXPECT_EQ(info.json(), R"({"deviceId":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","format":1,"name":"Mac"})");
    info.minReaderFormat = 1;
    info.left = true;
    EXPECT_EQ(
        info.json(),
        R"({"deviceId":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","format":1,"left":true,"minReaderFormat":1,"name":"Mac"})");

    // Reading is wider than writing: an explicit null counts as absent, and a lower-case id is
    // accepted although ids are written in upper case. A missing name is still an error.
    auto nulls = SyncDeviceInfo::decode(
        R"({"deviceId":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","format":1,"name":"M","left":null,"minReaderFormat":null})");
    ASSERT_OK(nulls);
    EXPECT_FALSE(nulls->left);
    EXPECT_FALSE(nulls->minReaderFormat);
    EXPECT_FALSE(SyncDeviceInfo::decode(R"({"deviceId":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","format":1})").ok());
}

TEST(SyncEngineOrderTest, StampsOrderAbsentFirstThenClockThenDevice)
{
    const SyncStamp early{SyncHLC(5), deviceB};
    const SyncStamp sameClock{SyncHLC(5), deviceA};
    EXPECT_EQ(SyncEngineSteps::order(std::nullopt, std::nullopt), std::strong_ordering::equal);
    EXPECT_EQ(SyncEngineSteps::order(std::nullopt, early), std::strong_ordering::less);
    EXPECT_EQ(SyncEngineSteps::order(early, std::nullopt), std::strong_ordering::greater);
    // Both clocks are 5, so the device id decides: deviceA begins with 1 and deviceB with A, which
    // puts deviceA first.
    EXPECT_EQ(SyncEngineSteps::order(sameClock, early), std::strong_ordering::less);
    // With all 64 bits set the clock must still rank above 5; a signed comparison would see -1 and
    // turn the order round.
    EXPECT_EQ(SyncEngineSteps::order(SyncStamp{SyncHLC(~0ull), deviceA}, early), std::strong_ordering::greater);

    std::map<Uuid, SyncDeviceInfo> infos{{deviceA, {deviceA, "a", 1, 1, std::nullopt}},
                                         {deviceB, {deviceB, "b", 1, 3, true}}};
    // The devices name 1 and 3, the second one marked as left, and the answer is 1. Once deviceA
    // names no format there is no answer at all, even though deviceB still names 3.
    EXPECT_EQ(SyncEngineSteps::required(infos), 1);
    infos[deviceA].minReaderFormat.reset();
    EXPECT_FALSE(SyncEngineSteps::required(infos));
}

using SyncLayoutTest = SyncEngineFixture;

TEST_F(SyncLayoutTest, CreateWritesOnlyTheGroupDescriptor)
{
    const auto folder = folderOf("a");
    EXPECT_EQ(folder, relay.replica("a") / "pelk Sync" / groupId.lower());
    const std::string json = readText(folder / "group.json");
    auto info = SyncGroupInfo::decode(json);
    ASSERT_OK(info);
    // Encoding the decoded value again must give the file's exact bytes, so the file holds nothing
    // the decoder passed over.
    EXPECT_EQ(json, info->json());
    EXPECT_EQ(info->createdAt, a.clock.now().toMillis());
    EXPECT_EQ(info->keyId, engineA->keys().keyID());
    // Making an engine touches no file.
    EXPECT_EQ(relay.files("a"),
              std::vector<std::filesystem::path>{std::filesystem::path("pelk Sync") / groupId.lower() / "group.json"});
    // Neither creating the group nor making the engine has stored a writer record yet.
    EXPECT_FALSE(a.writer->stored());

    auto read = SyncEngine::groupInfo(reads, folder, 20);
    ASSERT_OK(read);
    EXPECT_EQ(*read, *info);
    // A folder with no descriptor is reported as a failed download, not as an empty group.
    auto none = SyncEngine::groupInfo(reads, folderOf("a") / "nothing", 20);
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().is<BackupCloudFiles::Failure>(BackupCloudFiles::Failure::Code::download));
}

TEST_F(SyncLayoutTest, NamesPathsAndDeviceFolders)
{
    SyncEngineSteps steps(*engineA);
    // Numbers are decimal, padded with zeros to 16 digits, so sorting by name also sorts by
    // number: 7 comes before 12345.
    EXPECT_EQ(steps.logURL(deviceA, 7, "log")->filename(), "0000000000000007.pelksync");
    EXPECT_EQ(steps.logURL(deviceA, 12345, "snapshot")->filename(), "0000000000012345.pelksync");
    EXPECT_EQ(steps.logURL(deviceA, 0, "log")->filename(), "0000000000000000.pelksync");
    // A 17-digit number no listing would read back is refused.
    auto tooLong = steps.logURL(deviceA, 10000000000000000, "log");
    ASSERT_FALSE(tooLong.ok());
    EXPECT_TRUE(tooLong.error().is<SyncWriteError>(SyncWriteError::Code::numberTooLarge));

    // The digest's first byte, 0x0a, names the subfolder "0a", and the 32 bytes written in hex
    // make a file name of 64 characters.
    Bytes digest(32, 0x11);
    digest[0] = 0x0a;
    const auto blob = steps.blobURL(deviceA, digest);
    EXPECT_EQ(blob.parent_path().filename(), "0a");
    EXPECT_EQ(blob.filename().string().size(), 64u);

    const auto folder = folderOf("a");
    // Of these names just the exact lower-case ids count. The upper-case spelling adds no second
    // entry, and the ones with a leading "x" or a trailing " (1)" are passed over. The result is
    // sorted: deviceA comes first although its folder was made second.
    for (const char* name : {"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee", "11111111-2222-4333-8444-555555555555",
                             "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", "x11111111-2222-4333-8444-555555555555",
                             "11111111-2222-4333-8444-555555555555 (1)"})
        std::filesystem::create_directories(folder / name);
    auto devices = steps.devices();
    ASSERT_OK(devices);
    EXPECT_EQ(*devices, (std::vector<Uuid>{deviceA, deviceB}));
}

TEST_F(SyncLayoutTest, EngineStartsWithSightingsOfItsOwnGroup)
{
    // Stored before the engines are made, because each is asked for its sightings straight after
    // construction. The entry belongs to groupId, so the engine for groupB starts with none.
    ASSERT_OK(a.database->setUnreadableSince({{"device/X", Date{5}}}, groupId));
    auto same = a.engine(folderOf("a"), groupId, key, reads);
    EXPECT_EQ(same->unreadableSince().size(), 1u);
    auto other = a.engine(folderOf("a"), groupB, key, reads);
    EXPECT_TRUE(other->unreadableSince().empty());
    EXPECT_EQ(same->snapshotEvery(), 500);
    same->setSnapshotEvery(3);
    EXPECT_EQ(same->snapshotEvery(), 3);
    EXPECT_EQ(SyncEngine::defaultSnapshotEvery, 500);
}

} // namespace
} // namespace pelk::test::syncEngineTest
