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
    <message id="fieldNameEmpty">
        <source>(no name)</source>
        <translation>(no name)</translation>
    </message>
    <message id="hidden">
        <source>hidden</source>
        <translation>hidden</translation>
    </message>
    <message id="copyHint">
        <source>↩ copy</source>
        <translation>↩ copy</translation>
    </message>
    <message id="openHint">
        <source>↩ open</source>
        <translation>↩ open</translation>
    </message>
    <message id="accessibilityPopOut">
        <source>Pop out</source>
        <translation>Pop out</translation>
    </message>
    <message id="editCardTooltip">
        <source>Edit card</source>
        <translation>Edit card</translation>
    </message>
    <message id="accessibilityDelete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="accessibilityFavorite">
        <source>Add to favorites</source>
        <translation>Add to favorites</translation>
    </message>
    <message id="accessibilityUnfavorite">
        <source>Remove from favorites</source>
        <translation>Remove from favorites</translation>
    </message>
    <message id="armedToTrash">
        <source>⌘⌫ again to move to trash</source>
        <translation>⌘⌫ again to move to trash</translation>
    </message>
    <message id="attachmentReady">
        <source>ready</source>
        <translation>ready</translation>
    </message>
    <message id="cancelAttachment">
        <source>cancel</source>
        <translation>cancel</translation>
    </message>
    <message id="fileArriving">
        <source>arriving from another computer</source>
        <translation>arriving from another computer</translation>
    </message>
    <message id="fileMissing">
        <source>file missing</source>
        <translation>file missing</translation>
    </message>
    <message id="dragAndPreviewHint">
        <source>⠿ drag out · space preview</source>
        <translation>⠿ drag out · space preview</translation>
    </message>
    <message id="searchFooterNoMatches">
        <source>⌘N new card · esc close</source>
        <translation>⌘N new card · esc close</translation>
    </message>
    <message id="searchFooterOnField">
        <source>↩ copy · ⌘O open card · ⌘Y pop out · ⌘D favorite · ⌘⌫ delete</source>
        <translation>↩ copy · ⌘O open card · ⌘Y pop out · ⌘D favorite · ⌘⌫ delete</translation>
    </message>
    <message id="searchFooterOnScratchText">
        <source>↩ copy · ⌘K keep in a card · ⌘⌫ discard</source>
        <translation>↩ copy · ⌘K keep in a card · ⌘⌫ discard</translation>
    </message>
    <message id="searchFooterOnOpenableField">
        <source>↩ copy · ⌘↩ %@ · ⌘Y pop out · ⌘D favorite · ⌘⌫ delete</source>
        <translation>↩ copy · ⌘↩ %@ · ⌘Y pop out · ⌘D favorite · ⌘⌫ delete</translation>
    </message>
    <message id="composeMailAction">
        <source>write mail</source>
        <translation>write mail</translation>
    </message>
    <message id="callAction">
        <source>call</source>
        <translation>call</translation>
    </message>
    <message id="openLinkAction">
        <source>open link</source>
        <translation>open link</translation>
    </message>
    <message id="sensitiveCopyHint">
        <source>clipboard clears in %lld s</source>
        <translation>clipboard clears in %lld s</translation>
    </message>
    <message id="searchFooterOnCard">
        <source>↩ open · ⌘E edit · ⌘D favorite · ⌘⌫ move to trash</source>
        <translation>↩ open · ⌘E edit · ⌘D favorite · ⌘⌫ move to trash</translation>
    </message>
    <message id="searchFooterOnScratchFile">
        <source>⌥↩ drag out · space preview · ⌘K keep in a card · ⌘⌫ discard</source>
        <translation>⌥↩ drag out · space preview · ⌘K keep in a card · ⌘⌫ discard</translation>
    </message>
    <message id="searchFooterOnFile">
        <source>↩ open · ⌥↩ drag out · space preview · ⌘⌫ delete</source>
        <translation>↩ open · ⌥↩ drag out · space preview · ⌘⌫ delete</translation>
    </message>
    <message id="searchFooterOnExternalFile">
        <source>↩ open · ⌘C copy file · space preview</source>
        <translation>↩ open · ⌘C copy file · space preview</translation>
    </message>
    <message id="searchFooterOnLink">
        <source>↩ open</source>
        <translation>↩ open</translation>
    </message>
    <message id="favoriteMoveHint">
        <source>⌘⌥↑↓ reorder</source>
        <translation>⌘⌥↑↓ reorder</translation>
    </message>
    <message id="nothingKeptYet">
        <source>Nothing kept yet.</source>
        <translation>Nothing kept yet.</translation>
    </message>
    <message id="noMatches">
        <source>No matches.</source>
        <translation>No matches.</translation>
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
    <message id="lockedBody">
        <source>Pelk is locked. Click here to unlock.</source>
        <translation>Pelk is locked. Click here to unlock.</translation>
    </message>
    <message id="lockedVaultFailureFooter">
        <source>Click the message to restore from a backup</source>
        <translation>Click the message to restore from a backup</translation>
    </message>
    <message id="lockedTitle">
        <source>Locked</source>
        <translation>Locked</translation>
    </message>
    <message id="staysOnThisMac">
        <source>Stays on this computer</source>
        <translation>Stays on this computer</translation>
    </message>
    <message id="allCards">
        <source>All cards</source>
        <translation>All cards</translation>
    </message>
    <message id="newCard">
        <source>New card</source>
        <translation>New card</translation>
    </message>
    <message id="editingCard">
        <source>Editing %@</source>
        <translation>Editing %@</translation>
    </message>
    <message id="editCard">
        <source>Edit card</source>
        <translation>Edit card</translation>
    </message>
    <message id="keepThisInPelk">
        <source>Keep this in Pelk</source>
        <translation>Keep this in Pelk</translation>
    </message>
    <message id="scratchEditTitle">
        <source>Edit scratch text</source>
        <translation>Edit scratch text</translation>
    </message>
    <message id="trash">
        <source>Trash</source>
        <translation>Trash</translation>
    </message>
    <message id="templatesTitle">
        <source>Templates</source>
        <translation>Templates</translation>
    </message>
    <message id="nothingYet">
        <source>Nothing yet</source>
        <translation>Nothing yet</translation>
    </message>
    <message id="cards" numerus="yes">
        <source>%lld cards</source>
        <translation>
            <numerusform>%lld card</numerusform>
            <numerusform>%lld cards</numerusform>
        </translation>
    </message>
    <message id="scratchItems" numerus="yes">
        <source>%lld items</source>
        <translation>
            <numerusform>%lld item</numerusform>
            <numerusform>%lld items</numerusform>
        </translation>
    </message>
    <message id="searchPlaceholder">
        <source>Search cards</source>
        <translation>Search cards</translation>
    </message>
    <message id="dropCardSearchPlaceholder">
        <source>Find a card to add to</source>
        <translation>Find a card to add to</translation>
    </message>
    <message id="newCardTooltip">
        <source>New card</source>
        <translation>New card</translation>
    </message>
    <message id="settingsTooltip">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="accessibilityBack">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="escClose">
        <source>close</source>
        <translation>close</translation>
    </message>
    <message id="menuCut">
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message id="menuCopy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="menuPaste">
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message id="menuSelectAll">
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message id="onboardingGuide">
        <source>GUIDE</source>
        <translation>GUIDE</translation>
    </message>
    <message id="onboardingProtectionLabel">
        <source>PROTECT</source>
        <translation>PROTECT</translation>
    </message>
    <message id="onboardingProgress">
        <source>%1$@ of %2$@</source>
        <translation>%1$@ of %2$@</translation>
    </message>
    <message id="onboardingSkip">
        <source>Skip tour</source>
        <translation>Skip tour</translation>
    </message>
    <message id="onboardingBack">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="onboardingContinue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="onboardingSkipStep">
        <source>Skip step</source>
        <translation>Skip step</translation>
    </message>
    <message id="onboardingBackup">
        <source>Backup settings</source>
        <translation>Backup settings</translation>
    </message>
    <message id="onboardingEnableLock">
        <source>Turn on app lock</source>
        <translation>Turn on app lock</translation>
    </message>
    <message id="onboardingLater">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="onboardingRemoveSamples">
        <source>Remove sample cards</source>
        <translation>Remove sample cards</translation>
    </message>
    <message id="onboardingSamplesRecoverable">
        <source>They go to the trash, where you can restore them.</source>
        <translation>They go to the trash, where you can restore them.</translation>
    </message>
    <message id="onboardingDone">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="onboardingCopied">
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message id="onboardingPanelTitle">
        <source>Open the panel</source>
        <translation>Open the panel</translation>
    </message>
    <message id="onboardingWelcomeTitle">
        <source>Welcome to Pelk</source>
        <translation>Welcome to Pelk</translation>
    </message>
    <message id="onboardingDrawerTitle">
        <source>Your drawer</source>
        <translation>Your drawer</translation>
    </message>
    <message id="onboardingCardsTitle">
        <source>Cards and fields</source>
        <translation>Cards and fields</translation>
    </message>
    <message id="onboardingCopyTitle">
        <source>Search and copy</source>
        <translation>Search and copy</translation>
    </message>
    <message id="onboardingCreateTitle">
        <source>Make a card</source>
        <translation>Make a card</translation>
    </message>
    <message id="onboardingTipsTitle">
        <source>A few tips</source>
        <translation>A few tips</translation>
    </message>
    <message id="onboardingBackupSyncTitle">
        <source>Backup and sync</source>
        <translation>Backup and sync</translation>
    </message>
    <message id="onboardingFinishTitle">
        <source>You're all set</source>
        <translation>You're all set</translation>
    </message>
    <message id="onboardingProtectionTitle">
        <source>Protect what you keep</source>
        <translation>Protect what you keep</translation>
    </message>
    <message id="onboardingSensitive">
        <source>You saved a secret. Turn on the app lock and automatic backups to keep it safe.</source>
        <translation>You saved a secret. Turn on the app lock and automatic backups to keep it safe.</translation>
    </message>
    <message id="onboardingWelcome">
        <source>Pelk keeps the things you type again and again, one shortcut away.</source>
        <translation>Pelk keeps the things you type again and again, one shortcut away.</translation>
    </message>
    <message id="onboardingDrawer">
        <source>Everything is encrypted in a drawer that stays on this computer.</source>
        <translation>Everything is encrypted in a drawer that stays on this computer.</translation>
    </message>
    <message id="onboardingCopyField">
        <source>Select a field and press Return to copy it.</source>
        <translation>Select a field and press Return to copy it.</translation>
    </message>
    <message id="onboardingCopyField.company">
        <source>Select the company field and press Return to copy it.</source>
        <translation>Select the company field and press Return to copy it.</translation>
    </message>
    <message id="onboardingSearch">
        <source>Type the name of a sample card to find it.</source>
        <translation>Type the name of a sample card to find it.</translation>
    </message>
    <message id="onboardingSearchExisting">
        <source>Type a few letters of one of your cards to find it.</source>
        <translation>Type a few letters of one of your cards to find it.</translation>
    </message>
    <message id="onboardingChooseTemplate">
        <source>Choose a template, or start blank.</source>
        <translation>Choose a template, or start blank.</translation>
    </message>
    <message id="onboardingSaveCard">
        <source>Fill in a field, then save the card.</source>
        <translation>Fill in a field, then save the card.</translation>
    </message>
    <message id="onboardingCreateCard">
        <source>Press ⌘N to make a new card.</source>
        <translation>Press ⌘N to make a new card.</translation>
    </message>
    <message id="onboardingBackupSync">
        <source>Back up your drawer to a folder, and sync it with your other computers.</source>
        <translation>Back up your drawer to a folder, and sync it with your other computers.</translation>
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
    <message id="menuOpenPelk">
        <source>Open pelk</source>
        <translation>Open pelk</translation>
    </message>
    <message id="menuOpenPelkTopEdge">
        <source>Or scroll up against the top of the screen</source>
        <translation>Or scroll up against the top of the screen</translation>
    </message>
    <message id="menuLockPelk">
        <source>Lock pelk</source>
        <translation>Lock pelk</translation>
    </message>
    <message id="menuCheckForUpdates">
        <source>Check for Updates…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message id="menuKeyboardShortcuts">
        <source>Keyboard Shortcuts</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message id="menuSettings">
        <source>Settings…</source>
        <translation>Settings…</translation>
    </message>
    <message id="menuQuit">
        <source>Quit pelk</source>
        <translation>Quit pelk</translation>
    </message>
    <message id="menuUpdateAvailable">
        <source>pelk %@ is available</source>
        <translation>pelk %@ is available</translation>
    </message>
    <message id="syncAdoptTitle">
        <source>The sync password was changed on another computer</source>
        <translation>The sync password was changed on another computer</translation>
    </message>
    <message id="syncOverwrittenNotice">
        <source>Sync replaced some of your texts</source>
        <translation>Sync replaced some of your texts</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="cancelButton">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="quitUnsavedTitle">
        <source>Quit pelk?</source>
        <translation>Quit pelk?</translation>
    </message>
    <message id="quitScratchpadNotSaved">
        <source>The scratchpad could not be saved. Its latest text will be lost.</source>
        <translation>The scratchpad could not be saved. Its latest text will be lost.</translation>
    </message>
    <message id="launchDrawerFailed">
        <source>pelk could not open its drawer</source>
        <translation>pelk could not open its drawer</translation>
    </message>
    <message id="settingsTabGeneral">
        <source>General</source>
        <translation>General</translation>
    </message>
    <message id="settingsTabAppearance">
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message id="settingsTabFiles">
        <source>Files &amp; Backups</source>
        <translation>Files &amp; Backups</translation>
    </message>
    <message id="settingsTabSecurity">
        <source>Security</source>
        <translation>Security</translation>
    </message>
    <message id="keymapWindowTitle">
        <source>Search Shortcuts</source>
        <translation>Search Shortcuts</translation>
    </message>
    <message id="keymapSearchPrompt">
        <source>Search shortcuts</source>
        <translation>Search shortcuts</translation>
    </message>
    <message id="keymapTyping">
        <source>type</source>
        <translation>type</translation>
    </message>
    <message id="keymapOnlyHere">
        <source>Not shown on its screen</source>
        <translation>Not shown on its screen</translation>
    </message>
    <message id="keymapNoMatches">
        <source>No shortcuts match</source>
        <translation>No shortcuts match</translation>
    </message>
    <message id="keymapUnassigned">
        <source>Not set</source>
        <translation>Not set</translation>
    </message>
    <message id="keymapSection.global">
        <source>Everywhere</source>
        <translation>Everywhere</translation>
    </message>
    <message id="keymapSection.list">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="keymapSection.card">
        <source>Card</source>
        <translation>Card</translation>
    </message>
    <message id="keymapSection.scratch">
        <source>Scratch card</source>
        <translation>Scratch card</translation>
    </message>
    <message id="keymapSection.edit">
        <source>Editing a card</source>
        <translation>Editing a card</translation>
    </message>
    <message id="keymapSection.capture">
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message id="keymapSection.stashEdit">
        <source>Saved-away edit</source>
        <translation>Saved-away edit</translation>
    </message>
    <message id="keymapSection.drop">
        <source>Dropped files</source>
        <translation>Dropped files</translation>
    </message>
    <message id="keymapSection.trash">
        <source>Trash</source>
        <translation>Trash</translation>
    </message>
    <message id="keymapSection.allCards">
        <source>All cards</source>
        <translation>All cards</translation>
    </message>
    <message id="keymapSection.templates">
        <source>Templates</source>
        <translation>Templates</translation>
    </message>
    <message id="keymapSection.lock">
        <source>Locked</source>
        <translation>Locked</translation>
    </message>
    <message id="keymapSection.anywhere">
        <source>In any window</source>
        <translation>In any window</translation>
    </message>
    <message id="keymapSection.onboarding">
        <source>Getting started</source>
        <translation>Getting started</translation>
    </message>
    <message id="keymapSection.scratchpad">
        <source>Scratchpad</source>
        <translation>Scratchpad</translation>
    </message>
    <message id="keymapSection.popOut">
        <source>Pop-out window</source>
        <translation>Pop-out window</translation>
    </message>
    <message id="keymap.global.1">
        <source>Open or close pelk</source>
        <translation>Open or close pelk</translation>
    </message>
    <message id="keymap.global.2">
        <source>Open the scratchpad</source>
        <translation>Open the scratchpad</translation>
    </message>
    <message id="keymap.list.1">
        <source>Search cards and fields</source>
        <translation>Search cards and fields</translation>
    </message>
    <message id="keymap.list.2">
        <source>Move the selection</source>
        <translation>Move the selection</translation>
    </message>
    <message id="keymap.list.3">
        <source>Next or previous section</source>
        <translation>Next or previous section</translation>
    </message>
    <message id="keymap.list.4">
        <source>Copy the selected value</source>
        <translation>Copy the selected value</translation>
    </message>
    <message id="keymap.list.5">
        <source>Put the file on the clipboard</source>
        <translation>Put the file on the clipboard</translation>
    </message>
    <message id="keymap.list.6">
        <source>Open the card</source>
        <translation>Open the card</translation>
    </message>
    <message id="keymap.list.7">
        <source>Preview the file</source>
        <translation>Preview the file</translation>
    </message>
    <message id="keymap.list.8">
        <source>Edit the card, or start a new one</source>
        <translation>Edit the card, or start a new one</translation>
    </message>
    <message id="keymap.list.9">
        <source>New card</source>
        <translation>New card</translation>
    </message>
    <message id="keymap.list.10">
        <source>Add to or remove from favourites</source>
        <translation>Add to or remove from favourites</translation>
    </message>
    <message id="keymap.list.11">
        <source>Favourite the whole card</source>
        <translation>Favourite the whole card</translation>
    </message>
    <message id="keymap.list.12">
        <source>Move a favourite up or down</source>
        <translation>Move a favourite up or down</translation>
    </message>
    <message id="keymap.list.13">
        <source>Move to the trash (press twice)</source>
        <translation>Move to the trash (press twice)</translation>
    </message>
    <message id="keymap.list.14">
        <source>Show a hidden value for a moment</source>
        <translation>Show a hidden value for a moment</translation>
    </message>
    <message id="keymap.list.15">
        <source>Show the value in a window of its own</source>
        <translation>Show the value in a window of its own</translation>
    </message>
    <message id="keymap.list.16">
        <source>Put it in the scratch card</source>
        <translation>Put it in the scratch card</translation>
    </message>
    <message id="keymap.list.17">
        <source>Open the link or file</source>
        <translation>Open the link or file</translation>
    </message>
    <message id="keymap.list.18">
        <source>Keep a scratch item in a card</source>
        <translation>Keep a scratch item in a card</translation>
    </message>
    <message id="keymap.list.19">
        <source>Copy a recent file</source>
        <translation>Copy a recent file</translation>
    </message>
    <message id="keymap.list.20">
        <source>Copy a recent file's path</source>
        <translation>Copy a recent file's path</translation>
    </message>
    <message id="keymap.list.21">
        <source>Show all cards</source>
        <translation>Show all cards</translation>
    </message>
    <message id="keymap.list.22">
        <source>Close pelk</source>
        <translation>Close pelk</translation>
    </message>
    <message id="keymap.card.2">
        <source>Copy the selected value</source>
        <translation>Copy the selected value</translation>
    </message>
    <message id="keymap.card.3">
        <source>Put the file on the clipboard</source>
        <translation>Put the file on the clipboard</translation>
    </message>
    <message id="keymap.card.4">
        <source>Preview the file</source>
        <translation>Preview the file</translation>
    </message>
    <message id="keymap.card.5">
        <source>Copy every field of the card</source>
        <translation>Copy every field of the card</translation>
    </message>
    <message id="keymap.card.6">
        <source>Edit the card</source>
        <translation>Edit the card</translation>
    </message>
    <message id="keymap.card.7">
        <source>Add a field</source>
        <translation>Add a field</translation>
    </message>
    <message id="keymap.card.8">
        <source>Add the field to favourites</source>
        <translation>Add the field to favourites</translation>
    </message>
    <message id="keymap.card.10">
        <source>Delete the field or file (press twice)</source>
        <translation>Delete the field or file (press twice)</translation>
    </message>
    <message id="keymap.card.16">
        <source>Back to the list</source>
        <translation>Back to the list</translation>
    </message>
    <message id="keymap.scratch.2">
        <source>Copy the item</source>
        <translation>Copy the item</translation>
    </message>
    <message id="keymap.scratch.3">
        <source>Preview the file</source>
        <translation>Preview the file</translation>
    </message>
    <message id="keymap.scratch.4">
        <source>Put the file on the clipboard</source>
        <translation>Put the file on the clipboard</translation>
    </message>
    <message id="keymap.scratch.5">
        <source>Open the file</source>
        <translation>Open the file</translation>
    </message>
    <message id="keymap.scratch.6">
        <source>Show the text in a window of its own</source>
        <translation>Show the text in a window of its own</translation>
    </message>
    <message id="keymap.scratch.7">
        <source>Edit the text</source>
        <translation>Edit the text</translation>
    </message>
    <message id="keymap.scratch.8">
        <source>Keep it in a card</source>
        <translation>Keep it in a card</translation>
    </message>
    <message id="keymap.scratch.9">
        <source>Move the item up or down</source>
        <translation>Move the item up or down</translation>
    </message>
    <message id="keymap.scratch.10">
        <source>Delete the item (press twice)</source>
        <translation>Delete the item (press twice)</translation>
    </message>
    <message id="keymap.scratch.11">
        <source>Copy every item</source>
        <translation>Copy every item</translation>
    </message>
    <message id="keymap.scratch.12">
        <source>Add to or remove from favourites</source>
        <translation>Add to or remove from favourites</translation>
    </message>
    <message id="keymap.scratch.13">
        <source>Back to the list</source>
        <translation>Back to the list</translation>
    </message>
    <message id="keymap.edit.1">
        <source>Next or previous field</source>
        <translation>Next or previous field</translation>
    </message>
    <message id="keymap.edit.2">
        <source>Add a field</source>
        <translation>Add a field</translation>
    </message>
    <message id="keymap.edit.3">
        <source>Change the field's type</source>
        <translation>Change the field's type</translation>
    </message>
    <message id="keymap.edit.4">
        <source>Mark the field sensitive or not</source>
        <translation>Mark the field sensitive or not</translation>
    </message>
    <message id="keymap.edit.5">
        <source>Move the field up or down</source>
        <translation>Move the field up or down</translation>
    </message>
    <message id="keymap.edit.6">
        <source>Add the field to favourites</source>
        <translation>Add the field to favourites</translation>
    </message>
    <message id="keymap.edit.8">
        <source>Delete the field or file (press twice)</source>
        <translation>Delete the field or file (press twice)</translation>
    </message>
    <message id="keymap.edit.9">
        <source>Delete text</source>
        <translation>Delete text</translation>
    </message>
    <message id="keymap.edit.10">
        <source>Preview the focused file</source>
        <translation>Preview the focused file</translation>
    </message>
    <message id="keymap.edit.11">
        <source>Put the focused file on the clipboard</source>
        <translation>Put the focused file on the clipboard</translation>
    </message>
    <message id="keymap.edit.12">
        <source>Open the focused file</source>
        <translation>Open the focused file</translation>
    </message>
    <message id="keymap.edit.13">
        <source>Save the card</source>
        <translation>Save the card</translation>
    </message>
    <message id="keymap.edit.14">
        <source>Stop editing</source>
        <translation>Stop editing</translation>
    </message>
    <message id="keymap.capture.1">
        <source>Save as a new card</source>
        <translation>Save as a new card</translation>
    </message>
    <message id="keymap.capture.2">
        <source>Put the text in the scratch card</source>
        <translation>Put the text in the scratch card</translation>
    </message>
    <message id="keymap.capture.3">
        <source>Split the text into fields</source>
        <translation>Split the text into fields</translation>
    </message>
    <message id="keymap.capture.4">
        <source>Split it with the language model</source>
        <translation>Split it with the language model</translation>
    </message>
    <message id="keymap.capture.5">
        <source>Leave the capture</source>
        <translation>Leave the capture</translation>
    </message>
    <message id="keymap.stashEdit.1">
        <source>Save the edit</source>
        <translation>Save the edit</translation>
    </message>
    <message id="keymap.stashEdit.2">
        <source>Stop editing</source>
        <translation>Stop editing</translation>
    </message>
    <message id="keymap.drop.1">
        <source>Find a card to add to</source>
        <translation>Find a card to add to</translation>
    </message>
    <message id="keymap.drop.2">
        <source>Choose where it goes</source>
        <translation>Choose where it goes</translation>
    </message>
    <message id="keymap.drop.3">
        <source>Add to the chosen card</source>
        <translation>Add to the chosen card</translation>
    </message>
    <message id="keymap.drop.5">
        <source>Put it in the scratch card</source>
        <translation>Put it in the scratch card</translation>
    </message>
    <message id="keymap.drop.6">
        <source>Remove a file (press twice)</source>
        <translation>Remove a file (press twice)</translation>
    </message>
    <message id="keymap.drop.7">
        <source>Cancel the drop</source>
        <translation>Cancel the drop</translation>
    </message>
    <message id="keymap.trash.1">
        <source>Put the card back</source>
        <translation>Put the card back</translation>
    </message>
    <message id="keymap.trash.2">
        <source>Delete for good (press twice)</source>
        <translation>Delete for good (press twice)</translation>
    </message>
    <message id="keymap.trash.3">
        <source>Empty the trash (press twice)</source>
        <translation>Empty the trash (press twice)</translation>
    </message>
    <message id="keymap.trash.4">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="keymap.allCards.1">
        <source>Open the card</source>
        <translation>Open the card</translation>
    </message>
    <message id="keymap.allCards.3">
        <source>Add the card to favourites</source>
        <translation>Add the card to favourites</translation>
    </message>
    <message id="keymap.allCards.4">
        <source>Move the card to the trash (press twice)</source>
        <translation>Move the card to the trash (press twice)</translation>
    </message>
    <message id="keymap.allCards.5">
        <source>Move the card up or down</source>
        <translation>Move the card up or down</translation>
    </message>
    <message id="keymap.templates.1">
        <source>Start a card from the template</source>
        <translation>Start a card from the template</translation>
    </message>
    <message id="keymap.templates.2">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="keymap.lock.1">
        <source>Unlock</source>
        <translation>Unlock</translation>
    </message>
    <message id="keymap.anywhere.1">
        <source>Keyboard shortcuts</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message id="keymap.anywhere.2">
        <source>Lock pelk</source>
        <translation>Lock pelk</translation>
    </message>
    <message id="keymap.anywhere.3">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="keymap.anywhere.4">
        <source>Larger, smaller, actual size</source>
        <translation>Larger, smaller, actual size</translation>
    </message>
    <message id="keymap.anywhere.5">
        <source>Quit pelk</source>
        <translation>Quit pelk</translation>
    </message>
    <message id="keymap.anywhere.6">
        <source>Undo, redo, cut, copy, paste, select all</source>
        <translation>Undo, redo, cut, copy, paste, select all</translation>
    </message>
    <message id="keymap.onboarding.1">
        <source>Previous or next lesson</source>
        <translation>Previous or next lesson</translation>
    </message>
    <message id="keymap.onboarding.2">
        <source>Skip the tour</source>
        <translation>Skip the tour</translation>
    </message>
    <message id="keymap.onboarding.3">
        <source>Open settings</source>
        <translation>Open settings</translation>
    </message>
    <message id="keymap.onboarding.4">
        <source>Turn on the app lock</source>
        <translation>Turn on the app lock</translation>
    </message>
    <message id="keymap.onboarding.5">
        <source>Turn on automatic backups</source>
        <translation>Turn on automatic backups</translation>
    </message>
    <message id="keymap.onboarding.6">
        <source>Dismiss the reminder</source>
        <translation>Dismiss the reminder</translation>
    </message>
    <message id="keymap.onboarding.7">
        <source>Open pelk at log-in</source>
        <translation>Open pelk at log-in</translation>
    </message>
    <message id="keymap.scratchpad.2">
        <source>Put the text in the scratch card</source>
        <translation>Put the text in the scratch card</translation>
    </message>
    <message id="keymap.scratchpad.3">
        <source>Copy all the text</source>
        <translation>Copy all the text</translation>
    </message>
    <message id="keymap.scratchpad.4">
        <source>Clear the scratchpad (press twice)</source>
        <translation>Clear the scratchpad (press twice)</translation>
    </message>
    <message id="keymap.scratchpad.5">
        <source>Keep the window in front</source>
        <translation>Keep the window in front</translation>
    </message>
    <message id="keymap.scratchpad.6">
        <source>Find in the text</source>
        <translation>Find in the text</translation>
    </message>
    <message id="keymap.scratchpad.7">
        <source>Close the scratchpad</source>
        <translation>Close the scratchpad</translation>
    </message>
    <message id="keymap.popOut.1">
        <source>Copy the value</source>
        <translation>Copy the value</translation>
    </message>
    <message id="keymap.popOut.3">
        <source>Close the window</source>
        <translation>Close the window</translation>
    </message>
    <message id="trashIsEmpty">
        <source>The trash is empty</source>
        <translation>The trash is empty</translation>
    </message>
    <message id="copied">
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message id="deletedCards" numerus="yes">
        <source>%lld deleted cards</source>
        <translation>
            <numerusform>%lld deleted card</numerusform>
            <numerusform>%lld deleted cards</numerusform>
        </translation>
    </message>
    <message id="offsiteForbidden">
        <source>This folder can’t hold backups: it lies inside pelk’s own data or the drawer’s folder.</source>
        <translation>This folder can’t hold backups: it lies inside pelk’s own data or the drawer’s folder.</translation>
    </message>
    <message id="offsiteOverdue" numerus="yes">
        <source>%2$@ hasn’t been backed up for %1$lld days</source>
        <translation>
            <numerusform>%2$@ hasn’t been backed up for %1$lld day</numerusform>
            <numerusform>%2$@ hasn’t been backed up for %1$lld days</numerusform>
        </translation>
    </message>
    <message id="offsiteNotFound">
        <source>%@ can’t be found. Choose the folder again in Settings.</source>
        <translation>%@ can’t be found. Choose the folder again in Settings.</translation>
    </message>
    <message id="backupDestinationMessage">
        <source>%@: %@</source>
        <translation>%@: %@</translation>
    </message>
    <message id="backupAttentionDays" numerus="yes">
        <source>No backup for %lld days</source>
        <translation>
            <numerusform>No backup for %lld day</numerusform>
            <numerusform>No backup for %lld days</numerusform>
        </translation>
    </message>
    <message id="backupAttentionNeedsPassword">
        <source>Backups need your backup password.</source>
        <translation>Backups need your backup password.</translation>
    </message>
    <message id="backupAttentionFailed">
        <source>The last backup failed.</source>
        <translation>The last backup failed.</translation>
    </message>
    <message id="backupStatusUnresponsive">
        <source>The backup folder isn’t responding.</source>
        <translation>The backup folder isn’t responding.</translation>
    </message>
    <message id="backupAttentionUnrepairable">
        <source>Some backed-up files are damaged and can’t be repaired.</source>
        <translation>Some backed-up files are damaged and can’t be repaired.</translation>
    </message>
    <message id="backupAttentionDegraded">
        <source>The last backup is missing some attachments.</source>
        <translation>The last backup is missing some attachments.</translation>
    </message>
    <message id="backupAttentionCleanupPaused">
        <source>Clean-up of old backups is paused: some backups can’t be read.</source>
        <translation>Clean-up of old backups is paused: some backups can’t be read.</translation>
    </message>
    <message id="backupChangeUnderWay">
        <source>A backup password change is still under way.</source>
        <translation>A backup password change is still under way.</translation>
    </message>
    <message id="backupNotEnabled">
        <source>Automatic backup is off.</source>
        <translation>Automatic backup is off.</translation>
    </message>
    <message id="backupThisMac">
        <source>This computer</source>
        <translation>This computer</translation>
    </message>
    <message id="popOutSensitive">
        <source>Sensitive fields stay in the panel</source>
        <translation>Sensitive fields stay in the panel</translation>
    </message>
    <message id="lockUnavailable">
        <source>Set a login password to lock pelk</source>
        <translation>Set a login password to lock pelk</translation>
    </message>
    <message id="backupAttentionFooter">
        <source>Backup: %1$@</source>
        <translation>Backup: %1$@</translation>
    </message>
    <message id="deferredIntakeFailures">
        <source>Couldn't add files: %1$@</source>
        <translation>Couldn't add files: %1$@</translation>
    </message>
    <message id="listSeparator">
        <source>, </source>
        <translation>, </translation>
    </message>
    <message id="syncAdoptMessage">
        <source>The sync password was changed on another device. Enter the new password to keep syncing.</source>
        <translation>The sync password was changed on another device. Enter the new password to keep syncing.</translation>
    </message>
    <message id="syncDiagnosticsCopy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="syncDiagnosticsMessage">
        <source>This report holds no passwords or card contents. Copy it and send it to %@ if you need help.</source>
        <translation>This report holds no passwords or card contents. Copy it and send it to %@ if you need help.</translation>
    </message>
    <message id="syncDiagnosticsTitle">
        <source>Sync Diagnostics</source>
        <translation>Sync Diagnostics</translation>
    </message>
    <message id="syncFailed">
        <source>Sync could not continue: %@</source>
        <translation>Sync could not continue: %@</translation>
    </message>
    <message id="syncFolderMissing">
        <source>The sync folder cannot be found.</source>
        <translation>The sync folder cannot be found.</translation>
    </message>
    <message id="syncFolderNotReady">
        <source>The sync folder is not ready yet. Wait until it has finished downloading, then try again.</source>
        <translation>The sync folder is not ready yet. Wait until it has finished downloading, then try again.</translation>
    </message>
    <message id="syncFolderNotResponding">
        <source>The sync folder is not responding.</source>
        <translation>The sync folder is not responding.</translation>
    </message>
    <message id="syncFolderNotWritable">
        <source>pelk cannot write to this folder.</source>
        <translation>pelk cannot write to this folder.</translation>
    </message>
    <message id="syncFolderTimedOut">
        <source>The sync folder took too long to answer.</source>
        <translation>The sync folder took too long to answer.</translation>
    </message>
    <message id="syncGroupMissing">
        <source>The sync group is missing from the sync folder.</source>
        <translation>The sync group is missing from the sync folder.</translation>
    </message>
    <message id="syncIdentityForked">
        <source>This device's sync identity was copied to another device.</source>
        <translation>This device's sync identity was copied to another device.</translation>
    </message>
    <message id="syncKeyMissing">
        <source>The sync key is missing. Turn sync off and on again.</source>
        <translation>The sync key is missing. Turn sync off and on again.</translation>
    </message>
    <message id="syncOldPasswordStillOpens">
        <source>The old sync password still opens the group on: %@</source>
        <translation>The old sync password still opens the group on: %@</translation>
    </message>
    <message id="syncOwnFilesMissing">
        <source>Some of this device's sync files are missing from the sync folder.</source>
        <translation>Some of this device's sync files are missing from the sync folder.</translation>
    </message>
    <message id="syncPasswordChangedNote">
        <source>The sync password now follows the new backup password.</source>
        <translation>The sync password now follows the new backup password.</translation>
    </message>
    <message id="syncPasswordRepeat">
        <source>Enter the password again.</source>
        <translation>Enter the password again.</translation>
    </message>
    <message id="syncPasswordsDiffer">
        <source>The two passwords differ.</source>
        <translation>The two passwords differ.</translation>
    </message>
    <message id="syncRestoreBackingUp">
        <source>Another device restored every device. Backing up this drawer first…</source>
        <translation>Another device restored every device. Backing up this drawer first…</translation>
    </message>
    <message id="syncRestoreBackupFailed">
        <source>Another device restored every device, but the backup of this drawer did not finish.</source>
        <translation>Another device restored every device, but the backup of this drawer did not finish.</translation>
    </message>
    <message id="syncRestoreConflict">
        <source>A restore of every device conflicts with another one.</source>
        <translation>A restore of every device conflicts with another one.</translation>
    </message>
    <message id="syncRestoreNeedsBackup">
        <source>Another device restored every device. Turn on automatic backup to take it here.</source>
        <translation>Another device restored every device. Turn on automatic backup to take it here.</translation>
    </message>
    <message id="syncRestoreUnverified">
        <source>A restore of every device could not be verified.</source>
        <translation>A restore of every device could not be verified.</translation>
    </message>
    <message id="syncRestoredMessage">
        <source>Your cards were replaced by the restored ones. A backup of the earlier cards was made first.</source>
        <translation>Your cards were replaced by the restored ones. A backup of the earlier cards was made first.</translation>
    </message>
    <message id="syncSection">
        <source>Sync</source>
        <translation>Sync</translation>
    </message>
    <message id="syncTurnOffButton">
        <source>Turn Off</source>
        <translation>Turn Off</translation>
    </message>
    <message id="syncTurnOffFailed">
        <source>Sync could not be turned off.</source>
        <translation>Sync could not be turned off.</translation>
    </message>
    <message id="syncTurnOffMessage">
        <source>Your cards stay on this device. The other devices keep syncing.</source>
        <translation>Your cards stay on this device. The other devices keep syncing.</translation>
    </message>
    <message id="syncTurnOffTitle">
        <source>Turn off sync on this device?</source>
        <translation>Turn off sync on this device?</translation>
    </message>
    <message id="syncUnknownDevice">
        <source>an unknown device</source>
        <translation>an unknown device</translation>
    </message>
    <message id="syncWrongGroup">
        <source>The sync folder holds another sync group.</source>
        <translation>The sync folder holds another sync group.</translation>
    </message>
    <message id="syncWrongPassword">
        <source>The password does not open this sync group.</source>
        <translation>The password does not open this sync group.</translation>
    </message>
    <message id="syncNewerGroup">
        <source>A newer sync group exists in the sync folder.</source>
        <translation>A newer sync group exists in the sync folder.</translation>
    </message>
    <message id="syncNewerGroupUpdate">
        <source>A newer sync group exists in the sync folder. Update pelk to join it.</source>
        <translation>A newer sync group exists in the sync folder. Update pelk to join it.</translation>
    </message>
    <message id="syncBackupUnfinishedMessage">
        <source>The backup of this drawer did not finish. Merge its cards into the sync group anyway?</source>
        <translation>The backup of this drawer did not finish. Merge its cards into the sync group anyway?</translation>
    </message>
    <message id="syncBackupUnfinishedTitle">
        <source>The backup did not finish</source>
        <translation>The backup did not finish</translation>
    </message>
    <message id="syncCreateMessage">
        <source>Enter your backup password. It becomes the sync password of the new group.</source>
        <translation>Enter your backup password. It becomes the sync password of the new group.</translation>
    </message>
    <message id="syncCreateTitle">
        <source>Start syncing</source>
        <translation>Start syncing</translation>
    </message>
    <message id="syncJoinButton">
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message id="syncJoinMessage">
        <source>This folder already holds a sync group. Enter its sync password to join it.</source>
        <translation>This folder already holds a sync group. Enter its sync password to join it.</translation>
    </message>
    <message id="syncJoinTitle">
        <source>Join the sync group</source>
        <translation>Join the sync group</translation>
    </message>
    <message id="syncMergeAnyway">
        <source>Merge Anyway</source>
        <translation>Merge Anyway</translation>
    </message>
    <message id="syncMergeWarning">
        <source>The cards on this computer will be merged with the cards of the sync group. A backup is made first.</source>
        <translation>The cards on this computer will be merged with the cards of the sync group. A backup is made first.</translation>
    </message>
    <message id="syncNeedsBackup">
        <source>Turn on automatic backup first: its password is also the sync password.</source>
        <translation>Turn on automatic backup first: its password is also the sync password.</translation>
    </message>
    <message id="syncNotBackupPassword">
        <source>This is not your backup password. The sync password must be the backup password.</source>
        <translation>This is not your backup password. The sync password must be the backup password.</translation>
    </message>
    <message id="syncOldPassword">
        <source>This is an old sync password. Enter the current one.</source>
        <translation>This is an old sync password. Enter the current one.</translation>
    </message>
    <message id="syncRejoinAfterRestore">
        <source>The sync group was restored on %@ since this computer last synced. Joining merges the cards on this computer into it. A backup is made first.</source>
        <translation>The sync group was restored on %@ since this computer last synced. Joining merges the cards on this computer into it. A backup is made first.</translation>
    </message>
</context>
</TS>
