<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="sizeDefault">
        <source>Default</source>
        <translation>預設</translation>
    </message>
    <message id="crashTitle">
        <source>pelk quit unexpectedly last time</source>
        <translation>pelk 上次意外結束</translation>
    </message>
    <message id="crashMessage">
        <source>A short technical report was kept: versions, the signal and where in the program it happened. It holds none of your cards or files. Sending it opens the crash page in your browser with the report.</source>
        <translation>已保留一份簡短的技術報告：版本、訊號，以及程式在何處出錯。報告不含任何卡片或檔案內容。選擇傳送時，會在瀏覽器開啟附有報告的當機頁面。</translation>
    </message>
    <message id="crashSend">
        <source>Send…</source>
        <translation>傳送…</translation>
    </message>
    <message id="crashCopy">
        <source>Copy Report</source>
        <translation>拷貝報告</translation>
    </message>
    <message id="crashDismiss">
        <source>Don’t Send</source>
        <translation>不要傳送</translation>
    </message>
    <message id="sizeLarge">
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message id="recentFolderAuthorization">
        <source>Choose the folder so pelk can show its recent files.</source>
        <translation>請選擇這個檔案夾，讓 pelk 顯示其中最近使用的檔案。</translation>
    </message>
    <message id="recentFolderWrong">
        <source>Please choose your %@ folder itself.</source>
        <translation>請選擇「%@」檔案夾本身。</translation>
    </message>
    <message id="recentFolderFailed">
        <source>pelk couldn’t keep access to this folder.</source>
        <translation>pelk 無法保留此檔案夾的存取權。</translation>
    </message>
    <message id="sourceDesktop">
        <source>Desktop</source>
        <translation>桌面</translation>
    </message>
    <message id="sourceDocuments">
        <source>Documents</source>
        <translation>文件</translation>
    </message>
    <message id="sizeLarger">
        <source>Larger</source>
        <translation>更大</translation>
    </message>
    <message id="draftStashFailed">
        <source>Some unsaved work could not be kept when pelk locked.</source>
        <translation>pelk 鎖定時，有些未儲存的內容無法保留。</translation>
    </message>
    <message id="draftReadUnavailable">
        <source>Your unsaved work could not be read right now. It is kept for later.</source>
        <translation>目前無法讀取未儲存的內容，已保留待稍後處理。</translation>
    </message>
    <message id="draftUnreadable">
        <source>A piece of unsaved work could not be read and was set aside.</source>
        <translation>有一項未儲存的內容無法讀取，已另行存放。</translation>
    </message>
    <message id="restoreCleanupPending">
        <source>The restore is complete. Some old files will be cleaned up later.</source>
        <translation>還原已完成，部分舊檔案稍後會清除。</translation>
    </message>
    <message id="restoreRolledBack">
        <source>The restore could not be finished, so your previous cards were put back.</source>
        <translation>還原未能完成，已放回原本的卡片。</translation>
    </message>
    <message id="restoreCommitTitle">
        <source>Restoring your cards…</source>
        <translation>正在還原卡片…</translation>
    </message>
    <message id="restoreCommitDetail">
        <source>Putting the restored drawer in place. This takes a moment.</source>
        <translation>正在放置還原的抽屜，請稍候。</translation>
    </message>
    <message id="minutes" numerus="yes">
        <source>%lld minutes</source>
        <translation>
            <numerusform>%lld 分鐘</numerusform>
        </translation>
    </message>
    <message id="captureNote">
        <source>Note</source>
        <translation>備註</translation>
    </message>
    <message id="captureText">
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message id="captureUntitled">
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message id="modelReading">
        <source>Reading the note…</source>
        <translation>正在閱讀筆記…</translation>
    </message>
    <message id="modelReadingFields">
        <source>Reading the note… %@</source>
        <translation>正在閱讀筆記…%@</translation>
    </message>
    <message id="modelAnswered">
        <source>Review the fields, then save</source>
        <translation>請檢查欄位後儲存</translation>
    </message>
    <message id="modelStalled">
        <source>The model stopped answering.</source>
        <translation>模型停止回應。</translation>
    </message>
    <message id="modelTooLong">
        <source>The note is too long for the model.</source>
        <translation>筆記太長，模型無法處理。</translation>
    </message>
    <message id="modelWouldNotAnswer">
        <source>The model would not answer this note.</source>
        <translation>模型不回應這則筆記。</translation>
    </message>
    <message id="modelLanguageRefused">
        <source>The model does not support this language.</source>
        <translation>模型不支援這種語言。</translation>
    </message>
    <message id="modelCouldNotRead">
        <source>The model could not read the note.</source>
        <translation>模型無法讀取筆記。</translation>
    </message>
    <message id="modelFallback">
        <source> The rule-based review still works.</source>
        <translation>仍可改用規則整理。</translation>
    </message>
    <message id="modelUnsupportedMac">
        <source>No on-device model on this computer</source>
        <translation>這台電腦沒有裝置端模型</translation>
    </message>
    <message id="modelIntelligenceOff">
        <source>The on-device model is turned off</source>
        <translation>裝置端模型已關閉</translation>
    </message>
    <message id="modelDownloading">
        <source>The on-device model is still downloading</source>
        <translation>裝置端模型仍在下載中</translation>
    </message>
    <message id="modelUnavailable">
        <source>The on-device model is unavailable</source>
        <translation>裝置端模型無法使用</translation>
    </message>
    <message id="settingsLockOnSleepOnly">
        <source>Only when the computer sleeps</source>
        <translation>僅在電腦睡眠時</translation>
    </message>
    <message id="sectionFields">
        <source>Fields</source>
        <translation>欄位</translation>
    </message>
    <message id="sectionFiles">
        <source>Files</source>
        <translation>檔案</translation>
    </message>
    <message id="sectionCards">
        <source>Cards</source>
        <translation>卡片</translation>
    </message>
    <message id="sectionFavorites">
        <source>Favorites</source>
        <translation>最愛</translation>
    </message>
    <message id="sectionScratch">
        <source>Scratch</source>
        <translation>暫存區</translation>
    </message>
    <message id="sectionRecent">
        <source>Recent</source>
        <translation>最近使用</translation>
    </message>
    <message id="sectionOnThisMac">
        <source>On This Computer</source>
        <translation>這部電腦上</translation>
    </message>
    <message id="templateBlank">
        <source>Blank Card</source>
        <translation>空白卡片</translation>
    </message>
    <message id="templatePersonal">
        <source>Personal Info</source>
        <translation>個人資料</translation>
    </message>
    <message id="templateHomeAddress">
        <source>Home Address</source>
        <translation>住家地址</translation>
    </message>
    <message id="templateCompany">
        <source>Company</source>
        <translation>公司資料</translation>
    </message>
    <message id="templateBankAccount">
        <source>Bank Account</source>
        <translation>銀行帳戶</translation>
    </message>
    <message id="templatePassport">
        <source>Passport</source>
        <translation>護照</translation>
    </message>
    <message id="templateIDPhoto">
        <source>ID Photo</source>
        <translation>證件照</translation>
    </message>
    <message id="tfChineseName">
        <source>Chinese Name</source>
        <translation>中文姓名</translation>
    </message>
    <message id="tfEnglishName">
        <source>English Name</source>
        <translation>英文姓名</translation>
    </message>
    <message id="tfEmail">
        <source>Email</source>
        <translation>電子郵件</translation>
    </message>
    <message id="tfPhone">
        <source>Phone</source>
        <translation>電話</translation>
    </message>
    <message id="tfBirthday">
        <source>Birthday</source>
        <translation>生日</translation>
    </message>
    <message id="tfIDNumber">
        <source>ID Number</source>
        <translation>身分證字號</translation>
    </message>
    <message id="tfChineseAddress">
        <source>Chinese Address</source>
        <translation>中文地址</translation>
    </message>
    <message id="tfEnglishAddress">
        <source>English Address</source>
        <translation>英文地址</translation>
    </message>
    <message id="tfPostalCode">
        <source>Postal Code</source>
        <translation>郵遞區號</translation>
    </message>
    <message id="tfCompanyChineseName">
        <source>Company Name (Chinese)</source>
        <translation>公司中文名稱</translation>
    </message>
    <message id="tfCompanyEnglishName">
        <source>Company Name (English)</source>
        <translation>公司英文名稱</translation>
    </message>
    <message id="tfTaxID">
        <source>Tax ID</source>
        <translation>統一編號</translation>
    </message>
    <message id="tfAddress">
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message id="tfBankName">
        <source>Bank Name</source>
        <translation>銀行名稱</translation>
    </message>
    <message id="tfBankCode">
        <source>Bank Code</source>
        <translation>銀行代碼</translation>
    </message>
    <message id="tfAccount">
        <source>Account Number</source>
        <translation>帳號</translation>
    </message>
    <message id="tfAccountName">
        <source>Account Name</source>
        <translation>戶名</translation>
    </message>
    <message id="tfPassportNo">
        <source>Passport Number</source>
        <translation>護照號碼</translation>
    </message>
    <message id="tfIssued">
        <source>Date of Issue</source>
        <translation>發照日期</translation>
    </message>
    <message id="tfExpiration">
        <source>Expiration Date</source>
        <translation>到期日</translation>
    </message>
    <message id="tfUsedFor">
        <source>Used For</source>
        <translation>用途</translation>
    </message>
    <message id="lockReasonUnlock">
        <source>Enter your password to unlock pelk.</source>
        <translation>輸入密碼以解鎖 pelk。</translation>
    </message>
    <message id="lockReasonDisable">
        <source>Enter your password to turn off the app lock.</source>
        <translation>輸入密碼以關閉 App 鎖定。</translation>
    </message>
    <message id="settingsLockUnavailable">
        <source>The app lock needs a login password on this computer.</source>
        <translation>App 鎖定需要這台電腦設有登入密碼。</translation>
    </message>
    <message id="lockAuthenticationUnavailable">
        <source>Your password can't be checked right now.</source>
        <translation>目前無法驗證你的密碼。</translation>
    </message>
    <message id="lockFailed">
        <source>That password didn't work. Try again.</source>
        <translation>密碼不正確，請再試一次。</translation>
    </message>
    <message id="passwordDialogTitle">
        <source>Authentication</source>
        <translation>身分驗證</translation>
    </message>
    <message id="passwordDialogUser">
        <source>User: %@</source>
        <translation>使用者：%@</translation>
    </message>
    <message id="passwordDialogPassword">
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message id="passwordDialogCancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="passwordDialogOK">
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message id="logoAccessibilityLabel">
        <source>pelk</source>
        <translation>pelk</translation>
    </message>
    <message id="filesOnDay">
        <source>Files from %@</source>
        <translation>%@ 的檔案</translation>
    </message>
    <message id="lockedFooter">
        <source>Press Enter to unlock with your fingerprint</source>
        <translation>按 Enter 鍵以指紋解鎖</translation>
    </message>
    <message id="lockedFooter.password">
        <source>Press Enter to unlock with your password</source>
        <translation>按 Enter 鍵以密碼解鎖</translation>
    </message>
    <message id="lockedAuthenticating">
        <source>Waiting for your fingerprint…</source>
        <translation>正在等待指紋…</translation>
    </message>
    <message id="lockedAuthenticating.password">
        <source>Waiting for your password…</source>
        <translation>正在等待密碼…</translation>
    </message>
    <message id="fieldTypeName.text">
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message id="fieldTypeName.multilineText">
        <source>Multiline text</source>
        <translation>多行文字</translation>
    </message>
    <message id="fieldTypeName.date">
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message id="fieldTypeName.email">
        <source>Email</source>
        <translation>電子郵件</translation>
    </message>
    <message id="fieldTypeName.phone">
        <source>Phone</source>
        <translation>電話</translation>
    </message>
    <message id="fieldTypeName.url">
        <source>URL</source>
        <translation>網址</translation>
    </message>
    <message id="fieldTypeName.accountNumber">
        <source>Account number</source>
        <translation>帳戶號碼</translation>
    </message>
    <message id="fieldTypeName.identifier">
        <source>Identifier</source>
        <translation>識別碼</translation>
    </message>
    <message id="onboardingCards.samples">
        <source>Here are a few sample cards. Open one and copy a field, then delete them when you're done.</source>
        <translation>這裡有幾張範例卡片。打開一張並複製一個欄位，用完後即可刪除。</translation>
    </message>
    <message id="onboardingCards.existing">
        <source>Your drawer already has cards. Open one and copy a field to try it out.</source>
        <translation>你的抽屜裡已經有卡片了。打開一張並複製一個欄位試試看。</translation>
    </message>
    <message id="onboardingCards.empty">
        <source>Your drawer is empty. Create a card to try it out.</source>
        <translation>你的抽屜還是空的。建立一張卡片試試看。</translation>
    </message>
    <message id="onboardingShortcutReminder">
        <source>Press %@ anytime to bring up pelk.</source>
        <translation>隨時按 %@ 即可叫出 pelk。</translation>
    </message>
    <message id="onboardingShortcutReminder.noShortcut">
        <source>Set a shortcut in Settings to bring up pelk from anywhere.</source>
        <translation>在「設定」中指定快速鍵，就能隨時叫出 pelk。</translation>
    </message>
    <message id="onboardingTips">
        <source>Press %@ to jot something down in the scratchpad.</source>
        <translation>按 %@ 即可在暫存區隨手記下內容。</translation>
    </message>
    <message id="onboardingTips.noShortcut">
        <source>Open the scratchpad from pelk's menu to jot something down.</source>
        <translation>從 pelk 選單打開暫存區，即可隨手記下內容。</translation>
    </message>
    <message id="onboardingShowPanel">
        <source>Press %@ to show pelk, or click its icon at the top of the screen.</source>
        <translation>按 %@，或按一下螢幕上方的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="onboardingShowPanel.noTopEdge">
        <source>Press %@ to show pelk, or click its icon in the system tray.</source>
        <translation>按 %@，或按一下系統匣中的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut">
        <source>Click pelk's icon at the top of the screen to show pelk.</source>
        <translation>按一下螢幕上方的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut.noTopEdge">
        <source>Click pelk's icon in the system tray to show pelk.</source>
        <translation>按一下系統匣中的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="settingsOpenScratchpad">
        <source>Open Scratchpad</source>
        <translation>打開暫存區</translation>
    </message>
    <message id="scratchpadTooltip">
        <source>Open Scratchpad (%@)</source>
        <translation>打開暫存區（%@）</translation>
    </message>
    <message id="putInScratch">
        <source>Put in Scratch</source>
        <translation>已放進暫存區</translation>
    </message>
    <message id="savedToScratch">
        <source>Put %1$@ of %2$@ files in Scratch</source>
        <translation>已將 %2$@ 個檔案中的 %1$@ 個放進暫存區</translation>
    </message>
    <message id="syncStateDone">
        <source>Synced %@</source>
        <translation>已同步（%@）</translation>
    </message>
    <message id="syncStateDone.2">
        <source>Synced</source>
        <translation>已同步</translation>
    </message>
    <message id="syncNewerFormat">
        <source>%@ uses a newer version of pelk. Update pelk here to keep syncing.</source>
        <translation>%@ 使用較新版本的 pelk。請更新這台電腦上的 pelk 以繼續同步。</translation>
    </message>
    <message id="syncNewerFormat.anotherMac">
        <source>Another device</source>
        <translation>另一台裝置</translation>
    </message>
    <message id="syncDamaged">
        <source>Sync data from %@ is damaged.</source>
        <translation>來自 %@ 的同步資料已損毀。</translation>
    </message>
    <message id="syncDamaged.anotherMac">
        <source>another device</source>
        <translation>另一台裝置</translation>
    </message>
    <message id="syncDescriptionDamaged">
        <source>pelk skipped changes from %@ because they could not be read. Your cards here are unaffected.</source>
        <translation>pelk 無法讀取來自 %@ 的變更，因此略過了這些變更。這台電腦上的卡片不受影響。</translation>
    </message>
    <message id="syncClock">
        <source>The clock on %@ is far off. Set the correct time there to keep syncing.</source>
        <translation>%@ 的時鐘誤差過大。請在該裝置上設定正確的時間，以繼續同步。</translation>
    </message>
    <message id="syncClock.anotherMac">
        <source>another device</source>
        <translation>另一台裝置</translation>
    </message>
    <message id="syncRestoredTitle">
        <source>Another device</source>
        <translation>另一台裝置</translation>
    </message>
    <message id="syncRestoredTitle.2">
        <source>%@ restored an earlier copy of the drawer</source>
        <translation>%@ 還原了抽屜的較早副本</translation>
    </message>
    <message id="syncRestoredTitle.3">
        <source>%1$@ restored the drawer as of %2$@</source>
        <translation>%1$@ 將抽屜還原到 %2$@ 的狀態</translation>
    </message>
    <message id="restoreCommittedNotOpened">
        <source>The restore is complete, but pelk couldn't open the restored drawer (%@). Quit pelk and open it again.</source>
        <translation>還原已完成，但 pelk 無法打開還原後的抽屜（%@）。請結束 pelk 後再重新打開。</translation>
    </message>
    <message id="restoreCommittedNotOpened.none">
        <source>location unknown</source>
        <translation>位置不明</translation>
    </message>
    <message id="vaultSchemaError.tooOld">
        <source>This drawer was made by an old version of pelk that this version can no longer open.</source>
        <translation>這個抽屜由舊版 pelk 建立，此版本已無法打開。</translation>
    </message>
    <message id="vaultSchemaError.tooNew">
        <source>This drawer was made by a newer version of pelk. Update pelk to open it.</source>
        <translation>這個抽屜由較新版本的 pelk 建立。請更新 pelk 後再打開。</translation>
    </message>
    <message id="vaultSchemaError.missingVersion">
        <source>pelk can't tell which format this drawer is in, so it won't open it.</source>
        <translation>pelk 無法判斷這個抽屜的格式，因此不會打開它。</translation>
    </message>
    <message id="vaultSchemaError.invalidMigrationName">
        <source>This drawer records a format change that this version of pelk doesn't know, so it won't open it.</source>
        <translation>這個抽屜記錄了此版本 pelk 不認得的格式變更，因此不會打開它。</translation>
    </message>
    <message id="transferSpaceError.insufficient">
        <source>Not enough space to export. The export needs %1$@, and %2$@ is free.</source>
        <translation>空間不足，無法匯出。匯出需要 %1$@，目前可用 %2$@。</translation>
    </message>
    <message id="transferSpaceError">
        <source>Not enough space. This needs %1$@, and %2$@ is free.</source>
        <translation>空間不足。需要 %1$@，目前可用 %2$@。</translation>
    </message>
    <message id="portableError.invalid">
        <source>This file can't be imported.</source>
        <translation>無法匯入這個檔案。</translation>
    </message>
    <message id="portableError.newer">
        <source>This file was made by a newer version of pelk.</source>
        <translation>這個檔案由較新版本的 pelk 建立。</translation>
    </message>
    <message id="portableError.limit">
        <source>This is more than pelk can transfer at once.</source>
        <translation>超出 pelk 一次可轉移的上限。</translation>
    </message>
    <message id="portableRestoreSummary">
        <source>Cards in Trash: %1$@ · Attachments: %2$@ (%3$@)</source>
        <translation>垃圾桶中的卡片：%1$@ · 附件：%2$@（%3$@）</translation>
    </message>
    <message id="shortcutSameAsPanel">
        <source>This shortcut already shows pelk.</source>
        <translation>這個快速鍵已用於顯示 pelk。</translation>
    </message>
    <message id="shortcutSameAsScratchpad">
        <source>This shortcut already opens the scratchpad.</source>
        <translation>這個快速鍵已用於打開暫存區。</translation>
    </message>
    <message id="settingsNeedsModifier">
        <source>Include Ctrl, Alt or Super in the shortcut.</source>
        <translation>快速鍵須包含 Ctrl、Alt 或 Super。</translation>
    </message>
    <message id="shortcutCommandKey">
        <source>Apps use this Ctrl shortcut for their own commands. Add Alt or Shift.</source>
        <translation>應用程式會將這個 Ctrl 快速鍵用於自己的指令。請加上 Alt 或 Shift。</translation>
    </message>
    <message id="shortcutCopyAll">
        <source>pelk uses this shortcut to copy a whole card.</source>
        <translation>pelk 使用這個快速鍵來複製整張卡片。</translation>
    </message>
    <message id="shortcutWarnTypesCharacter">
        <source>This shortcut types a character, which you won't be able to type elsewhere while pelk runs.</source>
        <translation>這個快速鍵會輸入字元，pelk 執行期間你將無法在其他地方輸入該字元。</translation>
    </message>
    <message id="shortcutWarnEditsText">
        <source>Other apps use this shortcut to edit text.</source>
        <translation>其他應用程式會使用這個快速鍵編輯文字。</translation>
    </message>
    <message id="shortcutWarnSystem">
        <source>Your desktop may already use this shortcut.</source>
        <translation>你的桌面環境可能已在使用這個快速鍵。</translation>
    </message>
    <message id="shortcutWarnCopyAll">
        <source>In pelk, this shortcut also copies a whole card.</source>
        <translation>在 pelk 中，這個快速鍵也會複製整張卡片。</translation>
    </message>
    <message id="settingsShortcutTaken">
        <source>Another app already uses this shortcut.</source>
        <translation>其他應用程式已在使用這個快速鍵。</translation>
    </message>
    <message id="shortcutShared">
        <source>Another app uses this shortcut too, so both may respond.</source>
        <translation>其他應用程式也使用這個快速鍵，兩者可能會同時回應。</translation>
    </message>
    <message id="shortcutFailed">
        <source>The shortcut couldn't be registered.</source>
        <translation>無法登錄這個快速鍵。</translation>
    </message>
    <message id="armDeleteField">
        <source>Press again to delete “%@”</source>
        <translation>再按一次以刪除「%@」</translation>
    </message>
    <message id="armDeleteField.unnamed">
        <source>Press again to delete this field</source>
        <translation>再按一次以刪除這個欄位</translation>
    </message>
    <message id="deletedField">
        <source>Deleted “%@”</source>
        <translation>已刪除「%@」</translation>
    </message>
    <message id="deletedField.unnamed">
        <source>Deleted the field</source>
        <translation>已刪除欄位</translation>
    </message>
    <message id="dropFooter">
        <source>Drop to save in %@</source>
        <translation>放開即可存到 %@</translation>
    </message>
    <message id="dropFooter.2">
        <source> · Hold Shift to move instead</source>
        <translation> · 按住 Shift 鍵改為搬移</translation>
    </message>
    <message id="restoreInterruptedPaths">
        <source>A restore was interrupted. The drawer from %1$@ was set aside at %2$@.</source>
        <translation>還原作業曾中斷。原本位於 %1$@ 的抽屜已移到 %2$@。</translation>
    </message>
    <message id="attachmentCapacityWarning">
        <source>Only %@ left for attachments.</source>
        <translation>附件空間僅剩 %@。</translation>
    </message>
    <message id="fields" numerus="yes">
        <source>%lld fields</source>
        <translation>
            <numerusform>%lld 個欄位</numerusform>
        </translation>
    </message>
    <message id="images" numerus="yes">
        <source>%lld images</source>
        <translation>
            <numerusform>%lld 張圖片</numerusform>
        </translation>
    </message>
    <message id="files" numerus="yes">
        <source>%lld files</source>
        <translation>
            <numerusform>%lld 個檔案</numerusform>
        </translation>
    </message>
    <message id="vaultMigrationError.copyFailed">
        <source>pelk couldn't make a safety copy of your drawer before updating its format, so nothing was changed.</source>
        <translation>pelk 無法在更新抽屜格式前建立安全副本，因此沒有做任何變更。</translation>
    </message>
    <message id="vaultMigrationError.stepRolledBack">
        <source>Updating your drawer's format failed, and the change was undone.</source>
        <translation>更新抽屜格式失敗，變更已復原。</translation>
    </message>
    <message id="vaultMigrationError.receiptFailed">
        <source>Your drawer's format was updated, but pelk couldn't record that the update finished.</source>
        <translation>抽屜格式已更新，但 pelk 無法記錄更新已完成。</translation>
    </message>
    <message id="vaultMigrationError.6">
        <source>Earlier steps of the update had already finished, so your drawer is partly updated.</source>
        <translation>更新的先前步驟已經完成，因此抽屜目前只更新了一部分。</translation>
    </message>
    <message id="vaultMigrationError.7">
        <source>Your drawer is as it was before the update.</source>
        <translation>抽屜維持更新前的狀態。</translation>
    </message>
    <message id="vaultMigrationError.8">
        <source>The safety copy was to be saved at %@.</source>
        <translation>安全副本原本要存放在 %@。</translation>
    </message>
    <message id="vaultMigrationError.9">
        <source>A safety copy from before the update is at %@.</source>
        <translation>更新前的安全副本位於 %@。</translation>
    </message>
    <message id="supportLine">
        <source>If you need help, write to %@.</source>
        <translation>如需協助，請寫信至 %@。</translation>
    </message>
    <message id="vaultMigrationError">
        <source>The restored drawer couldn't be updated to this version's format, so your previous drawer was kept.</source>
        <translation>還原的抽屜無法更新為此版本的格式，因此保留了你原本的抽屜。</translation>
    </message>
    <message id="vaultMigrationError.2">
        <source>The restored drawer couldn't be updated to this version's format.</source>
        <translation>還原的抽屜無法更新為此版本的格式。</translation>
    </message>
    <message id="vaultMigrationError.3">
        <source>No safety copy could be made at %@.</source>
        <translation>無法在 %@ 建立安全副本。</translation>
    </message>
    <message id="vaultMigrationError.4">
        <source>A safety copy from before the update is at %@.</source>
        <translation>更新前的安全副本位於 %@。</translation>
    </message>
    <message id="vaultMigrationError.5">
        <source>The restored drawer was kept at %1$@. %2$@</source>
        <translation>還原的抽屜保留在 %1$@。%2$@</translation>
    </message>
    <message id="restoreUnavailable">
        <source>Unnamed file</source>
        <translation>未命名檔案</translation>
    </message>
    <message id="unavailableReason.missing">
        <source>missing</source>
        <translation>遺失</translation>
    </message>
    <message id="unavailableReason.damaged">
        <source>damaged</source>
        <translation>已損毀</translation>
    </message>
    <message id="unavailableReason.missingWhenBackedUp">
        <source>already missing when backed up</source>
        <translation>備份時就已遺失</translation>
    </message>
    <message id="unavailableReason.damagedWhenBackedUp">
        <source>already damaged when backed up</source>
        <translation>備份時就已損毀</translation>
    </message>
    <message id="restoreUnavailable.2">
        <source>…and %@ more</source>
        <translation>…還有 %@ 個</translation>
    </message>
    <message id="restoreUnavailable.3">
        <source>Attachments that couldn't be restored: %@</source>
        <translation>無法還原的附件：%@ 個</translation>
    </message>
    <message id="portableLossMessage">
        <source>Attachments that couldn't be carried over: %@</source>
        <translation>無法轉移的附件：%@ 個</translation>
    </message>
    <message id="quitUnsavedMessage">
        <source>A card you're editing has unsaved changes.</source>
        <translation>你正在編輯的卡片有尚未儲存的變更。</translation>
    </message>
    <message id="quitUnsavedMessage.2">
        <source>The scratchpad has text that isn't saved yet.</source>
        <translation>暫存區有尚未儲存的文字。</translation>
    </message>
    <message id="quitUnsavedMessage.3">
        <source>Files still being added: %@</source>
        <translation>仍在加入的檔案：%@ 個</translation>
    </message>
    <message id="quitUnsavedMessage.4">
        <source>Quit anyway?</source>
        <translation>仍要結束嗎？</translation>
    </message>
    <message id="interruptedIntake">
        <source>These files weren't added (%@):</source>
        <translation>以下檔案未能加入（%@ 個）：</translation>
    </message>
    <message id="savedFiles">
        <source>Saved the file</source>
        <translation>檔案</translation>
    </message>
    <message id="savedFiles.2">
        <source>Saved all %@</source>
        <translation>全部 %@</translation>
    </message>
    <message id="savedFiles.3">
        <source>%1$@ to %2$@</source>
        <translation>已將%1$@存到 %2$@</translation>
    </message>
    <message id="savedFiles.4">
        <source>Saved %1$@ of %2$@ to %3$@</source>
        <translation>已將 %2$@中的 %1$@ 個存到 %3$@</translation>
    </message>
    <message id="cardFooterOnSensitiveField">
        <source>Clears from the clipboard %@ s after copying · Sensitive field</source>
        <translation>複製 %@ 秒後自動從剪貼簿清除 · 敏感欄位</translation>
    </message>
    <message id="attachmentTooLarge">
        <source>This file is too large to attach.</source>
        <translation>這個檔案太大，無法加為附件。</translation>
    </message>
    <message id="attachmentError.invalid">
        <source>The attachment is damaged and can't be read.</source>
        <translation>附件已損毀，無法讀取。</translation>
    </message>
    <message id="attachmentError.closed">
        <source>The drawer closed before the attachment was finished.</source>
        <translation>附件處理完成前，抽屜已關閉。</translation>
    </message>
    <message id="attachmentError.sourceGrew">
        <source>The file changed while it was being added. Try again.</source>
        <translation>檔案在加入期間有所變更。請再試一次。</translation>
    </message>
    <message id="attachmentError.cancelled">
        <source>Cancelled.</source>
        <translation>已取消。</translation>
    </message>
    <message id="attachmentError">
        <source>This file name can't be used for an attachment.</source>
        <translation>這個檔案名稱無法用於附件。</translation>
    </message>
    <message id="attachmentError.2">
        <source>Something went wrong with the attachment: %@</source>
        <translation>附件發生問題：%@</translation>
    </message>
    <message id="attachmentError.insufficient">
        <source>Not enough space for the attachment. It needs %1$@, and %2$@ is free.</source>
        <translation>空間不足，無法存放附件。需要 %1$@，目前可用 %2$@。</translation>
    </message>
    <message id="reportProblemSubject">
        <source>pelk %@: problem report</source>
        <translation>pelk %@：問題回報</translation>
    </message>
    <message id="reportProblemBody">
        <source>Please describe what happened and what you expected:



—
pelk %1$@
System %2$@</source>
        <translation>請描述發生了什麼事，以及你預期的結果：



—
pelk %1$@
系統 %2$@</translation>
    </message>
    <message id="attachmentStorageFull">
        <source>The drawer has no room left for this file.</source>
        <translation>抽屜已沒有空間放這個檔案。</translation>
    </message>
    <message id="attachmentCancelled">
        <source>Cancelled. Not every file was added.</source>
        <translation>已取消，部分檔案沒有加入。</translation>
    </message>
    <message id="couldNotSaveDrop">
        <source>Couldn't save what you dropped</source>
        <translation>無法儲存拖放的內容</translation>
    </message>
    <message id="couldNotSaveFiles.one">
        <source>Couldn't save the file</source>
        <translation>無法儲存檔案</translation>
    </message>
    <message id="couldNotSaveFiles.other">
        <source>Couldn't save the files</source>
        <translation>無法儲存這些檔案</translation>
    </message>
    <message id="scratchText">
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message id="couldNotPutInScratch">
        <source>Couldn't put that in Scratch</source>
        <translation>無法放進暫存區</translation>
    </message>
    <message id="copiedToScratch">
        <source>Copied “%@” to Scratch</source>
        <translation>已將「%@」複製到暫存區</translation>
    </message>
    <message id="held">
        <source>Staying open</source>
        <translation>保持開啟</translation>
    </message>
    <message id="released">
        <source>Closes as usual again</source>
        <translation>恢復自動關閉</translation>
    </message>
    <message id="couldNotOpenFile">
        <source>Couldn't open the file</source>
        <translation>無法打開檔案</translation>
    </message>
    <message id="scratchTitle">
        <source>Scratchpad</source>
        <translation>暫存區</translation>
    </message>
</context>
</TS>
