/*
 * Collects the chords the desktop has already taken, as Shortcut values of stored key code and
 * modifier mask. read() picks the source by desktop name: KDE's shortcut file goes through
 * kdeGlobalShortcuts(), the output of gsettings through gnomeKeybindings(). Both undo their
 * format's quoting, strip the modifiers in kdeShortcut() or gnomeAccelerator(), and meet in
 * chord(), which finds the key by name on a US keymap built once. Text that names no known key is
 * dropped, and a source that cannot be read gives an empty set.
 */
#include "app/Platform/Linux/SystemShortcutsReader.h"

#include "app/Platform/KeyCodes.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>

namespace pelk {

namespace SystemShortcutsReader {

namespace {

// Keysym → stored key code over a "us" keymap: a key's unshifted symbols
// first, so "Tab" is the Tab key and "KP_Home" the keypad's 7 before their
// shifted symbols ("ISO_Left_Tab", "KP_7") are looked at.
const std::unordered_map<xkb_keysym_t, std::uint32_t>& usKeys()
{
    // Built on first use and kept for the life of the process. A failure is kept as well: the map
    // then stays empty and no keysym is found.
    static const std::unordered_map<xkb_keysym_t, std::uint32_t> keys = [] {
        std::unordered_map<xkb_keysym_t, std::uint32_t> found;
        const std::unique_ptr<xkb_context, void (*)(xkb_context*)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                           xkb_context_unref);
        if (!context)
            return found;
        xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
        const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
        const std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap(
            xkb_keymap_new_from_names(context.get(), &us, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
        if (!keymap)
            return found;
        constexpr xkb_level_index_t levels = 2;
        // The level is the outer loop and emplace() keeps the first entry, so an unshifted symbol
        // of any key wins over the same symbol shifted on another.
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            for (std::uint32_t stored = 0; stored < 128; ++stored) {
                // Not every stored code has an X key; the gaps are skipped.
                const std::optional<std::uint32_t> key = KeyCodes::xKeycode(stored);
                if (!key)
                    continue;
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), *key, 0, level, &syms);
                for (int i = 0; i < count; ++i)
                    found.emplace(syms[i], stored);
            }
        }
        return found;
    }();
    return keys;
}

constexpr std::uint32_t graveKey = 50;

// None for a keysym that the US keymap has on neither of its first two levels, such as a letter of
// another alphabet.
std::optional<std::uint32_t> keyOfKeysym(xkb_keysym_t keysym)
{
    const auto& keys = usKeys();
    const auto found = keys.find(keysym);
    if (found == keys.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::uint32_t> keyNamed(const QString& name)
{
    // Mutter's name for the key above Tab, whatever it types.
    if (name == QStringLiteral("Above_Tab"))
        return graveKey;
    const QByteArray bytes = name.toUtf8();
    // The exact spelling goes first because case can matter: "a" and "A" are different keysyms.
    // Only when it fails is case ignored, so that "escape" still finds "Escape".
    xkb_keysym_t keysym = xkb_keysym_from_name(bytes.constData(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(bytes.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    // A key written as the character it types (",", "=").
    if (keysym == XKB_KEY_NoSymbol && name.size() == 1)
        keysym = xkb_utf32_to_keysym(name.at(0).unicode());
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return keyOfKeysym(keysym);
}

// The chord of the key named `name` (a keysym name, or the character it
// types) under the stored mask `modifiers`.
std::optional<Shortcut> chord(const QString& name, std::uint32_t modifiers)
{
    // Modifiers with no key after them, as in "<Super>", end here and give no chord.
    if (name.isEmpty())
        return std::nullopt;
    const std::optional<std::uint32_t> key = keyNamed(name);
    if (!key)
        return std::nullopt;
    return Shortcut{*key, modifiers};
}

// A modifier as the desktop writes it and its bit in the stored mask. Control maps to
// KeyCodes::command and Super or Meta to KeyCodes::control; the GNOME and KDE tables must agree on
// this, or one chord would compare as two.
struct Modifier {
    const char* name;
    std::uint32_t mask;
};

// The quoted strings of a GVariant text value: a list of strings or a single
// one; none for any other type.
QStringList quotedStrings(const QString& value)
{
    QStringList strings;
    // Tells by the first character. An empty list is printed as "@as []" and so yields nothing, as
    // do numbers and booleans.
    if (!value.startsWith(u'[') && !value.startsWith(u'\'') && !value.startsWith(u'"'))
        return strings;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar quote = value.at(i);
        if (quote != u'\'' && quote != u'"')
            continue;
        QString text;
        // Stops on the closing quote, and the outer loop steps past it. From ['<Super>Tab',
        // '<Alt>Tab'] this takes two strings; the comma and the space between them are skipped as
        // not being quotes.
        for (++i; i < value.size() && value.at(i) != quote; ++i) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the string.
            if (value.at(i) == u'\\' && i + 1 < value.size())
                ++i;
            text += value.at(i);
        }
        strings.append(text);
    }
    return strings;
}

// KConfig's escapes in a written value: \s, \t, \n, \r, \\ and \xHH. An
// escaped comma or semicolon keeps its backslash for the list split.
QString kconfigUnescaped(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 >= value.size()) {
            text += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's':
            text += u' ';
            break;
        case u't':
            text += u'\t';
            break;
        case u'n':
            text += u'\n';
            break;
        case u'r':
            text += u'\r';
            break;
        case u'\\':
            text += u'\\';
            break;
        case u'x':
            // Both hex digits must exist: i stands on the "x", so the last one is at i + 2. "\x41"
            // becomes "A", and i moves on past the digits.
            if (i + 2 < value.size()) {
                bool ok = false;
                const int code = value.mid(i + 1, 2).toInt(&ok, 16);
                if (ok) {
                    text += QChar(code);
                    i += 2;
                    // Leaves the switch, so the lines below run only for a cut-off or invalid
                    // code, which is kept as written.
                    break;
                }
            }
            text += u'\\';
            text += next;
            break;
        default:
            text += u'\\';
            text += next;
            break;
        }
    }
    return text;
}

// The first item of a KConfig list: up to the first comma not escaped.
QString firstListItem(const QString& list)
{
    QString item;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        // Drops the backslash and takes the next character as text. "Meta+\,,none" gives "Meta+,":
        // the first comma is escaped, the second ends the item.
        if (c == u'\\' && i + 1 < list.size()) {
            item += list.at(++i);
            continue;
        }
        if (c == u',')
            break;
        item += c;
    }
    return item;
}

// Qt's key names where they differ from the keysym's.
QString keysymNameOfQtKey(const QString& name, bool keypad)
{
    static const std::array<std::pair<const char*, const char*>, 10> named{{
        {"Esc", "Escape"},
        {"Del", "Delete"},
        {"Ins", "Insert"},
        {"PgUp", "Prior"},
        {"PgDown", "Next"},
        {"Backspace", "BackSpace"},
        {"Backtab", "ISO_Left_Tab"},
        {"Volume Down", "XF86AudioLowerVolume"},
        {"Volume Up", "XF86AudioRaiseVolume"},
        {"Volume Mute", "XF86AudioMute"},
    }};
    static const std::array<std::pair<const char*, const char*>, 7> keypadNamed{{
        {"+", "KP_Add"},
        {"-", "KP_Subtract"},
        {"*", "KP_Multiply"},
        {"/", "KP_Divide"},
        {".", "KP_Decimal"},
        {"=", "KP_Equal"},
        {"Enter", "KP_Enter"},
    }};
    // Looked at first, because the same text means another key here: "+" after "Num+" is KP_Add,
    // but on its own it is the plus character.
    if (keypad) {
        if (name.size() == 1 && name.at(0).isDigit())
            return QStringLiteral("KP_") + name;
        for (const auto& [qt, keysym] : keypadNamed) {
            if (name.compare(QLatin1String(qt), Qt::CaseInsensitive) == 0)
                return QLatin1String(keysym);
        }
    }
    // Qt calls the main key "Return" and keeps "Enter" for the keypad, so this holds without
    // "Num+" too.
    if (name.compare(QStringLiteral("Enter"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("KP_Enter");
    for (const auto& [qt, keysym] : named) {
        if (name.compare(QLatin1String(qt), Qt::CaseInsensitive) == 0)
            return QLatin1String(keysym);
    }
    return name;
}

QString runGSettings(const QString& program, const QString& schema)
{
    QProcess gsettings;
    // Keeps warnings on standard error out of the listing that is parsed.
    gsettings.setProcessChannelMode(QProcess::SeparateChannels);
    gsettings.start(program, {QStringLiteral("list-recursively"), schema});
    // A schema the desktop does not install makes gsettings fail: no lines.
    if (!gsettings.waitForFinished(2000) || gsettings.exitStatus() != QProcess::NormalExit
        || gsettings.exitCode() != 0) {
        gsettings.kill();
        gsettings.waitForFinished(1000);
        // Also reached when the program cannot be started or takes longer than two seconds. The
        // caller is blocked meanwhile, once for each schema.
        return {};
    }
    return QString::fromUtf8(gsettings.readAllStandardOutput());
}

} // namespace

const QStringList& gnomeSchemas()
{
    static const QStringList schemas{
        QStringLiteral("org.gnome.desktop.wm.keybindings"),
        QStringLiteral("org.gnome.mutter.keybindings"),
        QStringLiteral("org.gnome.shell.keybindings"),
        QStringLiteral("org.gnome.settings-daemon.plugins.media-keys"),
    };
    return schemas;
}

// Reads GTK's notation. "<Primary><Shift>t" loses one bracketed name per round, leaving the mask
// command | shift and the key "t".
std::optional<Shortcut> gnomeAccelerator(const QString& accelerator)
{
    static constexpr std::array<Modifier, 10> modifiers{{
        {"primary", KeyCodes::command},
        {"control", KeyCodes::command},
        {"ctrl", KeyCodes::command},
        {"ctl", KeyCodes::command},
        {"shift", KeyCodes::shift},
        {"shft", KeyCodes::shift},
        {"alt", KeyCodes::option},
        {"mod1", KeyCodes::option},
        {"super", KeyCodes::control},
        {"mod4", KeyCodes::control},
    }};
    QString rest = accelerator.trimmed();
    std::uint32_t mask = 0;
    while (rest.startsWith(u'<')) {
        const qsizetype close = rest.indexOf(u'>');
        // A "<" that is never closed makes the whole text invalid.
        if (close < 0)
            return std::nullopt;
        // In "<Alt>" the ">" is at index 4, so three characters from index 1 give "Alt".
        const QString name = rest.mid(1, close - 1);
        bool known = false;
        for (const Modifier& modifier : modifiers) {
            if (name.compare(QLatin1String(modifier.name), Qt::CaseInsensitive) == 0) {
                mask |= modifier.mask;
                known = true;
            }
        }
        // Hyper, Meta, the lock modifiers, <Release>: no chord of ours.
        if (!known)
            return std::nullopt;
        rest = rest.mid(close + 1);
    }
    return chord(rest, mask);
}

std::unordered_set<Shortcut> gnomeKeybindings(const QString& listing)
{
    std::unordered_set<Shortcut> found;
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        // "schema key value"; the value may hold spaces.
        const qsizetype afterSchema = line.indexOf(u' ');
        // Only the first two spaces separate fields. In "org.gnome.mutter.keybindings
        // toggle-tiled-left ['<Super>Left']" the value starts after the second; a line with fewer
        // is skipped.
        const qsizetype afterKey = afterSchema < 0 ? -1 : line.indexOf(u' ', afterSchema + 1);
        if (afterKey < 0)
            continue;
        for (const QString& accelerator : quotedStrings(line.mid(afterKey + 1).trimmed())) {
            if (const std::optional<Shortcut> shortcut = gnomeAccelerator(accelerator))
                found.insert(*shortcut);
        }
    }
    return found;
}

std::optional<Shortcut> kdeShortcut(const QString& text)
{
    static constexpr std::array<Modifier, 4> modifiers{{
        {"Ctrl+", KeyCodes::command},
        {"Shift+", KeyCodes::shift},
        {"Alt+", KeyCodes::option},
        {"Meta+", KeyCodes::control},
    }};
    QString rest = text.trimmed();
    std::uint32_t mask = 0;
    bool keypad = false;
    // Goes round until a pass strips nothing, so the modifiers may come in any order.
    // "Meta+Ctrl+A" loses "Meta+" in the first pass, as Ctrl was tried before it, and "Ctrl+" in
    // the second.
    for (bool more = true; more;) {
        more = false;
        for (const Modifier& modifier : modifiers) {
            const QLatin1String prefix(modifier.name);
            // "Ctrl++" is Ctrl and the plus key: a prefix needs a key after it.
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                mask |= modifier.mask;
                rest = rest.mid(prefix.size());
                more = true;
            }
        }
        // The length test keeps a bare "Num+" from being emptied. "Ctrl+Num++" leaves "+" with
        // keypad set, which becomes KP_Add.
        if (rest.size() > 4 && rest.startsWith(QLatin1String("Num+"), Qt::CaseInsensitive)) {
            keypad = true;
            rest = rest.mid(4);
            more = true;
        }
    }
    // KDE's word for an action without a shortcut, not the name of a key.
    if (rest.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return chord(keysymNameOfQtKey(rest, keypad), mask);
}

std::unordered_set<Shortcut> kdeGlobalShortcuts(const QString& text)
{
    std::unordered_set<Shortcut> found;
    for (const QString& raw : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        // Comments and group headers; the group does not matter, as any component's shortcut is
        // taken.
        if (line.startsWith(u'#') || line.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Leaves out lines without a key or an equals sign, and the entries that only hold a
        // component's label.
        if (equals <= 0 || line.startsWith(QLatin1String("_k_friendly_name")))
            continue;
        // "active shortcuts,default shortcuts,friendly name"; only the first
        // field is in force.
        const QString active = firstListItem(kconfigUnescaped(line.mid(equals + 1)));
        // An action may have several shortcuts with tabs between them, written as "\t" in the
        // file. Unescaping has to come before this split: "Meta+A\tMeta+B,none,Label" yields both
        // Meta+A and Meta+B.
        for (const QString& shortcutText : active.split(u'\t', Qt::SkipEmptyParts)) {
            if (const std::optional<Shortcut> shortcut = kdeShortcut(shortcutText))
                found.insert(*shortcut);
        }
    }
    return found;
}

std::unordered_set<Shortcut> read(const Desktop& desktop)
{
    // The names are compared whole and without case. KDE is tested first and would win if both
    // were listed.
    if (desktop.names.contains(QStringLiteral("KDE"), Qt::CaseInsensitive)) {
        QFile file(desktop.configFolder + QStringLiteral("/kglobalshortcutsrc"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return kdeGlobalShortcuts(QString::fromUtf8(file.readAll()));
    }
    if (desktop.names.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive)) {
        QString listing;
        // The outputs can simply be joined, because every line carries its own schema name and
        // gnomeKeybindings() skips over it.
        for (const QString& schema : gnomeSchemas())
            listing += runGSettings(desktop.gsettingsProgram, schema);
        return gnomeKeybindings(listing);
    }
    // On other desktops nothing is known to be taken, which callers cannot tell from a source that
    // failed to be read.
    return {};
}

} // namespace SystemShortcutsReader

// Asks the desktop anew on each call and waits for the answer, so on GNOME it runs one gsettings
// process per schema.
std::unordered_set<Shortcut> ShortcutPolicy::systemShortcuts()
{
    SystemShortcutsReader::Desktop desktop;
    // The variable may list several names: "ubuntu:GNOME" becomes two entries, and the second
    // selects the GNOME branch. Unset, it gives none and the result is empty.
    desktop.names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    desktop.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return SystemShortcutsReader::read(desktop);
}

} // namespace pelk
