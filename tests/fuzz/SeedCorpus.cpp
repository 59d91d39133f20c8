// Writes the seed corpora of the fuzz targets with the application's own
// writers: pelk_fuzz_seeds <tests/data/fuzz>. Run again when a document's
// form changes; the files are kept in the tree.
#include "app/Design/Strings.h"
#include "app/HUD/State/DraftStashItem.h"
#include "app/Model/IniDefaultsStore.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Scratchpad/ScratchpadFile.h"
#include "app/Services/CrashReports.h"
#include "core/Backup/BackupIndex.h"
#include "core/Backup/VerificationLedger.h"
#include "core/Platform/Deflate.h"
#include "core/Platform/DurableFile.h"
#include "core/Sync/SyncDescriptors.h"
#include "core/Sync/SyncFile.h"
#include "core/Sync/SyncKeyWrap.h"
#include "core/Sync/SyncWriterRecord.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/fuzz/SyncFuzzSupport.h"

#include <QCoreApplication>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace pelk;
using namespace std::string_view_literals;

namespace {

// Set by main before the seed functions run. Seeds are written below it and fixtures are read from
// its parent, so it has to be given without a trailing slash: the parent of "data/fuzz/" would be
// "data/fuzz" itself.
std::filesystem::path root;

// `bytes` as tests/data/fuzz/<target>/<name>, after the mode byte when one
// is given.
void seed(const std::string& target, const std::string& name, std::string_view bytes, int mode = -1)
{
    const std::filesystem::path folder = root / target;
    std::filesystem::create_directories(folder);
    // Opening truncates, so a rerun replaces a seed of the same name. A seed that was renamed or
    // dropped here leaves its old file in the folder.
    std::ofstream out(folder / name, std::ios::binary);
    // Zero is a mode of its own, so only a negative number means that no byte goes in front. Mode
    // 1 with "abc" gives a file of four bytes.
    if (mode >= 0)
        out.put(static_cast<char>(mode));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream whose file did not open stays failed through put and write, so this one check
    // covers the opening too.
    if (!out)
        std::abort();
}

// Takes what the binary writers return; the bytes go out unchanged, NUL included, because the text
// view carries its length.
void seed(const std::string& target, const std::string& name, ByteView bytes, int mode = -1)
{
    seed(target, name, asText(bytes), mode);
}

// Moves the value out, or prints the error and aborts, so a writer that fails stops the generator
// at that point and leaves no seed for the failed value.
template <class T> T must(Result<T> result)
{
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().description().c_str());
        std::abort();
    }
    return std::move(result).value();
}

// Fixed rather than drawn at random, so that a rerun does not change the seeds through them. The
// device stands beside fuzz::syncDevice() as a second writer, and the card's text is both a
// register id and, parsed, the id of the stashed draft's card.
const Uuid otherDevice = Uuid::parse("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee").value();
const std::string card = "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a";

SyncRegister reg(SyncEntity entity, std::string id, std::string name, SyncValue value, std::uint64_t clock,
                 const Uuid& device)
{
    return SyncRegister{SyncRegisterKey(entity, std::move(id), std::move(name)), std::move(value),
                        SyncStamp{SyncHLC(clock), device}};
}

void syncSeeds()
{
    const SyncKeys& keys = fuzz::syncKeys();
    const Uuid& group = fuzz::syncGroup();
    const Uuid& device = fuzz::syncDevice();
    // This device's registers below carry the clocks ending in 2, 3 and 5, just above this one.
    // The clocks 7 and 9 are far below it, so the payload holds stamps from both sides of the
    // epoch.
    const SyncStamp epoch{SyncHLC(0x18bcfe5680000001u), device};

    SyncPayload log;
    // The values take five kinds: string, boolean, integer, list of strings and null. They are
    // spread over four entities and two devices, and the title adds a slash and a letter outside
    // ASCII.
    log.registers = {
        reg(SyncEntity::card, card, "title", SyncValue::string("Bank / Savings é"), 0x18bcfe5680000002u, device),
        reg(SyncEntity::card, card, "favourite", SyncValue::boolean(true), 0x18bcfe5680000003u, device),
        reg(SyncEntity::card, card, "createdAt", SyncValue::integer(1700000000000), 0x18bcfe5680000004u, otherDevice),
        reg(SyncEntity::vault, "vault", "itemOrder", SyncValue::strings({card, "b"}), 0x18bcfe5680000005u, device),
        reg(SyncEntity::field, "3c2b1a0f-8e7d-4c6b-9a59-4e3d2c1b0a9f", "note", SyncValue::null(), 7, otherDevice),
        reg(SyncEntity::attachment, "5d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a", "deleted", SyncValue::boolean(true), 9,
            device),
    };
    // Copied before the cursors are set, so the log payload stays without them. The restore
    // payload has no registers, only the time of its backup.
    SyncPayload snapshot = log;
    snapshot.cursors = std::map<std::string, std::int64_t>{{otherDevice.lower(), 12}, {device.lower(), 3}};
    SyncPayload restore;
    restore.backupCreated = 1700000000000;

    const std::pair<const char*, const SyncPayload*> payloads[] = {
        {"log", &log}, {"snapshot", &snapshot}, {"restore", &restore}};
    for (const auto& [name, payload] : payloads) {
        const std::string json = payload->json();
        // The same arguments as the sync_file harness uses when it compresses a mode 1 input, so
        // both ways in start from alike streams.
        const Bytes deflated = must(Deflate::compress(asBytes(json), json.size(), 1));
        seed("sync_payload", std::string(name) + ".json", json, 0);
        seed("sync_payload", std::string(name) + ".deflate", deflated, 2);
        // Neither payload seed is sealed here: for mode 1 the harness compresses and seals the
        // JSON, for mode 2 it seals the stream as it stands. Sealing here as well would hand the
        // payload reader a whole file instead of a payload.
        seed("sync_file", std::string(name) + "-payload.json", json, 1);
        seed("sync_file", std::string(name) + "-payload.deflate", deflated, 2);
    }
    // The number in the name is the position in log.registers, so inserting a register in the
    // middle shifts the contents of all later files.
    for (std::size_t i = 0; i < log.registers.size(); ++i)
        seed("sync_payload", "register-" + std::to_string(i) + ".json", log.registers[i].json(), 1);

    // Handed to each writer below in place of a fresh one, which would change the sealed bytes
    // with every run.
    const GcmNonce nonce{};
    // Mode 0 files are opened as they are. They are sealed with fuzz::syncKeys(), the keys the
    // harness decodes with, so they pass authentication and mutation starts from a file that reads
    // in full.
    seed("sync_file", "log.pelksync",
         must(SyncFile::encode(SyncFileHeader::log(group, device, keys.keyID(), 4, 1700000000000), log, keys, nonce)),
         0);
    seed("sync_file", "log-epoch.pelksync",
         must(SyncFile::encode(SyncFileHeader::log(group, device, keys.keyID(), 5, 1700000000000, epoch), log, keys,
                               nonce)),
         0);
    seed("sync_file", "snapshot.pelksync",
         must(SyncFile::encode(SyncFileHeader::snapshot(group, device, keys.keyID(), 3, 41, 1700000000000, epoch),
                               snapshot, keys, nonce)),
         0);
    // Written in the name of the other device, unlike the logs and the snapshot above.
    seed("sync_file", "restore.pelksync",
         must(SyncFile::encode(SyncFileHeader::restore(group, otherDevice, keys.keyID(), epoch, 2, 1700000000000),
                               restore, keys, nonce)),
         0);

    seed("sync_group", "group.json", SyncGroupInfo{group, 1, 1700000000000, keys.keyID()}.json());
    // No mode byte, since the sync_device target gives its whole input to the decoder. This one
    // leaves the last two members unset; the next fills them and has quotes in its name, which
    // JSON has to escape.
    seed("sync_device", "device.json", SyncDeviceInfo{device, "Laptop", 1, std::nullopt, std::nullopt}.json());
    seed("sync_device", "device-left.json", SyncDeviceInfo{otherDevice, "Büro \"PC\"", 1, 1, true}.json());

    const SecretBytes groupKey = [] {
        Bytes key(32);
        for (std::size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<std::uint8_t>(i);
        return SecretBytes(key);
    }();
    // The 32 bytes of 0x5a and the nonce are passed in, so that repeated runs work from the same
    // input. The second wrap differs in its passphrase, in those bytes and in naming a writer
    // where this one has none.
    const SyncKeyWrap wrap =
        must(SyncKeyWrap::make(groupKey, "correct horse", group, epoch, std::nullopt, 100000, Bytes(32, 0x5a), nonce));
    seed("sync_key_wrap", "key-wrap.json", wrap.json());
    seed("sync_key_wrap", "key-wrap-other-writer.json",
         must(SyncKeyWrap::make(groupKey, "battery staple", group, epoch, otherDevice, 100000, Bytes(32, 0x11), nonce))
             .json());
    // Built from the first wrap with another name for its key derivation, so it needs that wrap to
    // have been made already.
    seed("sync_key_wrap", "key-wrap-newer-kdf.json", must(wrap.named("argon2id", keys, group)).json());

    // One record taken through its states, with a seed at four of them. Each step returns the next
    // record and starts from the one before, so the steps cannot change places.
    SyncWriterRecord fresh(group, device, epoch);
    seed("sync_writer_record", "fresh.json", fresh.json());
    auto [pending, seq] = fresh.beginningLog(Bytes(8, 1));
    seed("sync_writer_record", "pending-log.json", pending.json());
    // The pending log is committed first, and the next one is then appended under the number after
    // it, seq + 1.
    SyncWriterRecord logged = must(pending.committingLog().appending(seq + 1, Bytes(8, 2)));
    auto [allocated, id] = logged.allocatingSnapshot();
    seed("sync_writer_record", "pending-snapshot.json", allocated.json());
    // The id has to be the one allocatingSnapshot handed out with this record. The restoring stamp
    // is added afterwards, so only the last seed carries it.
    SyncWriterRecord snapshotted = must(allocated.committingSnapshot(id, Bytes(8, 3), 1));
    snapshotted.restoring = SyncStamp{SyncHLC(0x18bcfe5680000009u), device};
    seed("sync_writer_record", "snapshot.json", snapshotted.json());
}

// Answers each lookup with nothing, so the settings written do not depend on the keymap of the
// machine that runs the generator.
class NoLayouts final : public KeyboardLayouts {
public:
    std::optional<QString> character(Layout, std::uint32_t, std::uint32_t) const override { return std::nullopt; }
};

void settingsSeeds()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pelk-fuzz-seeds";
    // The folder's name is the same on every run. Whatever an interrupted run left there must go
    // first, or its pelk.conf would be loaded and its values mixed into the seed.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        // Preferences is built on the store, layouts and strings and is declared last, so it is
        // destroyed first. The block closes before pelk.conf is read, so the store is gone by
        // then.
        test::ManualMainQueue queue;
        NoLayouts layouts;
        IniDefaultsStore store(folder, queue);
        Strings strings{AppLanguage::english};
        Preferences preferences(store, layouts, strings, {QStringLiteral("en")});
        // Going through the setters gives these settings the keys and the form that the
        // application itself writes.
        preferences.setClipboardAutoClearSeconds(90);
        preferences.setUiScale(1.15);
        preferences.setTopEdgeEnabled(false);
        preferences.setHotKeyCode(49);
        // Values whose kind is easily lost in an INI file: text that looks like a number, text
        // with quotes and a comma, a list entry with a comma, and a real without a fraction. The
        // settings target compares each value after writing it again.
        store.setString(QStringLiteral("sample.text"), QStringLiteral("12"));
        store.setString(QStringLiteral("sample.quoted"), QStringLiteral("\"true\", \"x\""));
        store.setStringList(QStringLiteral("sample.list"), {QStringLiteral("downloads"), QStringLiteral("a,b")});
        // The length is given because the first byte is NUL; without it the array would end there
        // and be empty.
        store.setBytes(QStringLiteral("sample.bytes"), QByteArray("\x00\x01\xff", 3));
        store.setReal(QStringLiteral("sample.real"), 60.0);
    }
    std::ifstream in(folder / "pelk.conf", std::ios::binary);
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function instead of a string.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    seed("settings", "pelk.conf", written);
    // As a person edits it: a group, comments, commas, a stale key.
    seed("settings", "hand-edited.conf",
         "; edited\n[General]\nhotKeyCode=49\nuiScale=1.3\ntheme=dark\nlanguage=ja\ntopEdgeDwell=0.5\n"
         "recentFileSources=downloads, documents\nsettingsVersion=1\n[window]\nsize=@Size(10 20)\n");
    // A line that is no setting: the file is set aside and its values kept.
    seed("settings", "broken-line.conf", "[General]\ntheme=dark\nnot a setting\nhotKeyCode=49\n");
    std::filesystem::remove_all(folder);
}

void appSeeds()
{
    // The frames cover three cases. 0x55d0c1a0b1c3 lies 0xb1c3 into the executable mapping of
    // pelk, which starts at file offset 0x10000, so at 0x1b1c3 in the file; 0x7f3a1c02a000 lies
    // 0x2a000 into libc; 0x10 lies in no mapping.
    const std::string record =
        "pelk crash record 1\nversion 1.0.0\nbuild 1\nos Linux 6.1.0-18-amd64\narch x86_64\npid 4242\n"
        "signal 11\ncode 1\ntime 1714557296.123456789\nframe 0x55d0c1a0b1c3\nframe 0x7f3a1c02a000\n"
        "frame 0x10\nmaps\n55d0c19f0000-55d0c1a00000 r--p 00000000 08:01 1234   /usr/bin/pelk\n"
        "55d0c1a00000-55d0c1b00000 r-xp 00010000 08:01 1234   /usr/bin/pelk\n"
        "7f3a1c000000-7f3a1c100000 r-xp 00000000 08:01 99     /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0      [stack]\nend\n";
    seed("crash_record", "record.txt", record, 0);
    // Stops after its only frame, with neither a maps section nor the end line. It also has a
    // negative code and a time whose fraction is nearly all leading zeros.
    seed("crash_record", "record-no-maps.txt",
         "pelk crash record 1\nversion 1.0.0\nbuild 2\nos Linux\narch aarch64\npid 1\nsignal 6\ncode -6\n"
         "time 1714557296.000000001\nframe 0x1000\n",
         0);
    const auto made = CrashReports::payload(record);
    if (!made)
        std::abort();
    // The payload goes through text and back, so that a single report can be taken out for mode 1.
    // The check for an empty list has to come before front(), which is undefined on one.
    const std::vector<Json> reports = CrashReports::reports(asBytes(dumpJson(*made)));
    if (reports.empty())
        std::abort();
    seed("crash_record", "report.json", dumpJson(reports.front()), 1);

    // An even mode only decodes the page and checks that it reads back. The odd one of the next
    // two seeds also has the harness seal it to disk and load it.
    seed("scratchpad_page", "page.json", ScratchpadFile::encode({QStringLiteral("Shopping:\n- milk é 🥛\n"), 9}), 0);
    seed("scratchpad_page", "page-sealed.json", ScratchpadFile::encode({QStringLiteral("line one\nline two"), 4}), 1);
    seed("scratchpad_page", "empty.json", ScratchpadFile::encode({}), 1);

    const Uuid cardID = Uuid::parse(card).value();
    const Uuid fieldID = Uuid::parse("3c2b1a0f-8e7d-4c6b-9a59-4e3d2c1b0a9f").value();
    DraftStashItem::Draft draft;
    draft.cardID = cardID;
    draft.title = "Bank";
    draft.keywords = "savings, money";
    draft.subtitle = "Main account";
    draft.isFavorite = true;
    draft.createdAt = Date::fromReference(700000000.5);
    draft.fields = {
        DraftField{fieldID, "IBAN", "DE00 1234", FieldType::text, false, true, std::nullopt, true},
        DraftField{Uuid::parse("4e3d2c1b-0a9f-4e8d-9c7b-6a5f4e3d2c1b").value(), "PIN", "1234", FieldType::text, true,
                   false, Uuid::parse("7a6b5c4d-3e2f-4a1b-8c9d-0e1f2a3b4c5d").value(), false},
        DraftField{Uuid::parse("5f4e3d2c-1b0a-4f9e-8d7c-6b5a4f3e2d1c").value(), "Site", "https://example.org",
                   FieldType::url, false, false, std::nullopt, true},
    };
    // What the editor opened with differs from the draft: the IBAN was "DE00" and is now "DE00
    // 1234", and only the first of the three fields is among the opened ids.
    draft.openedAs.title = "Bank";
    draft.openedAs.rows = {{"IBAN", "DE00", FieldType::text, false, true}};
    draft.openedAs.files = std::vector<std::filesystem::path>{"/home/me/statement.pdf"};
    draft.openedFieldIDs = {fieldID};
    draft.capturedFrom = "IBAN: DE00";
    draft.scratchFieldID = fieldID;
    StashCard stored;
    stored.id = cardID;
    stored.title = "Bank";
    stored.aliases = {"money"};
    stored.createdAt = Date::fromReference(690000000);
    stored.fields = {StashField{fieldID, "IBAN", "DE00", FieldType::text, false, true, std::nullopt}};
    // Built from a card with the draft's own card id and first field id, so the two belong
    // together.
    draft.openedCard = DraftStashItem::OpenedCard(stored);
    // Designated initialisers must follow the order in which the members are declared; those left
    // out take their defaults. The four seeds thus hold a full draft, an empty one, a capture
    // without a draft, and interrupted files alone.
    seed("stashed_draft", "draft.json", DraftStashItem{.draft = draft}.document());
    seed("stashed_draft", "new-card.json", DraftStashItem{.draft = DraftStashItem::Draft{}}.document());
    seed("stashed_draft", "capture.json",
         DraftStashItem{.capture = "user: me\npassword: hunter2",
                        .scratchEdit = DraftStashItem::ScratchEdit{fieldID, "before", true},
                        .destination = "Bank"}
             .document());
    seed("stashed_draft", "files.json", DraftStashItem{.interruptedFiles = {"scan.pdf", "photo 1.jpg"}}.document());
}

void textSeeds()
{
    seed("capture", "login.txt", "GitHub\nuser: octocat\npassword: hunter2\nhttps://github.com/login\n");
    // CRLF lines with three separators between name and value: a full-width colon, a run of spaces
    // and a tab. The last line is plain text.
    seed("capture", "contact.txt",
         "Dr. Chen\r\n電話：02-2345-6789\r\nmobile  0912-345-678\r\nemail\tchen@example.org\r\nnotes here\r\n");
    seed("capture", "fullwidth.txt", "銀行：台灣銀行\n帳號：123-456\n備註 something\u2028second\n");
    seed("capture", "long-name.txt", "A name that is much longer than twenty-four characters: value\n");

    seed("dropped_items", "plain.rtf",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "\\f0\\fs24 Hello\\par World\\tab caf\\'e9 \\u8364?\\emdash{\\*\\generator x;}\\line end}",
         0);
    seed("dropped_items", "unicode.rtf", "{\\rtf1\\uc2 \\u-3913??\\u12354\\'82\\'a0 \\ldblquote q\\rdblquote\\~x}", 0);
    seed("dropped_items", "files.uri", "file:///home/me/a.pdf\r\nfile:///tmp/b%20c.txt\r\nhttps://x.org/\r\n", 1);
    seed("dropped_items", "unusable-files.uri",
         "file:\r\nfile://\r\nfile:relative/path\r\nfile:///%00\r\nfile://server/a\r\nfile://localhost/tmp/a\r\n", 1);
    // The modes add up: 1 is the list and 2 the text, so 3 carries both with a NUL between them.
    // The length is spelled out because a view made from a bare literal stops at that NUL: 21
    // bytes of list, the NUL and 8 of text make 30.
    seed("dropped_items", "unusable-files-and-text.uri", std::string_view("file:rel\r\nfile:///%00\0file:rel", 30), 3);
    seed("dropped_items", "text.txt", "user: me\npassword: x", 2);
    seed("dropped_items", "page.html", "<p>Hello <b>there</b><br>line</p>", 4);
    seed("dropped_items", "rtf-flavour.rtf", "{\\rtf1 from\\par rtf}", 8);
    seed("dropped_items", "text-and-html.txt", std::string_view("plain\0<i>html</i>", 17), 6);
    // As many files as a drop takes; comments past that count around one
    // address; the longest path the system takes; lines ended by CR alone;
    // other computers' files beside one of this computer's.
    std::string files;
    for (int i = 0; i < 1000; ++i)
        files += "file:///t/" + std::to_string(i) + "\r\n";
    seed("dropped_items", "most-files.uri", files, 1);
    std::string comments;
    for (int i = 0; i < 1001; ++i)
        comments += "# comment " + std::to_string(i) + "\r\n";
    seed("dropped_items", "comments.uri", comments + "file:///tmp/a\r\n", 1);
    // The longest path, written out and escaped, and one byte past it.
    seed("dropped_items", "longest-path.uri", "file:///" + std::string(PATH_MAX - 2, 'a') + "\r\n", 1);
    std::string escapedPath;
    for (int i = 0; i < PATH_MAX - 2; ++i)
        escapedPath += "%61";
    seed("dropped_items", "longest-path-escaped.uri", "file:///" + escapedPath + "\r\n", 1);
    seed("dropped_items", "past-longest-path.uri", "file:///" + std::string(PATH_MAX - 1, 'a') + "\r\n", 1);
    // Names that are not ASCII, UTF-8 or not, escaped or not.
    seed("dropped_items", "non-ascii-names.uri",
         "file:///tmp/%FF\r\nfile:///tmp/\xFF\r\nfile:///tmp/caf\xC3\xA9\r\nfile:///tmp/%C3%A9%80\r\n", 1);
    seed("dropped_items", "cr-lines.uri", "file:///tmp/a\rfile:///tmp/b\r", 1);
    seed("dropped_items", "other-computers.uri",
         "file://server/share/a\r\nfile:////server/share/b\r\nfile://localhost/tmp/c\r\n", 1);
    seed("dropped_items", "nested-table.html",
         "<table><tr><td><table><tr><td>a</td><td>b</td></tr></table></td><td>c</td></tr></table>", 4);
    // Tables three deep in the second row, cells that follow a nested table, and an empty cell at
    // the end of the first row.
    seed("dropped_items", "nested-tables.html",
         "<table><tr><td>a</td><td><table><tr><td>b</td></tr></table></td><td>c</td><td></td></tr>"
         "<tr><td><table><tr><td><table><tr><td>x</td></tr></table></td><td>y</td></tr></table></td>"
         "<td>z</td></tr></table>",
         4);
    // Control characters alone, NUL among them: the last flavour takes the
    // rest of the input, zero bytes too.
    seed("dropped_items", "controls.txt", "\0\x01\x1b\x7f \0"sv, 2);
    // The sv suffix keeps the raw NULs, at which a plain literal would end. The escape \'1b brings
    // in a control character by RTF's own spelling.
    seed("dropped_items", "controls.rtf", "{\\rtf1 \0\\'1b\0}"sv, 8);
    // Control characters as addresses: alone, and after one.
    seed("dropped_items", "controls.uri", "\x01\r\n\x1b\r\n\0\r\na\0"sv, 1);
    // Flavours handed over empty: the list, the text beside a list, HTML.
    seed("dropped_items", "nothing-arrived.uri", "", 1);
    // The NUL ends the list and nothing follows it, so the text flavour is there but empty.
    seed("dropped_items", "nothing-arrived.txt", "https://x.org/\0"sv, 3);
    seed("dropped_items", "nothing-arrived.html", "", 4);
}

// The backup folder's index during a re-sealing, and a verification ledger.
void backupSeeds()
{
    const Uuid writer = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
    const Uuid other = *Uuid::parse("BBBBBBBB-2222-4333-8444-555555555555");
    BackupIndex index;
    index.writerID = writer;
    index.generations = {{1, Bytes{0xff, 0xfe}, 600000}, {2, Bytes{0x01}, 600001}};
    index.currentGeneration = 2;
    // Names generations 1 and 2, both listed above, with the second already current.
    index.rewrapping = BackupIndex::Rewrap{1, 2, {*Uuid::parse("11111111-2222-4333-8444-555555555555")}};
    seed("backup_index", "index.json", index.encoded());
    VerificationLedger ledger;
    // The two blobs differ in their optional members, which are set here and partly absent in the
    // next. Both are keyed by the upper-case form of the id, while the sync cursors use the
    // lower-case one.
    ledger.blobs[other.upper()] = {std::string("ab"), 10, 1700000000123, 1700000000999,
                                   VerificationLedger::State::unrepairable};
    ledger.blobs[writer.upper()] = {std::nullopt, 5, 0, std::nullopt, VerificationLedger::State::unreferenced};
    ledger.snapshots["s.pelksnap"] = {100, 200, 300, false, std::string("damaged")};
    ledger.cycleStartedAt = 7;
    ledger.lastBackup = VerificationLedger::Status{42, 1700000000000, 999, {writer}, {}, std::string("s.pelksnap")};
    seed("backup_index", "ledger.json", ledger.encoded());
}

// The targets that were there before the generator take the fixtures of
// their readers' tests.
void fixtureSeeds()
{
    const auto copy = [](const std::string& target, const std::filesystem::path& fixture, int mode) {
        std::ifstream in(root.parent_path() / fixture, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A fixture that is missing or cannot be opened reads as no bytes at all, so this check
        // catches it as well as an empty file.
        if (bytes.empty())
            std::abort();
        seed(target, fixture.filename().string(), bytes, mode);
    };
    // Mode 0 makes the portable reader take the archive as found on disk. The targets given -1
    // below read their whole input as the document, and a byte in front would spoil it.
    copy("unsealer", "archive/whole-drawer.pelk", 0);
    copy("portable_reader", "archive/whole-drawer.pelk", 0);
    copy("portable_document", "portable/golden-data.json", -1);
    copy("strict_json", "portable/golden-data.json", -1);
    copy("strict_json", "sync/keys.json", -1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <tests/data/fuzz>\n", argv[0]);
        return 2;
    }
    // Made before the seeds that use Qt's settings, and alive until main returns.
    QCoreApplication application(argc, argv);
    root = argv[1];
    // The root must be set by now. The calls themselves may go in any order, as each writes to
    // targets of its own and none reads another's seeds.
    syncSeeds();
    settingsSeeds();
    appSeeds();
    textSeeds();
    fixtureSeeds();
    backupSeeds();
    return 0;
}
