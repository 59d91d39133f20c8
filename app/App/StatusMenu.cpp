/*
 * Describes the tray menu as plain data, with no widget involved. rows() turns each set field of
 * the attention state into a row and then adds the fixed ones, using moment() for the time of a
 * restore's backup. titled() serves a later step, when a finished row's title is completed with
 * its shortcut.
 */
#include "app/App/StatusMenu.h"

#include "app/Design/Strings.h"

#include <QDateTime>

namespace pelk::StatusMenu {

namespace {

// The row leads on to what the problem needs, so it ends in "…"; a
// message that is a whole sentence gives up its full stop for it.
StatusMenuRow attentionRow(QString text, StatusAction action, const char* icon)
{
    // 0x3002 is the ideographic full stop. One mark at most is cut, so "Backup failed." becomes
    // "Backup failed…".
    if (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x3002)))
        text.chop(1);
    return {StatusMenuRow::Kind::action, text + QChar(0x2026), action, QString::fromLatin1(icon)};
}

StatusMenuRow actionRow(const Strings& strings, const char* key, StatusAction action)
{
    return {StatusMenuRow::Kind::action, strings.say(key), action, {}};
}

StatusMenuRow separator() { return {StatusMenuRow::Kind::separator, {}, StatusAction::none, {}}; }

} // namespace

std::vector<StatusMenuRow> rows(const Strings& strings, const StatusAttention& attention, bool hasUpdater)
{
    std::vector<StatusMenuRow> menu;
    if (attention.backupMessage)
        menu.push_back(attentionRow(*attention.backupMessage, StatusAction::openBackupSettings, "dialog-warning"));
    if (attention.syncPasswordChangedElsewhere)
        menu.push_back(attentionRow(strings.say("syncAdoptTitle"), StatusAction::adoptSyncPassword, "dialog-password"));
    // `when` stays empty if the notice has no backup time, and the title is then asked for without
    // one.
    if (attention.restoreNotice) {
        std::optional<QString> when;
        if (attention.restoreNotice->backupCreated)
            when = moment(*attention.restoreNotice->backupCreated);
        menu.push_back(attentionRow(strings.syncRestoredTitle(attention.restoreNotice->device, when),
                                    StatusAction::showSyncRestore, "view-history"));
    }
    if (attention.overwrittenValues)
        menu.push_back(
            attentionRow(strings.say("syncOverwrittenNotice"), StatusAction::showOverwritten, "view-refresh"));
    // This row does not depend on hasUpdater, and with an updater the fixed row for the same
    // action appears as well.
    if (attention.pendingVersion)
        menu.push_back(attentionRow(strings.say("menuUpdateAvailable", *attention.pendingVersion),
                                    StatusAction::checkForUpdates, "system-software-update"));
    // The list holds only attention rows at this point, so the test has to come before the first
    // fixed row is added.
    if (!menu.empty())
        menu.push_back(separator());

    menu.push_back(actionRow(strings, "menuOpenPelk", StatusAction::openHUD));
    // It must directly follow the open row, which it explains. StatusMenuView::complete() gives it
    // its text.
    menu.push_back({StatusMenuRow::Kind::subtitle, {}, StatusAction::none, {}});
    menu.push_back(actionRow(strings, "settingsOpenScratchpad", StatusAction::openScratchpad));
    menu.push_back(separator());
    menu.push_back(actionRow(strings, "menuLockPelk", StatusAction::lockNow));
    menu.push_back(separator());
    if (hasUpdater)
        menu.push_back(actionRow(strings, "menuCheckForUpdates", StatusAction::checkForUpdates));
    menu.push_back(actionRow(strings, "menuKeyboardShortcuts", StatusAction::openKeymap));
    menu.push_back(actionRow(strings, "menuSettings", StatusAction::openSettings));
    menu.push_back(separator());
    menu.push_back(actionRow(strings, "menuQuit", StatusAction::quit));
    return menu;
}

QString titled(const Strings& strings, const QString& title, const ShortcutText& shortcut)
{
    // The empty chord is tested first, so a shortcut without one is not reported as unavailable.
    if (shortcut.chord.isEmpty())
        return title;
    // A title "Open" with the working chord "Ctrl+K" gives "Open  (Ctrl+K)", with two spaces
    // before the bracket.
    const QString note = shortcut.available ? shortcut.chord : strings.say("menuShortcutUnavailable", shortcut.chord);
    return title + QStringLiteral("  (") + note + QLatin1Char(')');
}

QString moment(Date date)
{
    const auto at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.toMillis()));
    // The C locale keeps the digits and layout the same whatever language the desktop uses.
    return QLocale::c().toString(at, QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace pelk::StatusMenu
