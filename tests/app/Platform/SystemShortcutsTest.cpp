/*
 * Checks how the desktop's own shortcuts are read and turned into the stored key codes and
 * modifiers. The parsers for GNOME and KDE are tested first, on whole fixture files and then on
 * single shortcuts. After that comes Reader::read, which picks the source by the desktop's names,
 * with a small script in place of gsettings. The last test gives SystemShortcuts a reader function
 * of its own and follows when it is called and when currentChanged is sent.
 */
#include "app/Platform/SystemShortcuts.h"

#include "app/Platform/KeyCodes.h"
#include "app/Platform/Linux/SystemShortcutsReader.h"
#include "tests/doubles/TestSupport.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pelk::systemShortcutsTest {
namespace {

namespace Reader = SystemShortcutsReader;

// The desktops' names map onto these as follows: Ctrl is command, Alt is option, and Super, which
// KDE calls Meta, is control.
constexpr std::uint32_t command = KeyCodes::command;
constexpr std::uint32_t shift = KeyCodes::shift;
constexpr std::uint32_t option = KeyCodes::option;
constexpr std::uint32_t control = KeyCodes::control;

// stored key codes named for the tables.
enum Key : std::uint32_t {
    // The enum is unscoped with a 32-bit base, so its names go into a Shortcut's braces without a
    // cast. Some codes are left without a name and appear as plain numbers in the tables, such as
    // 87 for keypad 5.
    a = 0,
    s = 1,
    d = 2,
    h = 4,
    v = 9,
    q = 12,
    w = 13,
    e = 14,
    t = 17,
    one = 18,
    equals = 24,
    minus = 27,
    p = 35,
    l = 37,
    comma = 43,
    n = 45,
    m = 46,
    tab = 48,
    space = 49,
    grave = 50,
    escape = 53,
    volumeUp = 72,
    volumeDown = 73,
    mute = 74,
    f5 = 96,
    f6 = 97,
    f7 = 98,
    f3 = 99,
    f8 = 100,
    f9 = 101,
    f10 = 109,
    pageUp = 116,
    forwardDelete = 117,
    f4 = 118,
    end = 119,
    f2 = 120,
    f1 = 122,
    left = 123,
    down = 125,
    up = 126,
};

// Returns a fixture as text. ASSERT_TRUE cannot be used in a function that returns a value, so a
// file that does not open is reported as a failure and the caller goes on with an empty string.
QString fixture(const char* name)
{
    QFile file(QStringLiteral(PELK_TEST_DATA_DIR "/shortcuts/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Makes a failed comparison readable: the entries are sorted by key code and then by modifiers,
// because an unordered set has no fixed order and two printed sets could not be compared by eye.
// The mute key without modifiers prints as (74, 0x0).
std::string describe(const std::unordered_set<Shortcut>& shortcuts)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted;
    for (const Shortcut& shortcut : shortcuts)
        sorted.emplace_back(shortcut.keyCode, shortcut.modifiers);
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (const auto& [key, modifiers] : sorted)
        text += "(" + std::to_string(key) + ", 0x" + QString::number(modifiers, 16).toStdString() + ") ";
    return text;
}

// What the GNOME fixture must yield. Two tests rely on it, the parser's and the one that goes
// through the gsettings script, so a change to the fixture needs a change here. Media keys stand
// with modifiers 0, as a key alone can be a shortcut too.
const std::unordered_set<Shortcut> gnomeFixtureShortcuts{
    {space, option},
    {f7, option},
    {f8, option},
    {f4, option},
    {f6, option},
    {f6, shift | option},
    {escape, command | option},
    {up, control},
    {h, control},
    {end, control | shift},
    {f2, option},
    {tab, control},
    {tab, option},
    {grave, control},
    {grave, option},
    {space, control},
    {pageUp, control},
    {left, control | option},
    {left, command | option},
    {f10, option},
    {down, control},
    {f5, option},
    {p, control},
    {left, control},
    {n, control},
    {f10, control},
    {one, control},
    {a, control},
    {v, control},
    {m, control},
    {f1, control},
    {forwardDelete, command | option},
    {l, control},
    {t, command | option},
    {mute, 0},
    {mute, command},
    {volumeUp, 0},
    {volumeUp, command},
    {w, control},
};

TEST(SystemShortcutsTest, GnomeKeybindingsAreReadFromAGSettingsListing)
{
    // The parser gets the listing as text, so no gsettings program is run in this test.
    const std::unordered_set<Shortcut> read = Reader::gnomeKeybindings(fixture("gnome-keybindings.txt"));
    EXPECT_EQ(read, gnomeFixtureShortcuts)
        << "read:     " << describe(read) << "\nexpected: " << describe(gnomeFixtureShortcuts);
}

TEST(SystemShortcutsTest, KdeShortcutsInForceAreReadFromKglobalshortcutsrc)
{
    // Being a set, it says nothing about the order in the file or about a chord that is listed
    // twice.
    const std::unordered_set<Shortcut> expected{
        {volumeDown, 0},
        {volumeUp, 0},
        {mute, 0},
        {l, control},
        {forwardDelete, command | option},
        {a, control | command},
        {f9, command},
        {escape, control | command},
        {d, control},
        {left, control | command},
        {tab, option},
        {tab, option | shift},
        {f4, option},
        {f3, option},
        {left, control},
        {equals, control},
        {minus, control},
        {e, control},
        {t, command | option},
        {f2, option | shift},
        {space, option},
        {f2, option},
        {one, control},
        {q, control},
        {tab, control},
        {v, control},
        {s, control},
        {comma, control},
    };
    const std::unordered_set<Shortcut> read = Reader::kdeGlobalShortcuts(fixture("kglobalshortcutsrc"));
    EXPECT_EQ(read, expected) << "read:     " << describe(read) << "\nexpected: " << describe(expected);
}

TEST(SystemShortcutsTest, OneAcceleratorOrShortcut)
{
    // Each text goes through both parsers, which shows that neither accepts the other's notation:
    // "<Alt>space" means nothing to KDE's and "Alt+Space" nothing to GNOME's.
    struct Case {
        QString text;
        std::optional<Shortcut> gnome;
        std::optional<Shortcut> kde;
    };
    const std::optional<Shortcut> none;
    // A text that cannot be expressed in full gives no shortcut at all. With an unknown modifier
    // such as Hyper the key is not kept on its own, since that would claim a different chord.
    // "Ctrl++" ends on the key that carries the plus sign, stored as equals.
    const std::vector<Case> cases{
        {"<Alt>space", Shortcut{space, option}, none},
        {"Alt+Space", none, Shortcut{space, option}},
        {"<ctrl><SHIFT>T", Shortcut{t, command | shift}, none}, // names in any case, a shifted keysym
        {"<Mod4>Left", Shortcut{left, control}, none},
        {"<Meta>a", none, none}, // no chord modifier of ours
        {"<Hyper>a", none, none},
        {"<Alt>", none, none},
        {"<Alt", none, none},
        {"disabled", none, none},
        {"", none, none},
        {"Print", none, none},                                     // no code in the key table
        {"XF86AudioMute", Shortcut{mute, 0}, Shortcut{mute, 0}},   // a keysym name either way
        {"Ctrl++", none, Shortcut{equals, command}},               // the plus key
        {"Shift+Ctrl+Num+5", none, Shortcut{87, shift | command}}, // keypad 5
        {"Meta+Enter", none, Shortcut{76, control}},               // Qt's Enter is the keypad's
        {"Meta+Return", none, Shortcut{36, control}},
        {"Ctrl+PgDown", none, Shortcut{121, command}},
        {"Hyper+A", none, none},
        {"Ctrl+X, Ctrl+C", none, none}, // a sequence is no chord
        {"none", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Reader::gnomeAccelerator(c.text), c.gnome);
        EXPECT_EQ(Reader::kdeShortcut(c.text), c.kde);
    }
}

TEST(SystemShortcutsTest, TheDesktopDecidesWhatIsRead)
{
    test::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(PELK_TEST_DATA_DIR) / "shortcuts/kglobalshortcutsrc",
                               dir / "kglobalshortcutsrc");
    // A stand-in gsettings answering from the fixture, one schema a call,
    // failing as gsettings does for a schema it does not know.
    const std::filesystem::path gsettings = dir / "gsettings";
    // The script accepts only list-recursively and prints the fixture's lines that begin with the
    // schema asked for. The blank after the name keeps a schema from also matching others whose
    // names merely start with it. If no line matches, grep fails and the script exits with 1.
    test::writeFile(gsettings, "#!/bin/sh\n"
                               "[ \"$1\" = list-recursively ] || exit 2\n"
                               "grep \"^$2 \" \"" PELK_TEST_DATA_DIR "/shortcuts/gnome-keybindings.txt\" || exit 1\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(gsettings, std::filesystem::perms::owner_all);

    Reader::Desktop desktop;
    desktop.configFolder = QString::fromStdString(dir.path().string());
    desktop.gsettingsProgram = QString::fromStdString(gsettings.string());

    // A desktop may go by several names. The one that decides is second here, so looking only at
    // the first would read nothing.
    desktop.names = QStringList{QStringLiteral("ubuntu"), QStringLiteral("GNOME")};
    EXPECT_EQ(Reader::read(desktop), gnomeFixtureShortcuts);
    desktop.names = QStringList{QStringLiteral("KDE")};
    // The expected value comes from the same parser, so this checks only that the KDE file was
    // chosen and found in the configuration folder.
    EXPECT_EQ(Reader::read(desktop), Reader::kdeGlobalShortcuts(fixture("kglobalshortcutsrc")));
    // Both sources are still in place at this point, so the empty result comes from the name
    // alone.
    desktop.names = QStringList{QStringLiteral("XFCE")};
    EXPECT_TRUE(Reader::read(desktop).empty());

    // Nothing to read is nothing read.
    desktop.names = QStringList{QStringLiteral("GNOME")};
    desktop.gsettingsProgram = QString::fromStdString((dir / "missing").string());
    EXPECT_TRUE(Reader::read(desktop).empty());
    // Has to come after the KDE check above, which still needs the file.
    std::filesystem::remove(dir / "kglobalshortcutsrc");
    desktop.names = QStringList{QStringLiteral("KDE")};
    EXPECT_TRUE(Reader::read(desktop).empty());
}

TEST(SystemShortcutsTest, RefreshReadsAgainAndAnnouncesEvenWhenUnchanged)
{
    int reads = 0;
    // Captured by reference below, so changing this set changes what the next read finds.
    std::unordered_set<Shortcut> desktop{{space, option}};
    SystemShortcuts shortcuts([&] {
        ++reads;
        return desktop;
    });
    // The constructor has already read once, so current() is filled before the first refresh.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(shortcuts.current(), desktop);

    // Attached after construction, so it counts only the signals of the refreshes.
    QSignalSpy changed(&shortcuts, &SystemShortcuts::currentChanged);
    shortcuts.refresh();
    EXPECT_EQ(changed.count(), 1);
    desktop.insert({space, control});
    shortcuts.refresh();
    // One read at construction and one for each of the two refreshes; the signal count below is 2,
    // as the first refresh announced an unchanged set.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(shortcuts.current(), desktop);
}

} // namespace
} // namespace pelk::systemShortcutsTest
