/*
 * Checks the archive manifest at three levels: its JSON form, the views computed from it, and the
 * rules that decide whether it is acceptable. encoded() and decode() must be inverses, with unset
 * fields left out. decode() judges whether the JSON has the right shape and types, while
 * checkManifest() judges whether the fields suit the format and agree with the number in the file
 * header. A manifest can therefore decode and still be refused. The cases start from
 * wholeDrawerManifest() or snapshotManifest() and change a field or two.
 */
#include "core/Archive/VaultArchive.h"
#include "core/Platform/Json.h"
#include "tests/core/Archive/ArchiveTestSupport.h"

namespace vaultArchiveManifestTest {

using namespace pelk;
using namespace pelk::test::archive;
using VaultArchive::Manifest;

namespace {

// Parses the encoded text with the JSON library instead of Manifest::decode(), so the encoder is
// checked without relying on its own counterpart.
Json jsonOf(const Manifest& m) { return Json::parse(m.encoded()); }

} // namespace

TEST(VaultArchiveManifestTest, EncodingLeavesUnsetFieldsOut)
{
    Manifest m;
    m.format = 1;
    m.createdAt = -5;
    m.salt = saltOf(0xFF);
    m.rounds = 600000;
    const Json bare = jsonOf(m);
    std::vector<std::string> keys;
    for (const auto& [k, v] : bare.items())
        keys.push_back(k);
    // These four are the required fields. The order is alphabetical, as the JSON object yields its
    // keys. An unset optional field must be absent altogether, not written as null.
    EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "format", "rounds", "salt"}));
    EXPECT_EQ(bare["salt"], base64Encode(saltOf(0xFF)));
    EXPECT_EQ(m.encoded().find(' '), std::string::npos);

    Manifest full = snapshotManifest();
    full.snapshotID = Uuid::parse("6f9619ff-8b86-4011-b42d-00c04fc964ff");
    full.rewrappedAt = 1700000005000;
    full.reason = "before-join";
    const Json j = jsonOf(full);
    // The four required fields plus eight optional ones. A newly added field that is set here
    // would change the count.
    EXPECT_EQ(j.size(), 12u);
    EXPECT_EQ(j["kind"], "snapshot");
    // Parsed from lower case above, yet written in upper case.
    EXPECT_EQ(j["snapshotID"], "6F9619FF-8B86-4011-B42D-00C04FC964FF");
    auto back = Manifest::decode(asBytes(full.encoded()));
    ASSERT_OK(back);
    EXPECT_EQ(*back, full);
}

// Covers shape and type only. Unknown keys are passed over and a null optional counts as absent,
// but a known field with a wrong type or an unknown kind makes the whole manifest fail.
TEST(VaultArchiveManifestTest, DecodingIsTypedAndIgnoresUnknownKeys)
{
    const std::string salt = "\"" + base64Encode(saltOf(1)) + "\"";
    // The members shared by most cases, without the braces, so a case can append one more field.
    // Cases that spoil a required field spell out the whole object instead.
    const std::string base = "\"format\":2,\"createdAt\":1,\"salt\":" + salt + ",\"rounds\":100000";
    struct Case {
        const char* name;
        // The oversized rounds value, 4294967296, is 2^32, one more than an unsigned 32-bit number
        // can hold. It must fail rather than wrap round to 0.
        std::string json;
        bool decodes;
    } cases[] = {
        {"required only", "{" + base + "}", true},
        {"unknown key ignored", "{" + base + ",\"colour\":\"blue\"}", true},
        {"null optional is absent", "{" + base + ",\"kind\":null}", true},
        {"lower-case UUID", "{" + base + ",\"snapshotID\":\"6f9619ff-8b86-4011-b42d-00c04fc964ff\"}", true},
        {"free reason text", "{" + base + ",\"reason\":\"Before-Restore\"}", true},
        {"missing rounds", "{\"format\":2,\"createdAt\":1,\"salt\":" + salt + "}", false},
        {"negative rounds", "{\"format\":2,\"createdAt\":1,\"salt\":" + salt + ",\"rounds\":-1}", false},
        {"rounds too large", "{\"format\":2,\"createdAt\":1,\"salt\":" + salt + ",\"rounds\":4294967296}", false},
        {"fractional format", "{\"format\":2.5,\"createdAt\":1,\"salt\":" + salt + ",\"rounds\":1}", false},
        {"unknown kind", "{" + base + ",\"kind\":\"archive\"}", false},
        {"bad Base64", "{\"format\":2,\"createdAt\":1,\"salt\":\"***\",\"rounds\":1}", false},
        {"bad UUID", "{" + base + ",\"snapshotID\":\"not-a-uuid\"}", false},
        {"reason not text", "{" + base + ",\"reason\":7}", false},
        {"array", "[]", false},
        {"not JSON", "{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Manifest::decode(asBytes(c.json)).ok(), c.decodes);
    }
}

TEST(VaultArchiveManifestTest, ViewsAndSnapshotIdentity)
{
    Manifest m = snapshotManifest();
    m.createdAt = 1500;
    // createdAt counts milliseconds and created() gives seconds, so 1500 becomes 1.5.
    EXPECT_DOUBLE_EQ(m.created().secondsSince1970, 1.5);
    EXPECT_TRUE(m.isSnapshot());
    EXPECT_FALSE(m.isPortable());
    m.reason = "before-restore";
    auto identity = m.snapshot();
    ASSERT_TRUE(identity);
    // The reason is part of the identity and of its equality: the same snapshot without one
    // compares unequal two lines further on.
    EXPECT_EQ(*identity, (VaultArchive::SnapshotIdentity{*m.snapshotID, 1500, 12, "before-restore"}));
    EXPECT_EQ(VaultArchive::snapshotReason(*identity->reason), VaultArchive::SnapshotReason::beforeRestore);
    EXPECT_NE(*identity, (VaultArchive::SnapshotIdentity{*m.snapshotID, 1500, 12, std::nullopt}));

    // isSnapshot() still answers true without a revision, but snapshot() has no complete identity
    // to return. Callers must test the result of snapshot() and not rely on isSnapshot() before
    // dereferencing it.
    m.revision.reset();
    EXPECT_FALSE(m.snapshot());
    EXPECT_TRUE(m.isSnapshot());
    EXPECT_FALSE(wholeDrawerManifest().snapshot());

    for (auto reason : {VaultArchive::SnapshotReason::beforeRestore, VaultArchive::SnapshotReason::beforeOtherRestore,
                        VaultArchive::SnapshotReason::beforeJoin})
        EXPECT_EQ(VaultArchive::snapshotReason(VaultArchive::rawValue(reason)), reason);
    EXPECT_EQ(VaultArchive::rawValue(VaultArchive::SnapshotReason::beforeOtherRestore), "before-other-restore");
    // Matching is exact, including letter case. A manifest may carry such free text as its reason
    // and still decode, so the lookup can come back empty for a valid manifest.
    EXPECT_FALSE(VaultArchive::snapshotReason("Before-Restore"));
    EXPECT_FALSE(VaultArchive::snapshotReason(""));
}

// checkManifest() reports the first broken rule, and the order is part of what is tested.
// Agreement between header and manifest comes first, then key stretching, then the rules of the
// particular format.
TEST(VaultArchiveManifestTest, ContentRulesApplyInOrder)
{
    struct Case {
        const char* name;
        // The format number as read from the file header, handed over separately from the
        // manifest's own format field so that the two can disagree.
        std::uint16_t header;
        std::function<void(Manifest&)> change;
        std::optional<std::string> error;
    };
    const std::string damaged = "that archive is damaged: ";
    const std::string missing = damaged + "a snapshot is missing what it takes to open it";
    const Case cases[] = {
        {"whole drawer", 1, [](Manifest&) {}, std::nullopt},
        {"schema version 0", 1, [](Manifest& m) { m.schemaVersion = 0; }, std::nullopt},
        {"snapshot", 2, [](Manifest& m) { m = snapshotManifest(); }, std::nullopt},
        {"header disagrees, before other rules", 2, [](Manifest& m) { m.rounds = 1; },
         damaged + "its header and manifest disagree about the format"},
        {"stretching checked next", 1,
         [](Manifest& m) {
             // Two faults at once: the schema version is missing and the salt has 3 bytes. The
             // salt must be the one reported.
             m.schemaVersion.reset();
             m.salt = Bytes(3);
         },
         damaged + "its key stretching salt is not 32 bytes"},
        {"no schema version", 1, [](Manifest& m) { m.schemaVersion.reset(); },
         damaged + "its schema version is absent or invalid"},
        {"negative schema version", 2,
         [](Manifest& m) {
             // Zero is accepted in an earlier case, so the limit lies between 0 and -1.
             m = snapshotManifest();
             m.schemaVersion = -1;
         },
         damaged + "its schema version is absent or invalid"},
        {"snapshot without kind", 2,
         [](Manifest& m) {
             m = snapshotManifest();
             m.kind.reset();
         },
         missing},
        {"snapshot salt 31 bytes", 2,
         [](Manifest& m) {
             // One byte short here and one byte long in the next case. A salt of the wrong length
             // gets the same message as a missing field.
             m = snapshotManifest();
             m.snapshotSalt = Bytes(31);
         },
         missing},
        {"snapshot salt 33 bytes", 2,
         [](Manifest& m) {
             m = snapshotManifest();
             m.snapshotSalt = Bytes(33);
         },
         missing},
        {"snapshot without generation", 2,
         [](Manifest& m) {
             m = snapshotManifest();
             m.keyGeneration.reset();
         },
         missing},
        {"snapshot without revision", 2,
         [](Manifest& m) {
             m = snapshotManifest();
             m.revision.reset();
         },
         missing},
        {"format 1 portable", 1, [](Manifest& m) { m.kind = Manifest::Kind::portable; },
         damaged + "a format 1 archive says it is a snapshot"},
        {"format 0", 0, [](Manifest& m) { m.format = 0; },
         "that archive was written by a newer version of pelk (format 0; this build understands 3). Update pelk to "
         "restore from it."},
        {"format 3 needs nothing more", 3,
         [](Manifest& m) {
             // Header and manifest both say 3, so they agree, and format 3 is accepted without the
             // schema version that formats 1 and 2 require.
             m.format = 3;
             m.schemaVersion.reset();
             m.kind = Manifest::Kind::portable;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manifest for every case, so one change cannot leak into the next. The snapshot
        // cases replace it entirely before making their own change.
        Manifest m = wholeDrawerManifest();
        c.change(m);
        Status s = VaultArchive::checkManifest(m, c.header);
        if (!c.error) {
            EXPECT_OK(s);
        } else {
            ASSERT_FALSE(s.ok());
            EXPECT_EQ(s.error().description(), *c.error);
        }
    }
}

} // namespace vaultArchiveManifestTest
