/*
 * Checks the text of the desktop entry that starts pelk at login, in both directions. Writing goes
 * through two layers, quoting the program path as one argument and then escaping that for the
 * file. Reading yields nothing for text without a desktop entry group, and otherwise tells whether
 * the entry starts its program. The last test feeds written text back into the reader, so the two
 * sides have to agree.
 */
#include "app/Platform/Linux/AutostartEntry.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace autostartEntryTest {

using namespace pelk;

TEST(AutostartEntryTest, TheExecutableIsQuotedAsOneArgument)
{
    // The two expected spellings differ because the file format has its own escapes. A quote in
    // the path becomes \" in the argument, and that backslash is doubled in the file, giving \\"
    // there.
    struct Case {
        const char* path;
        const char* argument; // as the Exec line means it
        const char* line;     // as the file spells it
    };
    const Case cases[] = {
        {"/usr/bin/pelk", R"("/usr/bin/pelk")", R"(Exec="/usr/bin/pelk" --autostart)"},
        {"/opt/my apps/pelk", R"("/opt/my apps/pelk")", R"(Exec="/opt/my apps/pelk" --autostart)"},
        {R"(/opt/"q"/pelk)", R"("/opt/\"q\"/pelk")", R"(Exec="/opt/\\"q\\"/pelk" --autostart)"},
        {"/opt/$HOME`x`/pelk", R"("/opt/\$HOME\`x\`/pelk")", R"(Exec="/opt/\\$HOME\\`x\\`/pelk" --autostart)"},
        // A backslash is escaped for the quoting and again for the file.
        {R"(/opt/a\b/pelk)", R"("/opt/a\\b/pelk")", R"(Exec="/opt/a\\\\b/pelk" --autostart)"},
        // A percent sign would start a field code.
        {"/opt/100%/pelk", R"("/opt/100%/pelk")", R"(Exec="/opt/100%%/pelk" --autostart)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AutostartEntry::execArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.argument));
        // The text is split so that the whole Exec line must match, not just a part of it. Percent
        // signs are doubled at this stage only: 100% stays as it is in the argument and becomes
        // 100%% in the line.
        const QStringList lines = AutostartEntry::text(QString::fromUtf8(c.path), false).split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(AutostartEntryTest, ReadsWhetherAnEntryStarts)
{
    struct Case {
        const char* name;
        const char* text;
        // False means that read() gives no value at all, and then starts is not looked at.
        bool isEntry;
        bool starts;
    };
    // Only keys of the [Desktop Entry] group count, so Hidden=true after a later group header
    // changes nothing. Spaces around a key and its value are ignored.
    const Case cases[] = {
        {"a plain entry", "[Desktop Entry]\nType=Application\nExec=x\n", true, true},
        {"hidden", "[Desktop Entry]\nExec=x\nHidden=true\n", true, false},
        {"hidden with spaces and a comment", "# mine\n[Desktop Entry]\n  Hidden = true \n", true, false},
        {"not hidden", "[Desktop Entry]\nHidden=false\n", true, true},
        {"switched off for GNOME", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", true, false},
        {"hidden only in another group", "[Desktop Entry]\nExec=x\n[Desktop Action new]\nHidden=true\n", true, true},
        {"a localised key is another key", "[Desktop Entry]\nHidden[de]=true\n", true, true},
        {"no entry group", "[Something Else]\nHidden=true\n", false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reading = AutostartEntry::read(QString::fromUtf8(c.text));
        // Stops on a mismatch either way, so the reading below is only used when one was expected.
        ASSERT_EQ(reading.has_value(), c.isEntry);
        if (reading) {
            EXPECT_EQ(reading->starts(), c.starts);
        }
    }
}

TEST(AutostartEntryTest, PelksOwnEntryStartsUnlessItHides)
{
    const QString executable = QStringLiteral("/usr/bin/pelk");
    const auto shown = AutostartEntry::read(AutostartEntry::text(executable, false));
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->starts());
    const auto hidden = AutostartEntry::read(AutostartEntry::text(executable, true));
    ASSERT_TRUE(hidden.has_value());
    // Checks the flag itself, since an entry could also fail to start because of the GNOME key.
    EXPECT_TRUE(hidden->hidden);
}

} // namespace autostartEntryTest
