<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="sizeDefault">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="crashTitle">
        <source>pelk quit unexpectedly last time</source>
        <translation>pelk quit unexpectedly last time</translation>
    </message>
    <message id="crashMessage">
        <source>A short technical report was kept: versions, the signal and where in the program it happened. It holds none of your cards or files. Sending it opens the crash page in your browser with the report.</source>
        <translation>A short technical report was kept: versions, the signal and where in the program it happened. It holds none of your cards or files. Sending it opens the crash page in your browser with the report.</translation>
    </message>
    <message id="crashSend">
        <source>Send…</source>
        <translation>Send…</translation>
    </message>
    <message id="crashCopy">
        <source>Copy Report</source>
        <translation>Copy Report</translation>
    </message>
    <message id="crashDismiss">
        <source>Don’t Send</source>
        <translation>Don’t Send</translation>
    </message>
    <message id="sizeLarge">
        <source>Large</source>
        <translation>Large</translation>
    </message>
    <message id="recentFolderAuthorization">
        <source>Choose the folder so pelk can show its recent files.</source>
        <translation>Choose the folder so pelk can show its recent files.</translation>
    </message>
    <message id="recentFolderWrong">
        <source>Please choose your %@ folder itself.</source>
        <translation>Please choose your %@ folder itself.</translation>
    </message>
    <message id="recentFolderFailed">
        <source>pelk couldn’t keep access to this folder.</source>
        <translation>pelk couldn’t keep access to this folder.</translation>
    </message>
    <message id="sourceDesktop">
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message id="sourceDocuments">
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message id="sizeLarger">
        <source>Larger</source>
        <translation>Larger</translation>
    </message>
    <message id="draftStashFailed">
        <source>Some unsaved work could not be kept when pelk locked.</source>
        <translation>Some unsaved work could not be kept when pelk locked.</translation>
    </message>
    <message id="draftReadUnavailable">
        <source>Your unsaved work could not be read right now. It is kept for later.</source>
        <translation>Your unsaved work could not be read right now. It is kept for later.</translation>
    </message>
    <message id="draftUnreadable">
        <source>A piece of unsaved work could not be read and was set aside.</source>
        <translation>A piece of unsaved work could not be read and was set aside.</translation>
    </message>
    <message id="restoreCleanupPending">
        <source>The restore is complete. Some old files will be cleaned up later.</source>
        <translation>The restore is complete. Some old files will be cleaned up later.</translation>
    </message>
    <message id="restoreRolledBack">
        <source>The restore could not be finished, so your previous cards were put back.</source>
        <translation>The restore could not be finished, so your previous cards were put back.</translation>
    </message>
    <message id="restoreCommitTitle">
        <source>Restoring your cards…</source>
        <translation>Restoring your cards…</translation>
    </message>
    <message id="restoreCommitDetail">
        <source>Putting the restored drawer in place. This takes a moment.</source>
        <translation>Putting the restored drawer in place. This takes a moment.</translation>
    </message>
    <message id="minutes" numerus="yes">
        <source>%lld minutes</source>
        <translation>
            <numerusform>%lld minute</numerusform>
            <numerusform>%lld minutes</numerusform>
        </translation>
    </message>
    <message id="captureNote">
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message id="captureText">
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message id="captureUntitled">
        <source>Untitled</source>
        <translation>Untitled</translation>
    </message>
    <message id="modelReading">
        <source>Reading the note…</source>
        <translation>Reading the note…</translation>
    </message>
    <message id="modelReadingFields">
        <source>Reading the note… %@</source>
        <translation>Reading the note… %@</translation>
    </message>
    <message id="modelAnswered">
        <source>Review the fields, then save</source>
        <translation>Review the fields, then save</translation>
    </message>
    <message id="modelStalled">
        <source>The model stopped answering.</source>
        <translation>The model stopped answering.</translation>
    </message>
    <message id="modelTooLong">
        <source>The note is too long for the model.</source>
        <translation>The note is too long for the model.</translation>
    </message>
    <message id="modelWouldNotAnswer">
        <source>The model would not answer this note.</source>
        <translation>The model would not answer this note.</translation>
    </message>
    <message id="modelLanguageRefused">
        <source>The model does not support this language.</source>
        <translation>The model does not support this language.</translation>
    </message>
    <message id="modelCouldNotRead">
        <source>The model could not read the note.</source>
        <translation>The model could not read the note.</translation>
    </message>
    <message id="modelFallback">
        <source> The rule-based review still works.</source>
        <translation> The rule-based review still works.</translation>
    </message>
    <message id="modelUnsupportedMac">
        <source>No on-device model on this computer</source>
        <translation>No on-device model on this computer</translation>
    </message>
    <message id="modelIntelligenceOff">
        <source>The on-device model is turned off</source>
        <translation>The on-device model is turned off</translation>
    </message>
    <message id="modelDownloading">
        <source>The on-device model is still downloading</source>
        <translation>The on-device model is still downloading</translation>
    </message>
    <message id="modelUnavailable">
        <source>The on-device model is unavailable</source>
        <translation>The on-device model is unavailable</translation>
    </message>
    <message id="settingsLockOnSleepOnly">
        <source>Only when the computer sleeps</source>
        <translation>Only when the computer sleeps</translation>
    </message>
    <message id="sectionFields">
        <source>Fields</source>
        <translation>Fields</translation>
    </message>
    <message id="sectionFiles">
        <source>Files</source>
        <translation>Files</translation>
    </message>
    <message id="sectionCards">
        <source>Cards</source>
        <translation>Cards</translation>
    </message>
    <message id="sectionFavorites">
        <source>Favorites</source>
        <translation>Favorites</translation>
    </message>
    <message id="sectionScratch">
        <source>Scratch</source>
        <translation>Scratch</translation>
    </message>
    <message id="sectionRecent">
        <source>Recent</source>
        <translation>Recent</translation>
    </message>
    <message id="sectionOnThisMac">
        <source>On This Computer</source>
        <translation>On This Computer</translation>
    </message>
    <message id="templateBlank">
        <source>Blank Card</source>
        <translation>Blank Card</translation>
    </message>
    <message id="templatePersonal">
        <source>Personal Info</source>
        <translation>Personal Info</translation>
    </message>
    <message id="templateHomeAddress">
        <source>Home Address</source>
        <translation>Home Address</translation>
    </message>
    <message id="templateCompany">
        <source>Company</source>
        <translation>Company</translation>
    </message>
    <message id="templateBankAccount">
        <source>Bank Account</source>
        <translation>Bank Account</translation>
    </message>
    <message id="templatePassport">
        <source>Passport</source>
        <translation>Passport</translation>
    </message>
    <message id="templateIDPhoto">
        <source>ID Photo</source>
        <translation>ID Photo</translation>
    </message>
    <message id="tfChineseName">
        <source>Chinese Name</source>
        <translation>Chinese Name</translation>
    </message>
    <message id="tfEnglishName">
        <source>English Name</source>
        <translation>English Name</translation>
    </message>
    <message id="tfEmail">
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message id="tfPhone">
        <source>Phone</source>
        <translation>Phone</translation>
    </message>
    <message id="tfBirthday">
        <source>Birthday</source>
        <translation>Birthday</translation>
    </message>
    <message id="tfIDNumber">
        <source>ID Number</source>
        <translation>ID Number</translation>
    </message>
    <message id="tfChineseAddress">
        <source>Chinese Address</source>
        <translation>Chinese Address</translation>
    </message>
    <message id="tfEnglishAddress">
        <source>English Address</source>
        <translation>English Address</translation>
    </message>
    <message id="tfPostalCode">
        <source>Postal Code</source>
        <translation>Postal Code</translation>
    </message>
    <message id="tfCompanyChineseName">
        <source>Company Name (Chinese)</source>
        <translation>Company Name (Chinese)</translation>
    </message>
    <message id="tfCompanyEnglishName">
        <source>Company Name (English)</source>
        <translation>Company Name (English)</translation>
    </message>
    <message id="tfTaxID">
        <source>Tax ID</source>
        <translation>Tax ID</translation>
    </message>
    <message id="tfAddress">
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message id="tfBankName">
        <source>Bank Name</source>
        <translation>Bank Name</translation>
    </message>
    <message id="tfBankCode">
        <source>Bank Code</source>
        <translation>Bank Code</translation>
    </message>
    <message id="tfAccount">
        <source>Account Number</source>
        <translation>Account Number</translation>
    </message>
    <message id="tfAccountName">
        <source>Account Name</source>
        <translation>Account Name</translation>
    </message>
    <message id="tfPassportNo">
        <source>Passport Number</source>
        <translation>Passport Number</translation>
    </message>
    <message id="tfIssued">
        <source>Date of Issue</source>
        <translation>Date of Issue</translation>
    </message>
    <message id="tfExpiration">
        <source>Expiration Date</source>
        <translation>Expiration Date</translation>
    </message>
    <message id="tfUsedFor">
        <source>Used For</source>
        <translation>Used For</translation>
    </message>
    <message id="lockReasonUnlock">
        <source>Enter your password to unlock pelk.</source>
        <translation>Enter your password to unlock pelk.</translation>
    </message>
    <message id="lockReasonDisable">
        <source>Enter your password to turn off the app lock.</source>
        <translation>Enter your password to turn off the app lock.</translation>
    </message>
    <message id="settingsLockUnavailable">
        <source>The app lock needs a login password on this computer.</source>
        <translation>The app lock needs a login password on this computer.</translation>
    </message>
    <message id="lockAuthenticationUnavailable">
        <source>Your password can't be checked right now.</source>
        <translation>Your password can't be checked right now.</translation>
    </message>
    <message id="lockFailed">
        <source>That password didn't work. Try again.</source>
        <translation>That password didn't work. Try again.</translation>
    </message>
    <message id="passwordDialogTitle">
        <source>Authentication</source>
        <translation>Authentication</translation>
    </message>
    <message id="passwordDialogUser">
        <source>User: %@</source>
        <translation>User: %@</translation>
    </message>
    <message id="passwordDialogPassword">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="passwordDialogCancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="passwordDialogOK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="logoAccessibilityLabel">
        <source>pelk</source>
        <translation>pelk</translation>
    </message>
    <message id="filesOnDay">
        <source>Files from %@</source>
        <translation>Files from %@</translation>
    </message>
    <message id="lockedFooter">
        <source>Press Enter to unlock with your fingerprint</source>
        <translation>Press Enter to unlock with your fingerprint</translation>
    </message>
    <message id="lockedFooter.password">
        <source>Press Enter to unlock with your password</source>
        <translation>Press Enter to unlock with your password</translation>
    </message>
    <message id="lockedAuthenticating">
        <source>Waiting for your fingerprint…</source>
        <translation>Waiting for your fingerprint…</translation>
    </message>
    <message id="lockedAuthenticating.password">
        <source>Waiting for your password…</source>
        <translation>Waiting for your password…</translation>
    </message>
    <message id="fieldTypeName.text">
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message id="fieldTypeName.multilineText">
        <source>Multiline text</source>
        <translation>Multiline text</translation>
    </message>
    <message id="fieldTypeName.date">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="fieldTypeName.email">
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message id="fieldTypeName.phone">
        <source>Phone</source>
        <translation>Phone</translation>
    </message>
    <message id="fieldTypeName.url">
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message id="fieldTypeName.accountNumber">
        <source>Account number</source>
        <translation>Account number</translation>
    </message>
    <message id="fieldTypeName.identifier">
        <source>Identifier</source>
        <translation>Identifier</translation>
    </message>
    <message id="onboardingCards.samples">
        <source>Here are a few sample cards. Open one and copy a field, then delete them when you're done.</source>
        <translation>Here are a few sample cards. Open one and copy a field, then delete them when you're done.</translation>
    </message>
    <message id="onboardingCards.existing">
        <source>Your drawer already has cards. Open one and copy a field to try it out.</source>
        <translation>Your drawer already has cards. Open one and copy a field to try it out.</translation>
    </message>
    <message id="onboardingCards.empty">
        <source>Your drawer is empty. Create a card to try it out.</source>
        <translation>Your drawer is empty. Create a card to try it out.</translation>
    </message>
    <message id="onboardingShortcutReminder">
        <source>Press %@ anytime to bring up pelk.</source>
        <translation>Press %@ anytime to bring up pelk.</translation>
    </message>
    <message id="onboardingShortcutReminder.noShortcut">
        <source>Set a shortcut in Settings to bring up pelk from anywhere.</source>
        <translation>Set a shortcut in Settings to bring up pelk from anywhere.</translation>
    </message>
    <message id="onboardingTips">
        <source>Press %@ to jot something down in the scratchpad.</source>
        <translation>Press %@ to jot something down in the scratchpad.</translation>
    </message>
    <message id="onboardingTips.noShortcut">
        <source>Open the scratchpad from pelk's menu to jot something down.</source>
        <translation>Open the scratchpad from pelk's menu to jot something down.</translation>
    </message>
    <message id="onboardingShowPanel">
        <source>Press %@ to show pelk, or click its icon at the top of the screen.</source>
        <translation>Press %@ to show pelk, or click its icon at the top of the screen.</translation>
    </message>
    <message id="onboardingShowPanel.noTopEdge">
        <source>Press %@ to show pelk, or click its icon in the system tray.</source>
        <translation>Press %@ to show pelk, or click its icon in the system tray.</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut">
        <source>Click pelk's icon at the top of the screen to show pelk.</source>
        <translation>Click pelk's icon at the top of the screen to show pelk.</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut.noTopEdge">
        <source>Click pelk's icon in the system tray to show pelk.</source>
        <translation>Click pelk's icon in the system tray to show pelk.</translation>
    </message>
    <message id="settingsOpenScratchpad">
        <source>Open Scratchpad</source>
        <translation>Open Scratchpad</translation>
    </message>
    <message id="scratchpadTooltip">
        <source>Open Scratchpad (%@)</source>
        <translation>Open Scratchpad (%@)</translation>
    </message>
    <message id="putInScratch">
        <source>Put in Scratch</source>
        <translation>Put in Scratch</translation>
    </message>
    <message id="savedToScratch">
        <source>Put %1$@ of %2$@ files in Scratch</source>
        <translation>Put %1$@ of %2$@ files in Scratch</translation>
    </message>
    <message id="syncStateDone">
        <source>Synced %@</source>
        <translation>Synced %@</translation>
    </message>
    <message id="syncStateDone.2">
        <source>Synced</source>
        <translation>Synced</translation>
    </message>
    <message id="syncNewerFormat">
        <source>%@ uses a newer version of pelk. Update pelk here to keep syncing.</source>
        <translation>%@ uses a newer version of pelk. Update pelk here to keep syncing.</translation>
    </message>
    <message id="syncNewerFormat.anotherMac">
        <source>Another device</source>
        <translation>Another device</translation>
    </message>
    <message id="syncDamaged">
        <source>Sync data from %@ is damaged.</source>
        <translation>Sync data from %@ is damaged.</translation>
    </message>
    <message id="syncDamaged.anotherMac">
        <source>another device</source>
        <translation>another device</translation>
    </message>
    <message id="syncDescriptionDamaged">
        <source>pelk skipped changes from %@ because they could not be read. Your cards here are unaffected.</source>
        <translation>pelk skipped changes from %@ because they could not be read. Your cards here are unaffected.</translation>
    </message>
    <message id="syncClock">
        <source>The clock on %@ is far off. Set the correct time there to keep syncing.</source>
        <translation>The clock on %@ is far off. Set the correct time there to keep syncing.</translation>
    </message>
    <message id="syncClock.anotherMac">
        <source>another device</source>
        <translation>another device</translation>
    </message>
    <message id="syncRestoredTitle">
        <source>Another device</source>
        <translation>Another device</translation>
    </message>
    <message id="syncRestoredTitle.2">
        <source>%@ restored an earlier copy of the drawer</source>
        <translation>%@ restored an earlier copy of the drawer</translation>
    </message>
    <message id="syncRestoredTitle.3">
        <source>%1$@ restored the drawer as of %2$@</source>
        <translation>%1$@ restored the drawer as of %2$@</translation>
    </message>
    <message id="restoreCommittedNotOpened">
        <source>The restore is complete, but pelk couldn't open the restored drawer (%@). Quit pelk and open it again.</source>
        <translation>The restore is complete, but pelk couldn't open the restored drawer (%@). Quit pelk and open it again.</translation>
    </message>
    <message id="restoreCommittedNotOpened.none">
        <source>location unknown</source>
        <translation>location unknown</translation>
    </message>
    <message id="vaultSchemaError.tooOld">
        <source>This drawer was made by an old version of pelk that this version can no longer open.</source>
        <translation>This drawer was made by an old version of pelk that this version can no longer open.</translation>
    </message>
    <message id="vaultSchemaError.tooNew">
        <source>This drawer was made by a newer version of pelk. Update pelk to open it.</source>
        <translation>This drawer was made by a newer version of pelk. Update pelk to open it.</translation>
    </message>
    <message id="vaultSchemaError.missingVersion">
        <source>pelk can't tell which format this drawer is in, so it won't open it.</source>
        <translation>pelk can't tell which format this drawer is in, so it won't open it.</translation>
    </message>
    <message id="vaultSchemaError.invalidMigrationName">
        <source>This drawer records a format change that this version of pelk doesn't know, so it won't open it.</source>
        <translation>This drawer records a format change that this version of pelk doesn't know, so it won't open it.</translation>
    </message>
    <message id="transferSpaceError.insufficient">
        <source>Not enough space to export. The export needs %1$@, and %2$@ is free.</source>
        <translation>Not enough space to export. The export needs %1$@, and %2$@ is free.</translation>
    </message>
    <message id="transferSpaceError">
        <source>Not enough space. This needs %1$@, and %2$@ is free.</source>
        <translation>Not enough space. This needs %1$@, and %2$@ is free.</translation>
    </message>
    <message id="portableError.invalid">
        <source>This file can't be imported.</source>
        <translation>This file can't be imported.</translation>
    </message>
    <message id="portableError.newer">
        <source>This file was made by a newer version of pelk.</source>
        <translation>This file was made by a newer version of pelk.</translation>
    </message>
    <message id="portableError.limit">
        <source>This is more than pelk can transfer at once.</source>
        <translation>This is more than pelk can transfer at once.</translation>
    </message>
    <message id="portableRestoreSummary">
        <source>Cards in Trash: %1$@ · Attachments: %2$@ (%3$@)</source>
        <translation>Cards in Trash: %1$@ · Attachments: %2$@ (%3$@)</translation>
    </message>
    <message id="shortcutSameAsPanel">
        <source>This shortcut already shows pelk.</source>
        <translation>This shortcut already shows pelk.</translation>
    </message>
    <message id="shortcutSameAsScratchpad">
        <source>This shortcut already opens the scratchpad.</source>
        <translation>This shortcut already opens the scratchpad.</translation>
    </message>
    <message id="settingsNeedsModifier">
        <source>Include Ctrl, Alt or Super in the shortcut.</source>
        <translation>Include Ctrl, Alt or Super in the shortcut.</translation>
    </message>
    <message id="shortcutCommandKey">
        <source>Apps use this Ctrl shortcut for their own commands. Add Alt or Shift.</source>
        <translation>Apps use this Ctrl shortcut for their own commands. Add Alt or Shift.</translation>
    </message>
    <message id="shortcutCopyAll">
        <source>pelk uses this shortcut to copy a whole card.</source>
        <translation>pelk uses this shortcut to copy a whole card.</translation>
    </message>
    <message id="shortcutWarnTypesCharacter">
        <source>This shortcut types a character, which you won't be able to type elsewhere while pelk runs.</source>
        <translation>This shortcut types a character, which you won't be able to type elsewhere while pelk runs.</translation>
    </message>
    <message id="shortcutWarnEditsText">
        <source>Other apps use this shortcut to edit text.</source>
        <translation>Other apps use this shortcut to edit text.</translation>
    </message>
    <message id="shortcutWarnSystem">
        <source>Your desktop may already use this shortcut.</source>
        <translation>Your desktop may already use this shortcut.</translation>
    </message>
    <message id="shortcutWarnCopyAll">
        <source>In pelk, this shortcut also copies a whole card.</source>
        <translation>In pelk, this shortcut also copies a whole card.</translation>
    </message>
    <message id="settingsShortcutTaken">
        <source>Another app already uses this shortcut.</source>
        <translation>Another app already uses this shortcut.</translation>
    </message>
    <message id="shortcutShared">
        <source>Another app uses this shortcut too, so both may respond.</source>
        <translation>Another app uses this shortcut too, so both may respond.</translation>
    </message>
    <message id="shortcutFailed">
        <source>The shortcut couldn't be registered.</source>
        <translation>The shortcut couldn't be registered.</translation>
    </message>
    <message id="armDeleteField">
        <source>Press again to delete “%@”</source>
        <translation>Press again to delete “%@”</translation>
    </message>
    <message id="armDeleteField.unnamed">
        <source>Press again to delete this field</source>
        <translation>Press again to delete this field</translation>
    </message>
    <message id="deletedField">
        <source>Deleted “%@”</source>
        <translation>Deleted “%@”</translation>
    </message>
    <message id="deletedField.unnamed">
        <source>Deleted the field</source>
        <translation>Deleted the field</translation>
    </message>
    <message id="dropFooter">
        <source>Drop to save in %@</source>
        <translation>Drop to save in %@</translation>
    </message>
    <message id="dropFooter.2">
        <source> · Hold Shift to move instead</source>
        <translation> · Hold Shift to move instead</translation>
    </message>
    <message id="restoreInterruptedPaths">
        <source>A restore was interrupted. The drawer from %1$@ was set aside at %2$@.</source>
        <translation>A restore was interrupted. The drawer from %1$@ was set aside at %2$@.</translation>
    </message>
    <message id="attachmentCapacityWarning">
        <source>Only %@ left for attachments.</source>
        <translation>Only %@ left for attachments.</translation>
    </message>
    <message id="fields" numerus="yes">
        <source>%lld fields</source>
        <translation>
            <numerusform>%lld field</numerusform>
            <numerusform>%lld fields</numerusform>
        </translation>
    </message>
    <message id="images" numerus="yes">
        <source>%lld images</source>
        <translation>
            <numerusform>%lld image</numerusform>
            <numerusform>%lld images</numerusform>
        </translation>
    </message>
    <message id="files" numerus="yes">
        <source>%lld files</source>
        <translation>
            <numerusform>%lld file</numerusform>
            <numerusform>%lld files</numerusform>
        </translation>
    </message>
    <message id="vaultMigrationError.copyFailed">
        <source>pelk couldn't make a safety copy of your drawer before updating its format, so nothing was changed.</source>
        <translation>pelk couldn't make a safety copy of your drawer before updating its format, so nothing was changed.</translation>
    </message>
    <message id="vaultMigrationError.stepRolledBack">
        <source>Updating your drawer's format failed, and the change was undone.</source>
        <translation>Updating your drawer's format failed, and the change was undone.</translation>
    </message>
    <message id="vaultMigrationError.receiptFailed">
        <source>Your drawer's format was updated, but pelk couldn't record that the update finished.</source>
        <translation>Your drawer's format was updated, but pelk couldn't record that the update finished.</translation>
    </message>
    <message id="vaultMigrationError.6">
        <source>Earlier steps of the update had already finished, so your drawer is partly updated.</source>
        <translation>Earlier steps of the update had already finished, so your drawer is partly updated.</translation>
    </message>
    <message id="vaultMigrationError.7">
        <source>Your drawer is as it was before the update.</source>
        <translation>Your drawer is as it was before the update.</translation>
    </message>
    <message id="vaultMigrationError.8">
        <source>The safety copy was to be saved at %@.</source>
        <translation>The safety copy was to be saved at %@.</translation>
    </message>
    <message id="vaultMigrationError.9">
        <source>A safety copy from before the update is at %@.</source>
        <translation>A safety copy from before the update is at %@.</translation>
    </message>
    <message id="supportLine">
        <source>If you need help, write to %@.</source>
        <translation>If you need help, write to %@.</translation>
    </message>
    <message id="vaultMigrationError">
        <source>The restored drawer couldn't be updated to this version's format, so your previous drawer was kept.</source>
        <translation>The restored drawer couldn't be updated to this version's format, so your previous drawer was kept.</translation>
    </message>
    <message id="vaultMigrationError.2">
        <source>The restored drawer couldn't be updated to this version's format.</source>
        <translation>The restored drawer couldn't be updated to this version's format.</translation>
    </message>
    <message id="vaultMigrationError.3">
        <source>No safety copy could be made at %@.</source>
        <translation>No safety copy could be made at %@.</translation>
    </message>
    <message id="vaultMigrationError.4">
        <source>A safety copy from before the update is at %@.</source>
        <translation>A safety copy from before the update is at %@.</translation>
    </message>
    <message id="vaultMigrationError.5">
        <source>The restored drawer was kept at %1$@. %2$@</source>
        <translation>The restored drawer was kept at %1$@. %2$@</translation>
    </message>
    <message id="restoreUnavailable">
        <source>Unnamed file</source>
        <translation>Unnamed file</translation>
    </message>
    <message id="unavailableReason.missing">
        <source>missing</source>
        <translation>missing</translation>
    </message>
    <message id="unavailableReason.damaged">
        <source>damaged</source>
        <translation>damaged</translation>
    </message>
    <message id="unavailableReason.missingWhenBackedUp">
        <source>already missing when backed up</source>
        <translation>already missing when backed up</translation>
    </message>
    <message id="unavailableReason.damagedWhenBackedUp">
        <source>already damaged when backed up</source>
        <translation>already damaged when backed up</translation>
    </message>
    <message id="restoreUnavailable.2">
        <source>…and %@ more</source>
        <translation>…and %@ more</translation>
    </message>
    <message id="restoreUnavailable.3">
        <source>Attachments that couldn't be restored: %@</source>
        <translation>Attachments that couldn't be restored: %@</translation>
    </message>
    <message id="portableLossMessage">
        <source>Attachments that couldn't be carried over: %@</source>
        <translation>Attachments that couldn't be carried over: %@</translation>
    </message>
    <message id="quitUnsavedMessage">
        <source>A card you're editing has unsaved changes.</source>
        <translation>A card you're editing has unsaved changes.</translation>
    </message>
    <message id="quitUnsavedMessage.2">
        <source>The scratchpad has text that isn't saved yet.</source>
        <translation>The scratchpad has text that isn't saved yet.</translation>
    </message>
    <message id="quitUnsavedMessage.3">
        <source>Files still being added: %@</source>
        <translation>Files still being added: %@</translation>
    </message>
    <message id="quitUnsavedMessage.4">
        <source>Quit anyway?</source>
        <translation>Quit anyway?</translation>
    </message>
    <message id="interruptedIntake">
        <source>These files weren't added (%@):</source>
        <translation>These files weren't added (%@):</translation>
    </message>
    <message id="savedFiles">
        <source>Saved the file</source>
        <translation>Saved the file</translation>
    </message>
    <message id="savedFiles.2">
        <source>Saved all %@</source>
        <translation>Saved all %@</translation>
    </message>
    <message id="savedFiles.3">
        <source>%1$@ to %2$@</source>
        <translation>%1$@ to %2$@</translation>
    </message>
    <message id="savedFiles.4">
        <source>Saved %1$@ of %2$@ to %3$@</source>
        <translation>Saved %1$@ of %2$@ to %3$@</translation>
    </message>
    <message id="cardFooterOnSensitiveField">
        <source>Clears from the clipboard %@ s after copying · Sensitive field</source>
        <translation>Clears from the clipboard %@ s after copying · Sensitive field</translation>
    </message>
    <message id="attachmentTooLarge">
        <source>This file is too large to attach.</source>
        <translation>This file is too large to attach.</translation>
    </message>
    <message id="attachmentError.invalid">
        <source>The attachment is damaged and can't be read.</source>
        <translation>The attachment is damaged and can't be read.</translation>
    </message>
    <message id="attachmentError.closed">
        <source>The drawer closed before the attachment was finished.</source>
        <translation>The drawer closed before the attachment was finished.</translation>
    </message>
    <message id="attachmentError.sourceGrew">
        <source>The file changed while it was being added. Try again.</source>
        <translation>The file changed while it was being added. Try again.</translation>
    </message>
    <message id="attachmentError.cancelled">
        <source>Cancelled.</source>
        <translation>Cancelled.</translation>
    </message>
    <message id="attachmentError">
        <source>This file name can't be used for an attachment.</source>
        <translation>This file name can't be used for an attachment.</translation>
    </message>
    <message id="attachmentError.2">
        <source>Something went wrong with the attachment: %@</source>
        <translation>Something went wrong with the attachment: %@</translation>
    </message>
    <message id="attachmentError.insufficient">
        <source>Not enough space for the attachment. It needs %1$@, and %2$@ is free.</source>
        <translation>Not enough space for the attachment. It needs %1$@, and %2$@ is free.</translation>
    </message>
    <message id="reportProblemSubject">
        <source>pelk %@: problem report</source>
        <translation>pelk %@: problem report</translation>
    </message>
    <message id="reportProblemBody">
        <source>Please describe what happened and what you expected:



—
pelk %1$@
System %2$@</source>
        <translation>Please describe what happened and what you expected:



—
pelk %1$@
System %2$@</translation>
    </message>
    <message id="attachmentStorageFull">
        <source>The drawer has no room left for this file.</source>
        <translation>The drawer has no room left for this file.</translation>
    </message>
    <message id="attachmentCancelled">
        <source>Cancelled. Not every file was added.</source>
        <translation>Cancelled. Not every file was added.</translation>
    </message>
    <message id="couldNotSaveDrop">
        <source>Couldn't save what you dropped</source>
        <translation>Couldn't save what you dropped</translation>
    </message>
    <message id="couldNotSaveFiles.one">
        <source>Couldn't save the file</source>
        <translation>Couldn't save the file</translation>
    </message>
    <message id="couldNotSaveFiles.other">
        <source>Couldn't save the files</source>
        <translation>Couldn't save the files</translation>
    </message>
    <message id="scratchText">
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message id="couldNotPutInScratch">
        <source>Couldn't put that in Scratch</source>
        <translation>Couldn't put that in Scratch</translation>
    </message>
    <message id="copiedToScratch">
        <source>Copied “%@” to Scratch</source>
        <translation>Copied “%@” to Scratch</translation>
    </message>
    <message id="held">
        <source>Staying open</source>
        <translation>Staying open</translation>
    </message>
    <message id="released">
        <source>Closes as usual again</source>
        <translation>Closes as usual again</translation>
    </message>
    <message id="couldNotOpenFile">
        <source>Couldn't open the file</source>
        <translation>Couldn't open the file</translation>
    </message>
    <message id="scratchTitle">
        <source>Scratchpad</source>
        <translation>Scratchpad</translation>
    </message>
</context>
</TS>
