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
        <source>Ctrl+Backspace again to move to trash</source>
        <translation>Ctrl+Backspace again to move to trash</translation>
    </message>
    <message id="armedToTrashByClick">
        <source>Click again to move to the trash</source>
        <translation>Click again to move to the trash</translation>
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
        <source>Ctrl+N new card · esc close</source>
        <translation>Ctrl+N new card · esc close</translation>
    </message>
    <message id="searchFooterOnField">
        <source>↩ copy · Ctrl+↩ open card · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</source>
        <translation>↩ copy · Ctrl+↩ open card · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</translation>
    </message>
    <message id="searchFooterOnScratchText">
        <source>↩ copy · Ctrl+K keep in a card · Ctrl+Backspace discard</source>
        <translation>↩ copy · Ctrl+K keep in a card · Ctrl+Backspace discard</translation>
    </message>
    <message id="searchFooterOnOpenableField">
        <source>↩ copy · Ctrl+O %@ · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</source>
        <translation>↩ copy · Ctrl+O %@ · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</translation>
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
        <source>↩ open · Ctrl+E edit · Ctrl+D favorite · Ctrl+Backspace move to trash</source>
        <translation>↩ open · Ctrl+E edit · Ctrl+D favorite · Ctrl+Backspace move to trash</translation>
    </message>
    <message id="searchFooterOnScratchFile">
        <source>Alt+↩ put on clipboard · space preview · Ctrl+K keep in a card · Ctrl+Backspace discard</source>
        <translation>Alt+↩ put on clipboard · space preview · Ctrl+K keep in a card · Ctrl+Backspace discard</translation>
    </message>
    <message id="searchFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</source>
        <translation>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</translation>
    </message>
    <message id="searchFooterOnExternalFile">
        <source>↩ open · Ctrl+C copy file · space preview</source>
        <translation>↩ open · Ctrl+C copy file · space preview</translation>
    </message>
    <message id="searchFooterOnLink">
        <source>↩ open</source>
        <translation>↩ open</translation>
    </message>
    <message id="favoriteMoveHint">
        <source>Ctrl+Alt+↑↓ reorder</source>
        <translation>Ctrl+Alt+↑↓ reorder</translation>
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
    <message id="modelUnsupportedComputer">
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
    <message id="sectionOnThisComputer">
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
        <source>pelk is locked. Click here to unlock.</source>
        <translation>pelk is locked. Click here to unlock.</translation>
    </message>
    <message id="lockedVaultFailureFooter">
        <source>Click the message to restore from a backup</source>
        <translation>Click the message to restore from a backup</translation>
    </message>
    <message id="lockedTitle">
        <source>Locked</source>
        <translation>Locked</translation>
    </message>
    <message id="staysOnThisComputer">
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
        <source>Keep this in pelk</source>
        <translation>Keep this in pelk</translation>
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
    <message id="byteCount" numerus="yes">
        <source>%lld bytes</source>
        <translation>
            <numerusform>%lld byte</numerusform>
            <numerusform>%lld bytes</numerusform>
        </translation>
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
        <source>Guide</source>
        <translation>Guide</translation>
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
        <source>Welcome to pelk</source>
        <translation>Welcome to pelk</translation>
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
        <source>pelk keeps the things you type again and again, one shortcut away.</source>
        <translation>pelk keeps the things you type again and again, one shortcut away.</translation>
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
        <source>Press Ctrl+N to make a new card.</source>
        <translation>Press Ctrl+N to make a new card.</translation>
    </message>
    <message id="onboardingBackupSync">
        <source>Back up your drawer to a folder, and sync it with your other computers.</source>
        <translation>Back up your drawer to a folder, and sync it with your other computers.</translation>
    </message>
    <message id="passwordDialogTitle">
        <source>Authentication — pelk</source>
        <translation>Authentication — pelk</translation>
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
    <message id="passwordDialogChecking">
        <source>Checking…</source>
        <translation>Checking…</translation>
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
    <message id="lockedFooter.password">
        <source>Press Enter to unlock with your password</source>
        <translation>Press Enter to unlock with your password</translation>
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
    <message id="onboardingShortcutReminder.unavailable">
        <source>%@ is not available. Choose another shortcut for pelk in Settings.</source>
        <translation>%@ is not available. Choose another shortcut for pelk in Settings.</translation>
    </message>
    <message id="onboardingShortcutReminder.noDesktopShortcuts">
        <source>To bring up pelk from anywhere, add a shortcut that runs pelk in the desktop's keyboard settings.</source>
        <translation>To bring up pelk from anywhere, add a shortcut that runs pelk in the desktop's keyboard settings.</translation>
    </message>
    <message id="onboardingTips">
        <source>Press %@ to jot something down in the scratchpad.</source>
        <translation>Press %@ to jot something down in the scratchpad.</translation>
    </message>
    <message id="onboardingTips.noShortcut">
        <source>Open the scratchpad from pelk's menu to jot something down.</source>
        <translation>Open the scratchpad from pelk's menu to jot something down.</translation>
    </message>
    <message id="onboardingTips.unavailable">
        <source>%@ is not available for the scratchpad: choose another shortcut in Settings, or open the scratchpad from pelk's menu.</source>
        <translation>%@ is not available for the scratchpad: choose another shortcut in Settings, or open the scratchpad from pelk's menu.</translation>
    </message>
    <message id="onboardingShowPanel">
        <source>Press %@ to show pelk, scroll down at the top of the screen, or click its icon in the system tray.</source>
        <translation>Press %@ to show pelk, scroll down at the top of the screen, or click its icon in the system tray.</translation>
    </message>
    <message id="onboardingShowPanel.noTopEdge">
        <source>Press %@ to show pelk, or click its icon in the system tray.</source>
        <translation>Press %@ to show pelk, or click its icon in the system tray.</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut">
        <source>Scroll down at the top of the screen, or click pelk's icon in the system tray, to show pelk.</source>
        <translation>Scroll down at the top of the screen, or click pelk's icon in the system tray, to show pelk.</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut.noTopEdge">
        <source>Click pelk's icon in the system tray to show pelk.</source>
        <translation>Click pelk's icon in the system tray to show pelk.</translation>
    </message>
    <message id="onboardingShowPanel.unavailable">
        <source>%@ is not available: choose another shortcut in Settings. Until then, scroll down at the top of the screen or click pelk's icon in the system tray.</source>
        <translation>%@ is not available: choose another shortcut in Settings. Until then, scroll down at the top of the screen or click pelk's icon in the system tray.</translation>
    </message>
    <message id="onboardingShowPanel.unavailable.noTopEdge">
        <source>%@ is not available: choose another shortcut in Settings. Until then, click pelk's icon in the system tray.</source>
        <translation>%@ is not available: choose another shortcut in Settings. Until then, click pelk's icon in the system tray.</translation>
    </message>
    <message id="settingsOpenScratchpad">
        <source>Open Scratchpad</source>
        <translation>Open Scratchpad</translation>
    </message>
    <message id="scratchpadTooltip">
        <source>Open Scratchpad (%@)</source>
        <translation>Open Scratchpad (%@)</translation>
    </message>
    <message id="scratchpadTooltip.unavailable">
        <source>Open Scratchpad (%@ is not available: choose another in Settings)</source>
        <translation>Open Scratchpad (%@ is not available: choose another in Settings)</translation>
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
    <message id="syncNewerFormat.anotherDevice">
        <source>Another device</source>
        <translation>Another device</translation>
    </message>
    <message id="syncDamaged">
        <source>Sync data from %@ is damaged.</source>
        <translation>Sync data from %@ is damaged.</translation>
    </message>
    <message id="syncDamaged.anotherDevice">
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
    <message id="syncClock.anotherDevice">
        <source>another device</source>
        <translation>another device</translation>
    </message>
    <message id="syncClockHere">
        <source>This computer's clock seems to be %@ slow. Set the correct time here to keep syncing.</source>
        <translation>This computer's clock seems to be %@ slow. Set the correct time here to keep syncing.</translation>
    </message>
    <message id="syncClockDiffers">
        <source>The clock here or on %@ differs by %@. Set the correct time on the computer that is wrong to keep syncing.</source>
        <translation>The clock here or on %@ differs by %@. Set the correct time on the computer that is wrong to keep syncing.</translation>
    </message>
    <message id="syncClockHeld">
        <source>Changes from %@ are held back until %@: they carry times more than a day ahead of this computer's clock.</source>
        <translation>Changes from %@ are held back until %@: they carry times more than a day ahead of this computer's clock.</translation>
    </message>
    <message id="syncClockRefusedHere">
        <source>Other computers will not accept this computer's changes until %@, because its clock was set ahead.</source>
        <translation>Other computers will not accept this computer's changes until %@, because its clock was set ahead.</translation>
    </message>
    <message id="syncClockMinutes" numerus="yes">
        <source>about %lld minutes</source>
        <translation>
            <numerusform>about %lld minute</numerusform>
            <numerusform>about %lld minutes</numerusform>
        </translation>
    </message>
    <message id="syncClockHours" numerus="yes">
        <source>about %lld hours</source>
        <translation>
            <numerusform>about %lld hour</numerusform>
            <numerusform>about %lld hours</numerusform>
        </translation>
    </message>
    <message id="syncClockDays" numerus="yes">
        <source>about %lld days</source>
        <translation>
            <numerusform>about %lld day</numerusform>
            <numerusform>about %lld days</numerusform>
        </translation>
    </message>
    <message id="syncComputerName">
        <source>Computer</source>
        <translation>Computer</translation>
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
    <message id="shortcutUnknownKey">
        <source>pelk can't use this key in a shortcut. Choose another key.</source>
        <translation>pelk can't use this key in a shortcut. Choose another key.</translation>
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
    <message id="shortcutDesktopConfirms">
        <source>The desktop asks you to confirm this shortcut, and may let you choose other keys.</source>
        <translation>The desktop asks you to confirm this shortcut, and may let you choose other keys.</translation>
    </message>
    <message id="shortcutDesktopBound">
        <source>The desktop bound %1$@.</source>
        <translation>The desktop bound %1$@.</translation>
    </message>
    <message id="shortcutDesktopNone">
        <source>This desktop lets no program set a global shortcut. To bring up pelk with a key, add a shortcut that runs the command pelk in the desktop's keyboard settings.</source>
        <translation>This desktop lets no program set a global shortcut. To bring up pelk with a key, add a shortcut that runs the command pelk in the desktop's keyboard settings.</translation>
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
    <message id="dropFilesHere">
        <source>Drop files or text here</source>
        <translation>Drop files or text here</translation>
    </message>
    <message id="moreFiles" numerus="yes">
        <source>+%lld more files</source>
        <translation>
            <numerusform>+%lld more file</numerusform>
            <numerusform>+%lld more files</numerusform>
        </translation>
    </message>
    <message id="droppedFromFileManager">
        <source>%@ · dropped</source>
        <translation>%@ · dropped</translation>
    </message>
    <message id="droppedText" numerus="yes">
        <source>Text · %lld characters</source>
        <translation>
            <numerusform>Text · %lld character</numerusform>
            <numerusform>Text · %lld characters</numerusform>
        </translation>
    </message>
    <message id="sectionSaveTo">
        <source>SAVE TO</source>
        <translation>SAVE TO</translation>
    </message>
    <message id="typeToFilter">
        <source>type to filter</source>
        <translation>type to filter</translation>
    </message>
    <message id="newCardChip">
        <source>New card</source>
        <translation>New card</translation>
    </message>
    <message id="saveHint">
        <source>↩ save</source>
        <translation>↩ save</translation>
    </message>
    <message id="dropToContinue">
        <source>Drop files or text to continue</source>
        <translation>Drop files or text to continue</translation>
    </message>
    <message id="dropFooterNaming">
        <source>↩ name the new card · ↑↓ choose</source>
        <translation>↩ name the new card · ↑↓ choose</translation>
    </message>
    <message id="dropDestinationGone">
        <source>That card is gone · ↑↓ choose another</source>
        <translation>That card is gone · ↑↓ choose another</translation>
    </message>
    <message id="aNewCard">
        <source>a new card</source>
        <translation>a new card</translation>
    </message>
    <message id="nameAction">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="saveAction">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="dropFooter">
        <source>↩ save to %@</source>
        <translation>↩ save to %@</translation>
    </message>
    <message id="dropFooter.2">
        <source> · Ctrl+Backspace remove the last item</source>
        <translation> · Ctrl+Backspace remove the last item</translation>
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
    <message id="copiedFile">
        <source>Copied the file</source>
        <translation>Copied the file</translation>
    </message>
    <message id="copiedPath">
        <source>Copied the path</source>
        <translation>Copied the path</translation>
    </message>
    <message id="copiedFields">
        <source>Copied %@</source>
        <translation>Copied %@</translation>
    </message>
    <message id="fileOnClipboard">
        <source>File on the clipboard: paste it where you want it</source>
        <translation>File on the clipboard: paste it where you want it</translation>
    </message>
    <message id="fileMovedOn">
        <source>That file has moved on</source>
        <translation>That file has moved on</translation>
    </message>
    <message id="notALink">
        <source>Not a usable link</source>
        <translation>Not a usable link</translation>
    </message>
    <message id="couldNotOpenLink">
        <source>Couldn't open the link</source>
        <translation>Couldn't open the link</translation>
    </message>
    <message id="nothingToCopy">
        <source>Nothing to copy</source>
        <translation>Nothing to copy</translation>
    </message>
    <message id="couldNotReadFile">
        <source>Couldn't read the file</source>
        <translation>Couldn't read the file</translation>
    </message>
    <message id="couldNotMoveCard">
        <source>Couldn't move the card</source>
        <translation>Couldn't move the card</translation>
    </message>
    <message id="couldNotMoveFavorite">
        <source>Couldn't move the favorite</source>
        <translation>Couldn't move the favorite</translation>
    </message>
    <message id="couldNotChange">
        <source>Couldn't change that</source>
        <translation>Couldn't change that</translation>
    </message>
    <message id="couldNotDeleteCard">
        <source>Couldn't delete the card</source>
        <translation>Couldn't delete the card</translation>
    </message>
    <message id="couldNotDeleteField">
        <source>Couldn't delete the field</source>
        <translation>Couldn't delete the field</translation>
    </message>
    <message id="couldNotDeleteFile">
        <source>Couldn't delete the file</source>
        <translation>Couldn't delete the file</translation>
    </message>
    <message id="notPelksToDelete">
        <source>That file isn't pelk's to delete</source>
        <translation>That file isn't pelk's to delete</translation>
    </message>
    <message id="scratchCannotTrash">
        <source>The scratch card stays</source>
        <translation>The scratch card stays</translation>
    </message>
    <message id="scratchCannotPin">
        <source>Scratch items can't be favorites</source>
        <translation>Scratch items can't be favorites</translation>
    </message>
    <message id="favorited">
        <source>Added “%@” to favorites</source>
        <translation>Added “%@” to favorites</translation>
    </message>
    <message id="removedFromFavorites">
        <source>Removed “%@” from favorites</source>
        <translation>Removed “%@” from favorites</translation>
    </message>
    <message id="fieldFavorited">
        <source>Added “%@” to favorites</source>
        <translation>Added “%@” to favorites</translation>
    </message>
    <message id="fieldRemovedFromFavorites">
        <source>Removed “%@” from favorites</source>
        <translation>Removed “%@” from favorites</translation>
    </message>
    <message id="armMoveToTrash">
        <source>Press again to move “%@” to the trash</source>
        <translation>Press again to move “%@” to the trash</translation>
    </message>
    <message id="movedToTrash">
        <source>Moved “%@” to the trash</source>
        <translation>Moved “%@” to the trash</translation>
    </message>
    <message id="armDiscardScratch">
        <source>Press again to discard “%@”</source>
        <translation>Press again to discard “%@”</translation>
    </message>
    <message id="discardedFromScratch">
        <source>Discarded “%@”</source>
        <translation>Discarded “%@”</translation>
    </message>
    <message id="armDeleteFile">
        <source>Press again to delete “%@”</source>
        <translation>Press again to delete “%@”</translation>
    </message>
    <message id="deletedFile">
        <source>Deleted “%@”</source>
        <translation>Deleted “%@”</translation>
    </message>
    <message id="restored">
        <source>Restored “%@”</source>
        <translation>Restored “%@”</translation>
    </message>
    <message id="couldNotRestore">
        <source>Couldn't restore the card</source>
        <translation>Couldn't restore the card</translation>
    </message>
    <message id="armPurge">
        <source>Press again to delete “%@” for good</source>
        <translation>Press again to delete “%@” for good</translation>
    </message>
    <message id="deletedPermanently">
        <source>Deleted “%@” for good</source>
        <translation>Deleted “%@” for good</translation>
    </message>
    <message id="armEmptyTrash">
        <source>Press again to delete %@ for good</source>
        <translation>Press again to delete %@ for good</translation>
    </message>
    <message id="trashEmptied">
        <source>Emptied the trash</source>
        <translation>Emptied the trash</translation>
    </message>
    <message id="couldNotEmptyTrash">
        <source>Couldn't empty the trash</source>
        <translation>Couldn't empty the trash</translation>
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
    <message id="fileProblem.missing">
        <source>The file is no longer where it was. Find it and choose it again.</source>
        <translation>The file is no longer where it was. Find it and choose it again.</translation>
    </message>
    <message id="fileProblem.denied">
        <source>pelk isn't allowed to open the file. Check its permissions, then try again.</source>
        <translation>pelk isn't allowed to open the file. Check its permissions, then try again.</translation>
    </message>
    <message id="fileProblem.readOnly">
        <source>The disk is read-only. Make it writable, then try again.</source>
        <translation>The disk is read-only. Make it writable, then try again.</translation>
    </message>
    <message id="fileProblem.full">
        <source>The disk is full. Free up some space, then try again.</source>
        <translation>The disk is full. Free up some space, then try again.</translation>
    </message>
    <message id="fileProblem.disk">
        <source>The disk couldn't be read. Check that it's still connected, then try again.</source>
        <translation>The disk couldn't be read. Check that it's still connected, then try again.</translation>
    </message>
    <message id="fileProblem.other">
        <source>pelk couldn't read the file. Try again; if it keeps failing, pelk's log says why.</source>
        <translation>pelk couldn't read the file. Try again; if it keeps failing, pelk's log says why.</translation>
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
        <source>Or scroll down at the top of the screen</source>
        <translation>Or scroll down at the top of the screen</translation>
    </message>
    <message id="menuShortcutUnavailable">
        <source>%@ is not available: choose another in Settings</source>
        <translation>%@ is not available: choose another in Settings</translation>
    </message>
    <message id="shortcutHintUnavailable">
        <source>Ctrl+, choose a shortcut</source>
        <translation>Ctrl+, choose a shortcut</translation>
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
        <source>Add to or remove from favorites</source>
        <translation>Add to or remove from favorites</translation>
    </message>
    <message id="keymap.list.11">
        <source>Favorite the whole card</source>
        <translation>Favorite the whole card</translation>
    </message>
    <message id="keymap.list.12">
        <source>Move a favorite up or down</source>
        <translation>Move a favorite up or down</translation>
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
        <source>Add the field to favorites</source>
        <translation>Add the field to favorites</translation>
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
        <source>Add to or remove from favorites</source>
        <translation>Add to or remove from favorites</translation>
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
        <source>Add the field to favorites</source>
        <translation>Add the field to favorites</translation>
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
        <source>Add the card to favorites</source>
        <translation>Add the card to favorites</translation>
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
    <message id="backupThisComputer">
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
    <message id="okButton">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="passwordField">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="passwordAgainField">
        <source>Password again</source>
        <translation>Password again</translation>
    </message>
    <message id="passwordsDoNotMatch">
        <source>The passwords don't match.</source>
        <translation>The passwords don't match.</translation>
    </message>
    <message id="exportProgressTitle">
        <source>Exporting your cards…</source>
        <translation>Exporting your cards…</translation>
    </message>
    <message id="importProgressTitle">
        <source>Reading the archive…</source>
        <translation>Reading the archive…</translation>
    </message>
    <message id="restoreListingTitle">
        <source>Looking for backups…</source>
        <translation>Looking for backups…</translation>
    </message>
    <message id="restoreReadingTitle">
        <source>Opening the backup…</source>
        <translation>Opening the backup…</translation>
    </message>
    <message id="folderCheckTitle">
        <source>Checking the folder…</source>
        <translation>Checking the folder…</translation>
    </message>
    <message id="folderCheckDetail">
        <source>pelk makes sure it can write there.</source>
        <translation>pelk makes sure it can write there.</translation>
    </message>
    <message id="missingKeychainEntitlement">
        <source>pelk may not use its keyring items.</source>
        <translation>pelk may not use its keyring items.</translation>
    </message>
    <message id="vaultDatabaseMissing">
        <source>The drawer's database is missing from its folder:</source>
        <translation>The drawer's database is missing from its folder:</translation>
    </message>
    <message id="temporarilyUnavailable">
        <source>The drawer can't be opened right now. Try again in a moment.</source>
        <translation>The drawer can't be opened right now. Try again in a moment.</translation>
    </message>
    <message id="restorePanelMessage">
        <source>Choose an archive, a backup snapshot or a backup folder.</source>
        <translation>Choose an archive, a backup snapshot or a backup folder.</translation>
    </message>
    <message id="importTitle">
        <source>Open Archive</source>
        <translation>Open Archive</translation>
    </message>
    <message id="importMessage">
        <source>Enter the password the archive was saved with.</source>
        <translation>Enter the password the archive was saved with.</translation>
    </message>
    <message id="pickSnapshotTitle">
        <source>Choose a Backup</source>
        <translation>Choose a Backup</translation>
    </message>
    <message id="pickSnapshotMessage" numerus="yes">
        <source>%lld backups were found. Choose the one to restore.</source>
        <translation>
            <numerusform>%lld backup was found. Choose the one to restore.</numerusform>
            <numerusform>%lld backups were found. Choose the one to restore.</numerusform>
        </translation>
    </message>
    <message id="pickAutomaticSnapshotMessage" numerus="yes">
        <source>Automatic backup kept %lld snapshots. Choose the one to restore.</source>
        <translation>
            <numerusform>Automatic backup kept %lld snapshot. Choose the one to restore.</numerusform>
            <numerusform>Automatic backup kept %lld snapshots. Choose the one to restore.</numerusform>
        </translation>
    </message>
    <message id="noAutomaticSnapshots">
        <source>No automatic backups were found.</source>
        <translation>No automatic backups were found.</translation>
    </message>
    <message id="continueButton">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="snapshotReason.beforeRestore">
        <source>before a restore</source>
        <translation>before a restore</translation>
    </message>
    <message id="snapshotReason.beforeOtherRestore">
        <source>before a restore on another computer</source>
        <translation>before a restore on another computer</translation>
    </message>
    <message id="snapshotReason.beforeJoin">
        <source>before joining sync</source>
        <translation>before joining sync</translation>
    </message>
    <message id="snapshotUnderOlderPassword">
        <source>older password</source>
        <translation>older password</translation>
    </message>
    <message id="snapshotWriter">
        <source>computer %@</source>
        <translation>computer %@</translation>
    </message>
    <message id="snapshotPasswordTitle">
        <source>Backup Password</source>
        <translation>Backup Password</translation>
    </message>
    <message id="snapshotPasswordMessage">
        <source>Enter the backup password.</source>
        <translation>Enter the backup password.</translation>
    </message>
    <message id="snapshotOlderPasswordMessage">
        <source>This backup was made before the backup password last changed. Enter the password it had then.</source>
        <translation>This backup was made before the backup password last changed. Enter the password it had then.</translation>
    </message>
    <message id="restoreAllTitle">
        <source>Restore Every Computer?</source>
        <translation>Restore Every Computer?</translation>
    </message>
    <message id="replaceTitle">
        <source>Replace Your Cards?</source>
        <translation>Replace Your Cards?</translation>
    </message>
    <message id="restoreAllMessage">
        <source>The cards of every computer in sync are replaced by the backup of %1$@ (%2$@ cards).</source>
        <translation>The cards of every computer in sync are replaced by the backup of %1$@ (%2$@ cards).</translation>
    </message>
    <message id="replaceMessage">
        <source>Your cards are replaced by the backup of %1$@ (%2$@ cards). Your current drawer is kept aside.</source>
        <translation>Your cards are replaced by the backup of %1$@ (%2$@ cards). Your current drawer is kept aside.</translation>
    </message>
    <message id="recoveryKeptDrawer">
        <source>The backup of %1$@ (%2$@ cards) takes the drawer's place. The drawer that would not open is kept aside.</source>
        <translation>The backup of %1$@ (%2$@ cards) takes the drawer's place. The drawer that would not open is kept aside.</translation>
    </message>
    <message id="unsavedRestoreWarning">
        <source>Unsaved changes in the panel are lost.</source>
        <translation>Unsaved changes in the panel are lost.</translation>
    </message>
    <message id="portableMissingExport" numerus="yes">
        <source>%lld attachments are missing their content:</source>
        <translation>
            <numerusform>%lld attachment is missing its content:</numerusform>
            <numerusform>%lld attachments are missing their content:</numerusform>
        </translation>
    </message>
    <message id="stagingSpace">
        <source>The restore needs %@ of free space.</source>
        <translation>The restore needs %@ of free space.</translation>
    </message>
    <message id="restoreAllButton">
        <source>Restore Every Computer</source>
        <translation>Restore Every Computer</translation>
    </message>
    <message id="partialRestoreButton">
        <source>Restore Without Them</source>
        <translation>Restore Without Them</translation>
    </message>
    <message id="replaceButton">
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message id="restorePostponedTitle">
        <source>The Drawer Is Still in Use</source>
        <translation>The Drawer Is Still in Use</translation>
    </message>
    <message id="restorePostponedMessage">
        <source>A backup or sync is still reading the drawer. Try again in a moment.</source>
        <translation>A backup or sync is still reading the drawer. Try again in a moment.</translation>
    </message>
    <message id="retryButton">
        <source>Try Again</source>
        <translation>Try Again</translation>
    </message>
    <message id="cancelRestoreButton">
        <source>Cancel Restore</source>
        <translation>Cancel Restore</translation>
    </message>
    <message id="vaultFailureTitle">
        <source>pelk Can't Open Your Drawer</source>
        <translation>pelk Can't Open Your Drawer</translation>
    </message>
    <message id="importDoneTitle">
        <source>Restore Complete</source>
        <translation>Restore Complete</translation>
    </message>
    <message id="importDoneMessage" numerus="yes">
        <source>%lld cards were restored.</source>
        <translation>
            <numerusform>%lld card was restored.</numerusform>
            <numerusform>%lld cards were restored.</numerusform>
        </translation>
    </message>
    <message id="importDoneMessage.2">
        <source>Your previous drawer is kept in the folder “%@”.</source>
        <translation>Your previous drawer is kept in the folder “%@”.</translation>
    </message>
    <message id="importDoneMessage.3">
        <source>Your previous drawer is kept for a while in the folder “%@”.</source>
        <translation>Your previous drawer is kept for a while in the folder “%@”.</translation>
    </message>
    <message id="importDoneMessage.4">
        <source>The key of your previous drawer was kept in the keyring.</source>
        <translation>The key of your previous drawer was kept in the keyring.</translation>
    </message>
    <message id="restoredWithout" numerus="yes">
        <source>%lld attachments could not be brought back.</source>
        <translation>
            <numerusform>%lld attachment could not be brought back.</numerusform>
            <numerusform>%lld attachments could not be brought back.</numerusform>
        </translation>
    </message>
    <message id="backupFailedTitle">
        <source>The Operation Failed</source>
        <translation>The Operation Failed</translation>
    </message>
    <message id="restoreCommittedTitle">
        <source>The Restored Drawer Didn't Open</source>
        <translation>The Restored Drawer Didn't Open</translation>
    </message>
    <message id="wrongBackupPassword">
        <source>The password is not correct.</source>
        <translation>The password is not correct.</translation>
    </message>
    <message id="unsupportedBackupKDF">
        <source>The backup asks for %@ rounds of key stretching, more than this version of pelk allows.</source>
        <translation>The backup asks for %@ rounds of key stretching, more than this version of pelk allows.</translation>
    </message>
    <message id="oldFormatRecoveryBody">
        <source>The drawer was made by a version of pelk this one can no longer read. Restore a newer backup, or start over with an empty drawer.</source>
        <translation>The drawer was made by a version of pelk this one can no longer read. Restore a newer backup, or start over with an empty drawer.</translation>
    </message>
    <message id="missingDatabaseRecoveryBody">
        <source>Restore a backup, or start over with an empty drawer if you have none.</source>
        <translation>Restore a backup, or start over with an empty drawer if you have none.</translation>
    </message>
    <message id="recoveryBody">
        <source>Restoring a backup can repair it.</source>
        <translation>Restoring a backup can repair it.</translation>
    </message>
    <message id="vaultFailureBody">
        <source>Quit pelk and open it again. If this keeps happening, contact support.</source>
        <translation>Quit pelk and open it again. If this keeps happening, contact support.</translation>
    </message>
    <message id="keyringNotRunning">
        <source>pelk keeps the drawer's key in your desktop's keyring, and no keyring service is running. Start one that offers the Secret Service, such as GNOME Keyring or KDE Wallet (logging in to your desktop usually starts it), then try again.</source>
        <translation>pelk keeps the drawer's key in your desktop's keyring, and no keyring service is running. Start one that offers the Secret Service, such as GNOME Keyring or KDE Wallet (logging in to your desktop usually starts it), then try again.</translation>
    </message>
    <message id="keyringLocked">
        <source>Your desktop's keyring is locked, so pelk can't read the drawer's key. Unlock the keyring, then try again.</source>
        <translation>Your desktop's keyring is locked, so pelk can't read the drawer's key. Unlock the keyring, then try again.</translation>
    </message>
    <message id="keyringSilent">
        <source>pelk keeps the drawer's key in your desktop's keyring. The keyring is running but doesn't answer: it may be waiting for you to unlock it, or be stuck. Unlock your keyring or password manager, or restart it, then try again.</source>
        <translation>pelk keeps the drawer's key in your desktop's keyring. The keyring is running but doesn't answer: it may be waiting for you to unlock it, or be stuck. Unlock your keyring or password manager, or restart it, then try again.</translation>
    </message>
    <message id="drawerOpeningTitle">
        <source>Opening</source>
        <translation>Opening</translation>
    </message>
    <message id="keyringWaitTitle">
        <source>Waiting for the Keyring</source>
        <translation>Waiting for the Keyring</translation>
    </message>
    <message id="drawerOpening">
        <source>pelk is opening your drawer.</source>
        <translation>pelk is opening your drawer.</translation>
    </message>
    <message id="drawerWaitFooter">
        <source>Your cards show here once the drawer is open</source>
        <translation>Your cards show here once the drawer is open</translation>
    </message>
    <message id="keyringNotAnswering">
        <source>pelk is waiting for your desktop's keyring to answer</source>
        <translation>pelk is waiting for your desktop's keyring to answer</translation>
    </message>
    <message id="vaultFolderNotWritable">
        <source>pelk can't write in the drawer's folder %@. Make the folder writable for your user, then try again.</source>
        <translation>pelk can't write in the drawer's folder %@. Make the folder writable for your user, then try again.</translation>
    </message>
    <message id="vaultKeyMissing">
        <source>The drawer's key is missing from your desktop's keyring, so pelk can't read your cards.</source>
        <translation>The drawer's key is missing from your desktop's keyring, so pelk can't read your cards.</translation>
    </message>
    <message id="vaultCannotDecrypt">
        <source>The key in your desktop's keyring doesn't open this drawer.</source>
        <translation>The key in your desktop's keyring doesn't open this drawer.</translation>
    </message>
    <message id="vaultCorrupted">
        <source>The drawer's database is damaged.</source>
        <translation>The drawer's database is damaged.</translation>
    </message>
    <message id="vaultKeyDamaged">
        <source>The drawer's key in your desktop's keyring is damaged.</source>
        <translation>The drawer's key in your desktop's keyring is damaged.</translation>
    </message>
    <message id="recoveryRestoreButton">
        <source>Restore a Backup…</source>
        <translation>Restore a Backup…</translation>
    </message>
    <message id="recoveryStartOverButton">
        <source>Start Over…</source>
        <translation>Start Over…</translation>
    </message>
    <message id="startOverTitle">
        <source>Start Over with an Empty Drawer?</source>
        <translation>Start Over with an Empty Drawer?</translation>
    </message>
    <message id="startOverMissingMessage">
        <source>pelk makes a new, empty drawer with a new key. The cards of the missing drawer can only come back from a backup.</source>
        <translation>pelk makes a new, empty drawer with a new key. The cards of the missing drawer can only come back from a backup.</translation>
    </message>
    <message id="startOverMessage">
        <source>pelk sets the drawer aside and makes a new, empty one with a new key.</source>
        <translation>pelk sets the drawer aside and makes a new, empty one with a new key.</translation>
    </message>
    <message id="startOverConfirm">
        <source>Start Over</source>
        <translation>Start Over</translation>
    </message>
    <message id="restoreLegacyButton">
        <source>Put It Back</source>
        <translation>Put It Back</translation>
    </message>
    <message id="backupPasswordTitle">
        <source>Backup Password</source>
        <translation>Backup Password</translation>
    </message>
    <message id="backupPasswordMessage">
        <source>Choose a password for your backups. You need it to restore them; pelk can't recover it.</source>
        <translation>Choose a password for your backups. You need it to restore them; pelk can't recover it.</translation>
    </message>
    <message id="offsiteChangeBlocked">
        <source>The last password change has not reached “%@” yet. Connect it, or stop backing up there.</source>
        <translation>The last password change has not reached “%@” yet. Connect it, or stop backing up there.</translation>
    </message>
    <message id="offsiteRemove">
        <source>Stop Backing Up There</source>
        <translation>Stop Backing Up There</translation>
    </message>
    <message id="changeBackupPasswordTitle">
        <source>Change Backup Password</source>
        <translation>Change Backup Password</translation>
    </message>
    <message id="changeBackupPasswordMessage">
        <source>New backups are sealed with the new password. Older backups keep the password they were made with.</source>
        <translation>New backups are sealed with the new password. Older backups keep the password they were made with.</translation>
    </message>
    <message id="syncPasswordNeedsFolder">
        <source>Sync uses the backup password too, and its folder can't be reached now. Connect it and try again.</source>
        <translation>Sync uses the backup password too, and its folder can't be reached now. Connect it and try again.</translation>
    </message>
    <message id="syncBackupPasswordBehind">
        <source>Sync now uses the new password, but backups still use the old one. Try changing the password again.</source>
        <translation>Sync now uses the new password, but backups still use the old one. Try changing the password again.</translation>
    </message>
    <message id="syncSection">
        <source>Sync</source>
        <translation>Sync</translation>
    </message>
    <message id="syncPasswordChangedNote">
        <source>Your other computers ask for the new password the next time they sync.</source>
        <translation>Your other computers ask for the new password the next time they sync.</translation>
    </message>
    <message id="offsiteRemoveMessage">
        <source>pelk stops backing up to this folder. The backups in it stay where they are.</source>
        <translation>pelk stops backing up to this folder. The backups in it stay where they are.</translation>
    </message>
    <message id="offsitePanelMessage">
        <source>Choose a folder on another disk for a second copy of your backups.</source>
        <translation>Choose a folder on another disk for a second copy of your backups.</translation>
    </message>
    <message id="offsiteSameVolume">
        <source>This folder is on the same disk as your drawer, so it won't help if the disk fails.</source>
        <translation>This folder is on the same disk as your drawer, so it won't help if the disk fails.</translation>
    </message>
    <message id="offsiteUseAnyway">
        <source>Use Anyway</source>
        <translation>Use Anyway</translation>
    </message>
    <message id="offsiteChange">
        <source>Choose Another…</source>
        <translation>Choose Another…</translation>
    </message>
    <message id="offsiteRejectedTitle">
        <source>pelk Can't Back Up to This Folder</source>
        <translation>pelk Can't Back Up to This Folder</translation>
    </message>
    <message id="exportTitle">
        <source>Export Password</source>
        <translation>Export Password</translation>
    </message>
    <message id="exportMessage">
        <source>Choose a password for the archive. You need it to open the archive again.</source>
        <translation>Choose a password for the archive. You need it to open the archive again.</translation>
    </message>
    <message id="exportDoneTitle">
        <source>Export Complete</source>
        <translation>Export Complete</translation>
    </message>
    <message id="exportDoneMessage">
        <source>Your cards were saved to “%@”.</source>
        <translation>Your cards were saved to “%@”.</translation>
    </message>
    <message id="portableLossTitle">
        <source>Some Attachments Can't Be Read</source>
        <translation>Some Attachments Can't Be Read</translation>
    </message>
    <message id="portableLossContinue">
        <source>Export Without Them</source>
        <translation>Export Without Them</translation>
    </message>
    <message id="restoreAllNeedsFolder">
        <source>The sync folder can't be reached, so every computer can't be restored now.</source>
        <translation>The sync folder can't be reached, so every computer can't be restored now.</translation>
    </message>
    <message id="restoreAllSyncOff">
        <source>Sync was turned off, so every computer can't be restored now.</source>
        <translation>Sync was turned off, so every computer can't be restored now.</translation>
    </message>
    <message id="syncBackupUnfinishedTitle">
        <source>No Backup Was Made</source>
        <translation>No Backup Was Made</translation>
    </message>
    <message id="restoreAllBackupUnfinished">
        <source>pelk couldn't back up your current cards first. Restore anyway?</source>
        <translation>pelk couldn't back up your current cards first. Restore anyway?</translation>
    </message>
    <message id="syncRestoreAnyway">
        <source>Restore Anyway</source>
        <translation>Restore Anyway</translation>
    </message>
    <message id="restoreAllBackingUpTitle">
        <source>Backing Up First…</source>
        <translation>Backing Up First…</translation>
    </message>
    <message id="restoreAllBackingUpMessage">
        <source>Your current cards are backed up before every computer is restored.</source>
        <translation>Your current cards are backed up before every computer is restored.</translation>
    </message>
    <message id="restoreBackingUpMessage">
        <source>Your current cards are backed up before they are replaced.</source>
        <translation>Your current cards are backed up before they are replaced.</translation>
    </message>
    <message id="lockedToDrop">
        <source>Unlock pelk to drop here</source>
        <translation>Unlock pelk to drop here</translation>
    </message>
    <message id="finishWritingFirst">
        <source>Finish what you're writing first</source>
        <translation>Finish what you're writing first</translation>
    </message>
    <message id="removedFile">
        <source>Removed “%@”</source>
        <translation>Removed “%@”</translation>
    </message>
    <message id="removedText">
        <source>Removed the text</source>
        <translation>Removed the text</translation>
    </message>
    <message id="savedDrop">
        <source>Saved %1$@ to %2$@</source>
        <translation>Saved %1$@ to %2$@</translation>
    </message>
    <message id="savedDrop.2">
        <source>Saved %1$@ and %2$@ to %3$@</source>
        <translation>Saved %1$@ and %2$@ to %3$@</translation>
    </message>
    <message id="newCardNamed">
        <source>Saved as new card “%@”</source>
        <translation>Saved as new card “%@”</translation>
    </message>
    <message id="couldNotSave">
        <source>Couldn't save</source>
        <translation>Couldn't save</translation>
    </message>
    <message id="alreadyInScratch">
        <source>Already in Scratch</source>
        <translation>Already in Scratch</translation>
    </message>
    <message id="cardNeedsTitle">
        <source>A card needs a title</source>
        <translation>A card needs a title</translation>
    </message>
    <message id="storageTextTooLarge">
        <source>That text is too long to store</source>
        <translation>That text is too long to store</translation>
    </message>
    <message id="dropTooManyFiles" numerus="yes">
        <source>One drop takes at most %lld files</source>
        <translation>
            <numerusform>One drop takes at most %lld file</numerusform>
            <numerusform>One drop takes at most %lld files</numerusform>
        </translation>
    </message>
    <message id="dropDidNotArrive">
        <source>The dragged text didn't come through; it may be too long</source>
        <translation>The dragged text didn't come through; it may be too long</translation>
    </message>
    <message id="dropHoldsNothing">
        <source>There's no text or file in that drop</source>
        <translation>There's no text or file in that drop</translation>
    </message>
    <message id="cardDeletedElsewhere">
        <source>This card was deleted elsewhere · Save to keep it as a new card</source>
        <translation>This card was deleted elsewhere · Save to keep it as a new card</translation>
    </message>
    <message id="couldNotSaveCard">
        <source>Couldn't save the card</source>
        <translation>Couldn't save the card</translation>
    </message>
    <message id="created">
        <source>Created %@</source>
        <translation>Created %@</translation>
    </message>
    <message id="saved">
        <source>Saved %@</source>
        <translation>Saved %@</translation>
    </message>
    <message id="armDiscardChanges">
        <source>Press Esc again to discard your changes</source>
        <translation>Press Esc again to discard your changes</translation>
    </message>
    <message id="armMoveThisCardToTrash">
        <source>Press again to move this card to the trash</source>
        <translation>Press again to move this card to the trash</translation>
    </message>
    <message id="fieldFavoriteOnSave">
        <source>Field becomes a favorite when saved</source>
        <translation>Field becomes a favorite when saved</translation>
    </message>
    <message id="notFieldFavoriteOnSave">
        <source>Field stops being a favorite when saved</source>
        <translation>Field stops being a favorite when saved</translation>
    </message>
    <message id="favoriteOnSave">
        <source>Card becomes a favorite when saved</source>
        <translation>Card becomes a favorite when saved</translation>
    </message>
    <message id="notFavoriteOnSave">
        <source>Card stops being a favorite when saved</source>
        <translation>Card stops being a favorite when saved</translation>
    </message>
    <message id="hiddenByDefault">
        <source>Hidden by default</source>
        <translation>Hidden by default</translation>
    </message>
    <message id="shownByDefault">
        <source>Shown by default</source>
        <translation>Shown by default</translation>
    </message>
    <message id="fieldTypeIsNow">
        <source>Type: %@</source>
        <translation>Type: %@</translation>
    </message>
    <message id="kept">
        <source>Kept %@</source>
        <translation>Kept %@</translation>
    </message>
    <message id="modelStopped">
        <source>Stopped reading the note</source>
        <translation>Stopped reading the note</translation>
    </message>
    <message id="armDiscardCapture">
        <source>Press Esc again to throw this away</source>
        <translation>Press Esc again to throw this away</translation>
    </message>
    <message id="scratchEditEmpty">
        <source>A scratch note can't be empty</source>
        <translation>A scratch note can't be empty</translation>
    </message>
    <message id="scratchEdited">
        <source>Scratch note saved</source>
        <translation>Scratch note saved</translation>
    </message>
    <message id="scratchFileNotEditable">
        <source>Files in Scratch can't be edited as text</source>
        <translation>Files in Scratch can't be edited as text</translation>
    </message>
    <message id="unappendedDrop">
        <source>Text for %@ wasn't added; it's on the capture screen</source>
        <translation>Text for %@ wasn't added; it's on the capture screen</translation>
    </message>
    <message id="settingsLanguage">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="settingsShowPelkIn">
        <source>Show pelk in</source>
        <translation>Show pelk in</translation>
    </message>
    <message id="followTheSystem">
        <source>Follow the system</source>
        <translation>Follow the system</translation>
    </message>
    <message id="settingsLanguageNote">
        <source>The language of menus, the panel and this window.</source>
        <translation>The language of menus, the panel and this window.</translation>
    </message>
    <message id="settingsShortcut">
        <source>Shortcuts</source>
        <translation>Shortcuts</translation>
    </message>
    <message id="settingsOpenPelk">
        <source>Open pelk</source>
        <translation>Open pelk</translation>
    </message>
    <message id="settingsTopEdge">
        <source>Top edge</source>
        <translation>Top edge</translation>
    </message>
    <message id="settingsTopEdgeToggle">
        <source>Open pelk from the top edge</source>
        <translation>Open pelk from the top edge</translation>
    </message>
    <message id="settingsTopEdgeNote">
        <source>Scroll down with the pointer at the top of the screen to open the panel.</source>
        <translation>Scroll down with the pointer at the top of the screen to open the panel.</translation>
    </message>
    <message id="settingsNativeWaylandNote">
        <source>pelk runs as a native Wayland program here, so the top edge cannot open the panel and global keys work only where the desktop binds them itself. Started with XWayland running and QT_QPA_PLATFORM unset, pelk runs through XWayland.</source>
        <translation>pelk runs as a native Wayland program here, so the top edge cannot open the panel and global keys work only where the desktop binds them itself. Started with XWayland running and QT_QPA_PLATFORM unset, pelk runs through XWayland.</translation>
    </message>
    <message id="settingsLoginItem">
        <source>Start at login</source>
        <translation>Start at login</translation>
    </message>
    <message id="onboardingRestart">
        <source>Show the guide again</source>
        <translation>Show the guide again</translation>
    </message>
    <message id="onboardingRestartNote">
        <source>Walks you through pelk once more, with sample cards.</source>
        <translation>Walks you through pelk once more, with sample cards.</translation>
    </message>
    <message id="updatesSection">
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message id="settingsVersion">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="reportProblemButton">
        <source>Report a problem…</source>
        <translation>Report a problem…</translation>
    </message>
    <message id="reportProblemNote">
        <source>Or write to %@.</source>
        <translation>Or write to %@.</translation>
    </message>
    <message id="reportProblemCopied">
        <source>No mail app opened the report, so it was copied. Please paste it into a mail to %@.</source>
        <translation>No mail app opened the report, so it was copied. Please paste it into a mail to %@.</translation>
    </message>
    <message id="settingsTheme">
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message id="settingsDrawPelkIn">
        <source>Draw pelk in</source>
        <translation>Draw pelk in</translation>
    </message>
    <message id="themeLight">
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message id="themeDark">
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message id="settingsThemeNote">
        <source>Follow the system to switch with the desktop's dark mode.</source>
        <translation>Follow the system to switch with the desktop's dark mode.</translation>
    </message>
    <message id="settingsSize">
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message id="settingsInterfaceSize">
        <source>Interface size</source>
        <translation>Interface size</translation>
    </message>
    <message id="settingsSizeNote">
        <source>Text and controls of every pelk window grow with it.</source>
        <translation>Text and controls of every pelk window grow with it.</translation>
    </message>
    <message id="settingsLock">
        <source>App lock</source>
        <translation>App lock</translation>
    </message>
    <message id="settingsLockAfter">
        <source>Lock after</source>
        <translation>Lock after</translation>
    </message>
    <message id="settingsLockNote">
        <source>While locked, pelk asks for your login password before showing any card.</source>
        <translation>While locked, pelk asks for your login password before showing any card.</translation>
    </message>
    <message id="settingsClipboard">
        <source>Clipboard</source>
        <translation>Clipboard</translation>
    </message>
    <message id="settingsClipboardToggle">
        <source>Clear copied secrets</source>
        <translation>Clear copied secrets</translation>
    </message>
    <message id="settingsAfter">
        <source>After</source>
        <translation>After</translation>
    </message>
    <message id="seconds">
        <source>%lld seconds</source>
        <translation>%lld seconds</translation>
    </message>
    <message id="settingsClipboardNote">
        <source>Sensitive values leave the clipboard after this time, if nothing else was copied since.</source>
        <translation>Sensitive values leave the clipboard after this time, if nothing else was copied since.</translation>
    </message>
    <message id="settingsRecentFiles">
        <source>Recent files</source>
        <translation>Recent files</translation>
    </message>
    <message id="settingsRecentFilesToggle">
        <source>List recent files in the panel</source>
        <translation>List recent files in the panel</translation>
    </message>
    <message id="settingsRecentFilesWhere">
        <source>From</source>
        <translation>From</translation>
    </message>
    <message id="settingsRecentFilesNote">
        <source>pelk only lists files; it never reads or uploads them.</source>
        <translation>pelk only lists files; it never reads or uploads them.</translation>
    </message>
    <message id="sourceDownloads">
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message id="recentFolderNeedsAuthorization">
        <source>pelk can no longer reach this folder.</source>
        <translation>pelk can no longer reach this folder.</translation>
    </message>
    <message id="recentFolderReauthorize">
        <source>Choose Again…</source>
        <translation>Choose Again…</translation>
    </message>
    <message id="settingsBackup">
        <source>Export and import</source>
        <translation>Export and import</translation>
    </message>
    <message id="settingsExport">
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message id="settingsImport">
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message id="settingsBackupNote">
        <source>An export is one file, sealed with a password you choose.</source>
        <translation>An export is one file, sealed with a password you choose.</translation>
    </message>
    <message id="settingsAutomaticBackup">
        <source>Automatic backups</source>
        <translation>Automatic backups</translation>
    </message>
    <message id="settingsAutomaticBackupToggle">
        <source>Back up automatically</source>
        <translation>Back up automatically</translation>
    </message>
    <message id="settingsAutomaticBackupNote">
        <source>Backups are sealed with the backup password and kept with their history.</source>
        <translation>Backups are sealed with the backup password and kept with their history.</translation>
    </message>
    <message id="syncBeta">
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message id="syncTurnOnButton">
        <source>Turn On Sync…</source>
        <translation>Turn On Sync…</translation>
    </message>
    <message id="syncNote">
        <source>Keeps your cards the same on your computers through a shared folder.</source>
        <translation>Keeps your cards the same on your computers through a shared folder.</translation>
    </message>
    <message id="settingsRecordShortcut">
        <source>Record Shortcut</source>
        <translation>Record Shortcut</translation>
    </message>
    <message id="settingsResetShortcut">
        <source>Reset to %@</source>
        <translation>Reset to %@</translation>
    </message>
    <message id="settingsPressAShortcut">
        <source>Press a shortcut</source>
        <translation>Press a shortcut</translation>
    </message>
    <message id="settingsEscToCancel">
        <source>to cancel</source>
        <translation>to cancel</translation>
    </message>
    <message id="settingsDeleteToClear">
        <source>to clear</source>
        <translation>to clear</translation>
    </message>
    <message id="settingsLockToggle">
        <source>Lock pelk</source>
        <translation>Lock pelk</translation>
    </message>
    <message id="settingsLoginItemToggle">
        <source>Open pelk at login</source>
        <translation>Open pelk at login</translation>
    </message>
    <message id="settingsLoginItemApproval">
        <source>Your desktop has to allow pelk to start at login.</source>
        <translation>Your desktop has to allow pelk to start at login.</translation>
    </message>
    <message id="settingsLoginItemOpenSettings">
        <source>Open Settings</source>
        <translation>Open Settings</translation>
    </message>
    <message id="settingsLoginItemFailed">
        <source>Could not change starting at login:</source>
        <translation>Could not change starting at login:</translation>
    </message>
    <message id="updatesCheckAutomatically">
        <source>Check for updates automatically</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message id="updatesDownloadAutomatically">
        <source>Download updates automatically</source>
        <translation>Download updates automatically</translation>
    </message>
    <message id="updatesNote">
        <source>Updates are signed and installed when pelk next starts.</source>
        <translation>Updates are signed and installed when pelk next starts.</translation>
    </message>
    <message id="backupNeedsPasswordWarning">
        <source>Choose a backup password to start backing up.</source>
        <translation>Choose a backup password to start backing up.</translation>
    </message>
    <message id="chooseBackupPasswordButton">
        <source>Choose Backup Password…</source>
        <translation>Choose Backup Password…</translation>
    </message>
    <message id="offsiteAdd">
        <source>Add Another Folder…</source>
        <translation>Add Another Folder…</translation>
    </message>
    <message id="backUpNowButton">
        <source>Back Up Now</source>
        <translation>Back Up Now</translation>
    </message>
    <message id="changeBackupPasswordButton">
        <source>Change Password…</source>
        <translation>Change Password…</translation>
    </message>
    <message id="restoreFromAutomaticButton">
        <source>Restore…</source>
        <translation>Restore…</translation>
    </message>
    <message id="offsitePending">
        <source>%@ takes the new password when it is next connected.</source>
        <translation>%@ takes the new password when it is next connected.</translation>
    </message>
    <message id="backupShowFolder">
        <source>Show Folder</source>
        <translation>Show Folder</translation>
    </message>
    <message id="offsiteDisconnected">
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message id="offsiteStateNotFound">
        <source>Not found</source>
        <translation>Not found</translation>
    </message>
    <message id="backupStateFailed">
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message id="backupStateUnresponsive">
        <source>Not responding</source>
        <translation>Not responding</translation>
    </message>
    <message id="backupStateFirst">
        <source>First backup…</source>
        <translation>First backup…</translation>
    </message>
    <message id="backupStatusRunning">
        <source>Backing up…</source>
        <translation>Backing up…</translation>
    </message>
    <message id="backupStateChangingPassword">
        <source>Changing password…</source>
        <translation>Changing password…</translation>
    </message>
    <message id="offsiteStatePending">
        <source>Waiting for new password</source>
        <translation>Waiting for new password</translation>
    </message>
    <message id="backupStateNever">
        <source>Not backed up yet</source>
        <translation>Not backed up yet</translation>
    </message>
    <message id="backupStateDone">
        <source>Backed up</source>
        <translation>Backed up</translation>
    </message>
    <message id="offsiteDetailCopied">
        <source>%@ copied</source>
        <translation>%@ copied</translation>
    </message>
    <message id="backupDetailLast">
        <source>last %@</source>
        <translation>last %@</translation>
    </message>
    <message id="backupDetailSize">
        <source>%@</source>
        <translation>%@</translation>
    </message>
    <message id="backupDetailChecked">
        <source>not fully checked yet</source>
        <translation>not fully checked yet</translation>
    </message>
    <message id="backupDetailChecked.2">
        <source>checked %@</source>
        <translation>checked %@</translation>
    </message>
    <message id="backupDetailUnchecked">
        <source>%@ unchecked</source>
        <translation>%@ unchecked</translation>
    </message>
    <message id="offsiteDetailCloudOnly">
        <source>%lld files only in the cloud</source>
        <translation>%lld files only in the cloud</translation>
    </message>
    <message id="offsiteDownloadFailed">
        <source>%lld files could not be downloaded from the cloud.</source>
        <translation>%lld files could not be downloaded from the cloud.</translation>
    </message>
    <message id="backupStatusFailed">
        <source>The last backup failed: %@</source>
        <translation>The last backup failed: %@</translation>
    </message>
    <message id="backupDegraded">
        <source>%lld attachments were missing or damaged in the last backup.</source>
        <translation>%lld attachments were missing or damaged in the last backup.</translation>
    </message>
    <message id="backupUnrepairable">
        <source>%lld stored files cannot be repaired.</source>
        <translation>%lld stored files cannot be repaired.</translation>
    </message>
    <message id="backupCleanupPaused">
        <source>Clean-up is paused: %lld snapshots cannot be read.</source>
        <translation>Clean-up is paused: %lld snapshots cannot be read.</translation>
    </message>
    <message id="allCardsFooter">
        <source>↩ open · ↑↓ select · Ctrl+Alt+↑↓ move</source>
        <translation>↩ open · ↑↓ select · Ctrl+Alt+↑↓ move</translation>
    </message>
    <message id="templatesFooter">
        <source>↩ start a card · ↑↓ select</source>
        <translation>↩ start a card · ↑↓ select</translation>
    </message>
    <message id="templateBlankDetail">
        <source>An empty card</source>
        <translation>An empty card</translation>
    </message>
    <message id="trashFooter">
        <source>↩ restore · Ctrl+Alt+Backspace delete · Ctrl+Shift+Backspace empty trash</source>
        <translation>↩ restore · Ctrl+Alt+Backspace delete · Ctrl+Shift+Backspace empty trash</translation>
    </message>
    <message id="armedToPurge">
        <source>Press again to delete for good</source>
        <translation>Press again to delete for good</translation>
    </message>
    <message id="deletedAgo">
        <source>Deleted %@</source>
        <translation>Deleted %@</translation>
    </message>
    <message id="cardFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</source>
        <translation>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</translation>
    </message>
    <message id="cardFooterFields">
        <source>↩ copy · Ctrl+E edit · Ctrl+Backspace delete</source>
        <translation>↩ copy · Ctrl+E edit · Ctrl+Backspace delete</translation>
    </message>
    <message id="cardFooterEmpty">
        <source>Ctrl+E edit · Ctrl+N add a field</source>
        <translation>Ctrl+E edit · Ctrl+N add a field</translation>
    </message>
    <message id="cardFooterOnOpenableField">
        <source>↩ copy · Ctrl+O %@ · Ctrl+E edit</source>
        <translation>↩ copy · Ctrl+O %@ · Ctrl+E edit</translation>
    </message>
    <message id="scratchFooterOnText">
        <source>↩ copy · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</source>
        <translation>↩ copy · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</translation>
    </message>
    <message id="scratchFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</source>
        <translation>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</translation>
    </message>
    <message id="revealHint">
        <source>Ctrl+R show for %@ s</source>
        <translation>Ctrl+R show for %@ s</translation>
    </message>
    <message id="syncOverwritten">
        <source>Replaced by sync: %@</source>
        <translation>Replaced by sync: %@</translation>
    </message>
    <message id="syncOverwrittenHidden">
        <source>Replaced by sync: a hidden value</source>
        <translation>Replaced by sync: a hidden value</translation>
    </message>
    <message id="syncOverwrittenRestore">
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message id="syncOverwrittenDismiss">
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
    <message id="dropOntoDraft">
        <source>Drop to add the files to this card</source>
        <translation>Drop to add the files to this card</translation>
    </message>
    <message id="fileWaitsForSave">
        <source>%@ · saved with the card</source>
        <translation>%@ · saved with the card</translation>
    </message>
    <message id="accessibilityRemove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="scratchpadTitle">
        <source>SCRATCHPAD</source>
        <translation>SCRATCHPAD</translation>
    </message>
    <message id="scratchpadNote">
        <source>Jot anything here. It is encrypted and saved as you type.</source>
        <translation>Jot anything here. It is encrypted and saved as you type.</translation>
    </message>
    <message id="scratchpadUnavailable">
        <source>The scratchpad can't be opened right now. Your text is safe; pelk will try again next time.</source>
        <translation>The scratchpad can't be opened right now. Your text is safe; pelk will try again next time.</translation>
    </message>
    <message id="scratchpadFooter">
        <source>Ctrl+S keep in a card · Ctrl+Shift+↩ put in Scratch · Ctrl+Alt+C copy · Ctrl+Shift+T pin · Ctrl+Shift+Backspace clear</source>
        <translation>Ctrl+S keep in a card · Ctrl+Shift+↩ put in Scratch · Ctrl+Alt+C copy · Ctrl+Shift+T pin · Ctrl+Shift+Backspace clear</translation>
    </message>
    <message id="scratchpadFooterShort">
        <source>Ctrl+S keep · Ctrl+Alt+C copy</source>
        <translation>Ctrl+S keep · Ctrl+Alt+C copy</translation>
    </message>
    <message id="scratchpadSetAside">
        <source>The old scratchpad couldn't be read and was kept as “%1$@”</source>
        <translation>The old scratchpad couldn't be read and was kept as “%1$@”</translation>
    </message>
    <message id="scratchpadCouldNotSave">
        <source>Couldn't save the scratchpad</source>
        <translation>Couldn't save the scratchpad</translation>
    </message>
    <message id="scratchpadNothing">
        <source>Nothing to take: the text is empty</source>
        <translation>Nothing to take: the text is empty</translation>
    </message>
    <message id="scratchpadPutInScratch">
        <source>Put in Scratch</source>
        <translation>Put in Scratch</translation>
    </message>
    <message id="scratchpadClearArmed">
        <source>Ctrl+Shift+Backspace again to clear the scratchpad</source>
        <translation>Ctrl+Shift+Backspace again to clear the scratchpad</translation>
    </message>
    <message id="scratchpadCleared">
        <source>Cleared · Ctrl+Z brings it back</source>
        <translation>Cleared · Ctrl+Z brings it back</translation>
    </message>
    <message id="scratchpadPinned">
        <source>Pinned above other windows</source>
        <translation>Pinned above other windows</translation>
    </message>
    <message id="scratchpadUnpinned">
        <source>No longer pinned</source>
        <translation>No longer pinned</translation>
    </message>
    <message id="popOutFooter">
        <source>Ctrl+Alt+C copy all · Ctrl+Shift+T pin</source>
        <translation>Ctrl+Alt+C copy all · Ctrl+Shift+T pin</translation>
    </message>
    <message id="findPlaceholder">
        <source>Find</source>
        <translation>Find</translation>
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
        <source>The sync group's file is missing from the sync folder, so this computer does not sync. It may still be arriving: wait until the folder has finished downloading. If it was removed, turn sync off here and set it up again in another folder to start a new group, then join it from your other computers.</source>
        <translation>The sync group's file is missing from the sync folder, so this computer does not sync. It may still be arriving: wait until the folder has finished downloading. If it was removed, turn sync off here and set it up again in another folder to start a new group, then join it from your other computers.</translation>
    </message>
    <message id="syncGroupDamaged">
        <source>In the sync folder, the group file is damaged; pelk keeps syncing with what it knows of the group.</source>
        <translation>In the sync folder, the group file is damaged; pelk keeps syncing with what it knows of the group.</translation>
    </message>
    <message id="syncGroupFileDamaged">
        <source>The sync group’s file in this folder is damaged. A computer already in the group writes it again the next time it syncs; try again then. If no computer syncs in that group any more, set up sync in another folder to start a new group.</source>
        <translation>The sync group’s file in this folder is damaged. A computer already in the group writes it again the next time it syncs; try again then. If no computer syncs in that group any more, set up sync in another folder to start a new group.</translation>
    </message>
    <message id="syncGroupFileMissing">
        <source>The sync group in this folder has no group file. It may still be arriving: wait until the folder has finished downloading, then try again. If it was removed, nobody can join that group and its computers no longer sync: on a computer that has the cards, turn sync off and set it up again in another folder to start a new group, then join it from the others.</source>
        <translation>The sync group in this folder has no group file. It may still be arriving: wait until the folder has finished downloading, then try again. If it was removed, nobody can join that group and its computers no longer sync: on a computer that has the cards, turn sync off and set it up again in another folder to start a new group, then join it from the others.</translation>
    </message>
    <message id="syncJoinBesideDamaged" numerus="yes">
        <source>%lld other sync groups in this folder have a damaged file and are not offered. If your other computers sync in one of them, cancel and try again after one of them has synced: it writes the file again.</source>
        <translation>
            <numerusform>%lld other sync group in this folder has a damaged file and is not offered. If your other computers sync in it, cancel and try again after one of them has synced: it writes the file again.</numerusform>
            <numerusform>%lld other sync groups in this folder have a damaged file and are not offered. If your other computers sync in one of them, cancel and try again after one of them has synced: it writes the file again.</numerusform>
        </translation>
    </message>
    <message id="syncJoinBesideMissing" numerus="yes">
        <source>%lld other sync groups in this folder have no group file and are not offered: the files may still be arriving, or were removed. If your other computers sync in one of them, cancel and try again once the folder has finished downloading.</source>
        <translation>
            <numerusform>%lld other sync group in this folder has no group file and is not offered: the file may still be arriving, or was removed. If your other computers sync in it, cancel and try again once the folder has finished downloading.</numerusform>
            <numerusform>%lld other sync groups in this folder have no group file and are not offered: the files may still be arriving, or were removed. If your other computers sync in one of them, cancel and try again once the folder has finished downloading.</numerusform>
        </translation>
    </message>
    <message id="syncWaitingOnDamaged">
        <source>A file from %1$@ arrived damaged. pelk waits for that computer to write it again until %2$@, then goes on without it.</source>
        <translation>A file from %1$@ arrived damaged. pelk waits for that computer to write it again until %2$@, then goes on without it.</translation>
    </message>
    <message id="syncJoinHeldByDamage">
        <source>The description of %1$@ in the sync folder arrived damaged. This computer can join once that computer has written it again, or after %2$@.</source>
        <translation>The description of %1$@ in the sync folder arrived damaged. This computer can join once that computer has written it again, or after %2$@.</translation>
    </message>
    <message id="syncLinkInFolder">
        <source>A link stands in place of a folder of this device in the sync folder; pelk writes nothing through it. Remove the link to go on syncing.</source>
        <translation>A link stands in place of a folder of this device in the sync folder; pelk writes nothing through it. Remove the link to go on syncing.</translation>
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
    <message id="syncStateOff">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="syncStateSyncing">
        <source>Syncing…</source>
        <translation>Syncing…</translation>
    </message>
    <message id="syncStateHeldBack">
        <source>Waiting for another computer’s files</source>
        <translation>Waiting for another computer’s files</translation>
    </message>
    <message id="syncStateDisconnected">
        <source>Folder not connected</source>
        <translation>Folder not connected</translation>
    </message>
    <message id="syncStateFailed">
        <source>Sync failed</source>
        <translation>Sync failed</translation>
    </message>
    <message id="syncDevices" numerus="yes">
        <source>%lld computers</source>
        <translation>
            <numerusform>%lld computer</numerusform>
            <numerusform>%lld computers</numerusform>
        </translation>
    </message>
    <message id="syncDownloads" numerus="yes">
        <source>%lld files to download</source>
        <translation>
            <numerusform>%lld file to download</numerusform>
            <numerusform>%lld files to download</numerusform>
        </translation>
    </message>
    <message id="syncDownloadsStuck">
        <source>Some files have been waiting to download for over an hour. Check that the other computers are on and that the sync folder is being kept up to date.</source>
        <translation>Some files have been waiting to download for over an hour. Check that the other computers are on and that the sync folder is being kept up to date.</translation>
    </message>
    <message id="syncNeedsNewPassword">
        <source>The sync password was changed on another computer. Enter the new password to keep syncing.</source>
        <translation>The sync password was changed on another computer. Enter the new password to keep syncing.</translation>
    </message>
    <message id="syncSupportHint">
        <source>If this keeps happening, write to %@ and attach the diagnostics.</source>
        <translation>If this keeps happening, write to %@ and attach the diagnostics.</translation>
    </message>
    <message id="syncAdoptButton">
        <source>Enter New Password…</source>
        <translation>Enter New Password…</translation>
    </message>
    <message id="syncNowButton">
        <source>Sync Now</source>
        <translation>Sync Now</translation>
    </message>
    <message id="syncDiagnosticsButton">
        <source>Diagnostics…</source>
        <translation>Diagnostics…</translation>
    </message>
    <message id="syncSetupTitle">
        <source>Setting Up Sync…</source>
        <translation>Setting Up Sync…</translation>
    </message>
    <message id="editFooter">
        <source>Tab next · Ctrl+N add field · Ctrl+↩ save</source>
        <translation>Tab next · Ctrl+N add field · Ctrl+↩ save</translation>
    </message>
    <message id="editFooterOnField">
        <source>Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+D favorite · Ctrl+Alt+↑↓ move · Ctrl+Alt+Backspace delete field</source>
        <translation>Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+D favorite · Ctrl+Alt+↑↓ move · Ctrl+Alt+Backspace delete field</translation>
    </message>
    <message id="editFooterOnValue">
        <source>↩ new line · Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+Alt+Backspace delete field</source>
        <translation>↩ new line · Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+Alt+Backspace delete field</translation>
    </message>
    <message id="editFooterOnFile">
        <source>Ctrl+Backspace remove file · Tab next</source>
        <translation>Ctrl+Backspace remove file · Tab next</translation>
    </message>
    <message id="fieldTitle">
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message id="fieldTitlePlaceholder">
        <source>Card title</source>
        <translation>Card title</translation>
    </message>
    <message id="fieldKeywords">
        <source>Keywords</source>
        <translation>Keywords</translation>
    </message>
    <message id="fieldKeywordsPlaceholder">
        <source>Other names, separated by commas</source>
        <translation>Other names, separated by commas</translation>
    </message>
    <message id="addFieldRow">
        <source>+ Add field</source>
        <translation>+ Add field</translation>
    </message>
    <message id="fieldNamePlaceholder">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="fieldValuePlaceholder">
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message id="capturePlaceholder">
        <source>Type or paste anything: a login, an address, a note…</source>
        <translation>Type or paste anything: a login, an address, a note…</translation>
    </message>
    <message id="scratchEditFooter">
        <source>Ctrl+↩ save · esc cancel</source>
        <translation>Ctrl+↩ save · esc cancel</translation>
    </message>
    <message id="captureFooterEmpty">
        <source>Type or paste, then Ctrl+↩ save</source>
        <translation>Type or paste, then Ctrl+↩ save</translation>
    </message>
    <message id="captureFooter">
        <source>Ctrl+↩ save · Ctrl+E review</source>
        <translation>Ctrl+↩ save · Ctrl+E review</translation>
    </message>
    <message id="captureFooterScratch">
        <source> · Ctrl+Shift+↩ to scratch</source>
        <translation> · Ctrl+Shift+↩ to scratch</translation>
    </message>
    <message id="captureFooterOnDevice">
        <source> · Ctrl+Shift+E read on device</source>
        <translation> · Ctrl+Shift+E read on device</translation>
    </message>
    <message id="keyringHasNoDefault">
        <source>Your desktop's keyring service is running but has no default keyring, so pelk has nowhere to keep the drawer's key. Choose Create Keyring: the keyring asks for a password for the new keyring (your login password lets it open when you log in). Or make one in Passwords and Keys (Seahorse) with File ▸ New ▸ Password Keyring and set it as the default, then try again.</source>
        <translation>Your desktop's keyring service is running but has no default keyring, so pelk has nowhere to keep the drawer's key. Choose Create Keyring: the keyring asks for a password for the new keyring (your login password lets it open when you log in). Or make one in Passwords and Keys (Seahorse) with File ▸ New ▸ Password Keyring and set it as the default, then try again.</translation>
    </message>
    <message id="createKeyringButton">
        <source>Create Keyring</source>
        <translation>Create Keyring</translation>
    </message>
    <message id="scratchpadWindowTitle">
        <source>Scratchpad — pelk</source>
        <translation>Scratchpad — pelk</translation>
    </message>
    <message id="syncDiagnosticsWindowTitle">
        <source>Sync Diagnostics — pelk</source>
        <translation>Sync Diagnostics — pelk</translation>
    </message>
    <message id="folderCannotWrite">
        <source>pelk can't write in its folder %@. Make the folder writable for your user.</source>
        <translation>pelk can't write in its folder %@. Make the folder writable for your user.</translation>
    </message>
    <message id="folderCannotCreate">
        <source>pelk can't create its folder %1$@ because your user can't write in %2$@. Make that folder writable for your user.</source>
        <translation>pelk can't create its folder %1$@ because your user can't write in %2$@. Make that folder writable for your user.</translation>
    </message>
    <message id="folderReadOnlyDisk">
        <source>pelk can't write in %@ because the disk it is on is read-only. Make the disk writable.</source>
        <translation>pelk can't write in %@ because the disk it is on is read-only. Make the disk writable.</translation>
    </message>
    <message id="folderDiskFull">
        <source>pelk can't write in %@ because the disk is full. Free some space on it.</source>
        <translation>pelk can't write in %@ because the disk is full. Free some space on it.</translation>
    </message>
    <message id="folderNotAFolder">
        <source>pelk needs a folder at %@, but a file stands there. Move the file elsewhere or rename it.</source>
        <translation>pelk needs a folder at %@, but a file stands there. Move the file elsewhere or rename it.</translation>
    </message>
    <message id="folderIsLink">
        <source>pelk needs a folder at %@, but a link stands there, and pelk doesn't follow links to its private folders. Move the link away; pelk makes a new folder.</source>
        <translation>pelk needs a folder at %@, but a link stands there, and pelk doesn't follow links to its private folders. Move the link away; pelk makes a new folder.</translation>
    </message>
    <message id="folderOtherOwner">
        <source>The folder %@ belongs to another user, so pelk can't keep its files there. Make your user its owner, or move the folder away.</source>
        <translation>The folder %@ belongs to another user, so pelk can't keep its files there. Make your user its owner, or move the folder away.</translation>
    </message>
    <message id="folderUnknown">
        <source>pelk can't use its folder %@. Check that it is a folder your user owns and can write in.</source>
        <translation>pelk can't use its folder %@. Check that it is a folder your user owns and can write in.</translation>
    </message>
    <message id="folderStartAgain">
        <source>Then start pelk again.</source>
        <translation>Then start pelk again.</translation>
    </message>
    <message id="folderTryAgain">
        <source>Then try again.</source>
        <translation>Then try again.</translation>
    </message>
    <message id="vaultOpenFailed">
        <source>pelk couldn't open the drawer. Try again; if it keeps failing, the system log has the details under “pelk”.</source>
        <translation>pelk couldn't open the drawer. Try again; if it keeps failing, the system log has the details under “pelk”.</translation>
    </message>
    <message id="folderAndNext">
        <source>%1$@ %2$@</source>
        <translation>%1$@ %2$@</translation>
    </message>
    <message id="folderOpenToOthers">
        <source>Other users can reach into the folder %@, where pelk keeps private files. Check that it holds nothing you didn't put there, then make it private for your user (chmod 700).</source>
        <translation>Other users can reach into the folder %@, where pelk keeps private files. Check that it holds nothing you didn't put there, then make it private for your user (chmod 700).</translation>
    </message>
    <message id="backupError.blobUnavailable">
        <source>An attachment couldn't be copied to the backup intact. pelk tries again at the next backup.</source>
        <translation>An attachment couldn't be copied to the backup intact. pelk tries again at the next backup.</translation>
    </message>
    <message id="backupError.olderGeneration">
        <source>This backup folder uses a newer backup password. Enter the newest backup password, then try again.</source>
        <translation>This backup folder uses a newer backup password. Enter the newest backup password, then try again.</translation>
    </message>
    <message id="backupError.damagedIndex">
        <source>The backup folder's index can't be read. Choose the folder again, or back up to another folder.</source>
        <translation>The backup folder's index can't be read. Choose the folder again, or back up to another folder.</translation>
    </message>
    <message id="backupError.inconsistentSnapshot">
        <source>This backup is damaged. Choose another one.</source>
        <translation>This backup is damaged. Choose another one.</translation>
    </message>
    <message id="backupError.cannotWrite">
        <source>pelk couldn't write the backup. Check that the backup folder is still there and that you may write to it, then try again.</source>
        <translation>pelk couldn't write the backup. Check that the backup folder is still there and that you may write to it, then try again.</translation>
    </message>
    <message id="backupError.notABackupFolder">
        <source>There are no pelk backups in this folder.</source>
        <translation>There are no pelk backups in this folder.</translation>
    </message>
    <message id="backupError.cancelled">
        <source>The backup was cancelled.</source>
        <translation>The backup was cancelled.</translation>
    </message>
    <message id="backupError.attachmentsKeptChanging">
        <source>Attachments kept changing while the backup was being made. pelk tries again at the next backup.</source>
        <translation>Attachments kept changing while the backup was being made. pelk tries again at the next backup.</translation>
    </message>
    <message id="restoreBackupGone">
        <source>This backup was removed while it was being read: a newer backup took its place. Choose a backup again.</source>
        <translation>This backup was removed while it was being read: a newer backup took its place. Choose a backup again.</translation>
    </message>
    <message id="couldNotOpenFile.noOpener">
        <source>Couldn't open the file: nothing on this computer opens files for pelk. Install xdg-utils, then try again.</source>
        <translation>Couldn't open the file: nothing on this computer opens files for pelk. Install xdg-utils, then try again.</translation>
    </message>
    <message id="couldNotOpenFile.noProgram">
        <source>Couldn't open the file: no program on this computer opens this kind of file.</source>
        <translation>Couldn't open the file: no program on this computer opens this kind of file.</translation>
    </message>
    <message id="previewPdfPagesUnavailable">
        <source>PDF pages can't be shown: pelk's PDF module is missing or from another version of pelk.</source>
        <translation>PDF pages can't be shown: pelk's PDF module is missing or from another version of pelk.</translation>
    </message>
</context>
</TS>
