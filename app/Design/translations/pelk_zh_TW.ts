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
    <message id="fieldNameEmpty">
        <source>(no name)</source>
        <translation>（未命名）</translation>
    </message>
    <message id="hidden">
        <source>hidden</source>
        <translation>已隱藏</translation>
    </message>
    <message id="copyHint">
        <source>↩ copy</source>
        <translation>↩ 複製</translation>
    </message>
    <message id="openHint">
        <source>↩ open</source>
        <translation>↩ 開啟</translation>
    </message>
    <message id="accessibilityPopOut">
        <source>Pop out</source>
        <translation>彈出視窗</translation>
    </message>
    <message id="editCardTooltip">
        <source>Edit card</source>
        <translation>編輯卡片</translation>
    </message>
    <message id="accessibilityDelete">
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message id="accessibilityFavorite">
        <source>Add to favorites</source>
        <translation>加入最愛</translation>
    </message>
    <message id="accessibilityUnfavorite">
        <source>Remove from favorites</source>
        <translation>從最愛移除</translation>
    </message>
    <message id="armedToTrash">
        <source>Ctrl+Backspace again to move to trash</source>
        <translation>再按 Ctrl+Backspace 移到垃圾桶</translation>
    </message>
    <message id="armedToTrashByClick">
        <source>Click again to move to the trash</source>
        <translation>再按一下移到垃圾桶</translation>
    </message>
    <message id="attachmentReady">
        <source>ready</source>
        <translation>已就緒</translation>
    </message>
    <message id="cancelAttachment">
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message id="fileArriving">
        <source>arriving from another computer</source>
        <translation>正從另一台電腦傳來</translation>
    </message>
    <message id="fileMissing">
        <source>file missing</source>
        <translation>檔案遺失</translation>
    </message>
    <message id="dragAndPreviewHint">
        <source>⠿ drag out · space preview</source>
        <translation>⠿ 拖出 · space 預覽</translation>
    </message>
    <message id="searchFooterNoMatches">
        <source>Ctrl+N new card · esc close</source>
        <translation>Ctrl+N 新卡片 · esc 關閉</translation>
    </message>
    <message id="searchFooterOnField">
        <source>↩ copy · Ctrl+↩ open card · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</source>
        <translation>↩ 複製 · Ctrl+↩ 開啟卡片 · Ctrl+Y 彈出 · Ctrl+D 最愛 · Ctrl+Backspace 刪除</translation>
    </message>
    <message id="searchFooterOnScratchText">
        <source>↩ copy · Ctrl+K keep in a card · Ctrl+Backspace discard</source>
        <translation>↩ 複製 · Ctrl+K 存入卡片 · Ctrl+Backspace 捨棄</translation>
    </message>
    <message id="searchFooterOnOpenableField">
        <source>↩ copy · Ctrl+O %@ · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</source>
        <translation>↩ 複製 · Ctrl+O %@ · Ctrl+Y 彈出 · Ctrl+D 最愛 · Ctrl+Backspace 刪除</translation>
    </message>
    <message id="composeMailAction">
        <source>write mail</source>
        <translation>寫信</translation>
    </message>
    <message id="callAction">
        <source>call</source>
        <translation>撥號</translation>
    </message>
    <message id="openLinkAction">
        <source>open link</source>
        <translation>開啟連結</translation>
    </message>
    <message id="sensitiveCopyHint">
        <source>clipboard clears in %lld s</source>
        <translation>剪貼簿 %lld 秒後清除</translation>
    </message>
    <message id="searchFooterOnCard">
        <source>↩ open · Ctrl+E edit · Ctrl+D favorite · Ctrl+Backspace move to trash</source>
        <translation>↩ 開啟 · Ctrl+E 編輯 · Ctrl+D 最愛 · Ctrl+Backspace 移到垃圾桶</translation>
    </message>
    <message id="searchFooterOnScratchFile">
        <source>Alt+↩ put on clipboard · space preview · Ctrl+K keep in a card · Ctrl+Backspace discard</source>
        <translation>Alt+↩ 放到剪貼簿 · space 預覽 · Ctrl+K 存入卡片 · Ctrl+Backspace 捨棄</translation>
    </message>
    <message id="searchFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</source>
        <translation>↩ 複製檔案 · Ctrl+O 開啟 · Alt+↩ 放到剪貼簿 · space 預覽 · Ctrl+Backspace 刪除</translation>
    </message>
    <message id="searchFooterOnExternalFile">
        <source>↩ open · Ctrl+C copy file · space preview</source>
        <translation>↩ 開啟 · Ctrl+C 複製檔案 · space 預覽</translation>
    </message>
    <message id="searchFooterOnLink">
        <source>↩ open</source>
        <translation>↩ 開啟</translation>
    </message>
    <message id="favoriteMoveHint">
        <source>Ctrl+Alt+↑↓ reorder</source>
        <translation>Ctrl+Alt+↑↓ 調整順序</translation>
    </message>
    <message id="nothingKeptYet">
        <source>Nothing kept yet.</source>
        <translation>尚未保存任何內容。</translation>
    </message>
    <message id="noMatches">
        <source>No matches.</source>
        <translation>沒有符合的結果。</translation>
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
    <message id="modelUnsupportedComputer">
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
    <message id="sectionOnThisComputer">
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
    <message id="lockedBody">
        <source>pelk is locked. Click here to unlock.</source>
        <translation>pelk 已鎖定。按一下這裡解鎖。</translation>
    </message>
    <message id="lockedVaultFailureFooter">
        <source>Click the message to restore from a backup</source>
        <translation>按一下訊息以從備份回復</translation>
    </message>
    <message id="lockedTitle">
        <source>Locked</source>
        <translation>已鎖定</translation>
    </message>
    <message id="staysOnThisComputer">
        <source>Stays on this computer</source>
        <translation>只留在這部電腦</translation>
    </message>
    <message id="allCards">
        <source>All cards</source>
        <translation>所有卡片</translation>
    </message>
    <message id="newCard">
        <source>New card</source>
        <translation>新卡片</translation>
    </message>
    <message id="editingCard">
        <source>Editing %@</source>
        <translation>編輯 %@</translation>
    </message>
    <message id="editCard">
        <source>Edit card</source>
        <translation>編輯卡片</translation>
    </message>
    <message id="keepThisInPelk">
        <source>Keep this in pelk</source>
        <translation>存進 pelk</translation>
    </message>
    <message id="scratchEditTitle">
        <source>Edit scratch text</source>
        <translation>編輯暫存文字</translation>
    </message>
    <message id="trash">
        <source>Trash</source>
        <translation>垃圾桶</translation>
    </message>
    <message id="templatesTitle">
        <source>Templates</source>
        <translation>範本</translation>
    </message>
    <message id="nothingYet">
        <source>Nothing yet</source>
        <translation>還沒有內容</translation>
    </message>
    <message id="byteCount" numerus="yes">
        <source>%lld bytes</source>
        <translation>
            <numerusform>%lld 位元組</numerusform>
        </translation>
    </message>
    <message id="cards" numerus="yes">
        <source>%lld cards</source>
        <translation>
            <numerusform>%lld 張卡片</numerusform>
        </translation>
    </message>
    <message id="scratchItems" numerus="yes">
        <source>%lld items</source>
        <translation>
            <numerusform>%lld 個項目</numerusform>
        </translation>
    </message>
    <message id="searchPlaceholder">
        <source>Search cards</source>
        <translation>搜尋卡片</translation>
    </message>
    <message id="dropCardSearchPlaceholder">
        <source>Find a card to add to</source>
        <translation>尋找要加入的卡片</translation>
    </message>
    <message id="newCardTooltip">
        <source>New card</source>
        <translation>新卡片</translation>
    </message>
    <message id="settingsTooltip">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="accessibilityBack">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="escClose">
        <source>close</source>
        <translation>關閉</translation>
    </message>
    <message id="menuCut">
        <source>Cut</source>
        <translation>剪下</translation>
    </message>
    <message id="menuCopy">
        <source>Copy</source>
        <translation>拷貝</translation>
    </message>
    <message id="menuPaste">
        <source>Paste</source>
        <translation>貼上</translation>
    </message>
    <message id="menuSelectAll">
        <source>Select All</source>
        <translation>全選</translation>
    </message>
    <message id="onboardingGuide">
        <source>Guide</source>
        <translation>導覽</translation>
    </message>
    <message id="onboardingProtectionLabel">
        <source>PROTECT</source>
        <translation>保護</translation>
    </message>
    <message id="onboardingProgress">
        <source>%1$@ of %2$@</source>
        <translation>%1$@／%2$@</translation>
    </message>
    <message id="onboardingSkip">
        <source>Skip tour</source>
        <translation>略過導覽</translation>
    </message>
    <message id="onboardingBack">
        <source>Back</source>
        <translation>上一步</translation>
    </message>
    <message id="onboardingContinue">
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message id="onboardingSkipStep">
        <source>Skip step</source>
        <translation>略過此步</translation>
    </message>
    <message id="onboardingBackup">
        <source>Backup settings</source>
        <translation>備份設定</translation>
    </message>
    <message id="onboardingEnableLock">
        <source>Turn on app lock</source>
        <translation>開啟 App 鎖定</translation>
    </message>
    <message id="onboardingLater">
        <source>Later</source>
        <translation>稍後</translation>
    </message>
    <message id="onboardingRemoveSamples">
        <source>Remove sample cards</source>
        <translation>移除範例卡片</translation>
    </message>
    <message id="onboardingSamplesRecoverable">
        <source>They go to the trash, where you can restore them.</source>
        <translation>它們會移到垃圾桶，可隨時復原。</translation>
    </message>
    <message id="onboardingDone">
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message id="onboardingCopied">
        <source>Copied</source>
        <translation>已拷貝</translation>
    </message>
    <message id="onboardingPanelTitle">
        <source>Open the panel</source>
        <translation>打開面板</translation>
    </message>
    <message id="onboardingWelcomeTitle">
        <source>Welcome to pelk</source>
        <translation>歡迎使用 pelk</translation>
    </message>
    <message id="onboardingDrawerTitle">
        <source>Your drawer</source>
        <translation>你的抽屜</translation>
    </message>
    <message id="onboardingCardsTitle">
        <source>Cards and fields</source>
        <translation>卡片與欄位</translation>
    </message>
    <message id="onboardingCopyTitle">
        <source>Search and copy</source>
        <translation>搜尋並拷貝</translation>
    </message>
    <message id="onboardingCreateTitle">
        <source>Make a card</source>
        <translation>建立卡片</translation>
    </message>
    <message id="onboardingTipsTitle">
        <source>A few tips</source>
        <translation>幾個小技巧</translation>
    </message>
    <message id="onboardingBackupSyncTitle">
        <source>Backup and sync</source>
        <translation>備份與同步</translation>
    </message>
    <message id="onboardingFinishTitle">
        <source>You're all set</source>
        <translation>一切就緒</translation>
    </message>
    <message id="onboardingProtectionTitle">
        <source>Protect what you keep</source>
        <translation>保護你存放的內容</translation>
    </message>
    <message id="onboardingSensitive">
        <source>You saved a secret. Turn on the app lock and automatic backups to keep it safe.</source>
        <translation>你存了一項機密。開啟 App 鎖定與自動備份，讓它更安全。</translation>
    </message>
    <message id="onboardingWelcome">
        <source>pelk keeps the things you type again and again, one shortcut away.</source>
        <translation>pelk 幫你保存常要輸入的內容，一個快速鍵就能取用。</translation>
    </message>
    <message id="onboardingDrawer">
        <source>Everything is encrypted in a drawer that stays on this computer.</source>
        <translation>所有內容都加密存放在只留在這部電腦的抽屜裡。</translation>
    </message>
    <message id="onboardingCopyField">
        <source>Select a field and press Return to copy it.</source>
        <translation>選擇一個欄位，按 Return 拷貝。</translation>
    </message>
    <message id="onboardingCopyField.company">
        <source>Select the company field and press Return to copy it.</source>
        <translation>選擇公司欄位，按 Return 拷貝。</translation>
    </message>
    <message id="onboardingSearch">
        <source>Type the name of a sample card to find it.</source>
        <translation>輸入範例卡片的名稱來尋找。</translation>
    </message>
    <message id="onboardingSearchExisting">
        <source>Type a few letters of one of your cards to find it.</source>
        <translation>輸入你某張卡片的幾個字來尋找。</translation>
    </message>
    <message id="onboardingChooseTemplate">
        <source>Choose a template, or start blank.</source>
        <translation>選擇一個範本，或從空白開始。</translation>
    </message>
    <message id="onboardingSaveCard">
        <source>Fill in a field, then save the card.</source>
        <translation>填好欄位後儲存卡片。</translation>
    </message>
    <message id="onboardingCreateCard">
        <source>Press Ctrl+N to make a new card.</source>
        <translation>按 Ctrl+N 建立新卡片。</translation>
    </message>
    <message id="onboardingBackupSync">
        <source>Back up your drawer to a folder, and sync it with your other computers.</source>
        <translation>把抽屜備份到資料夾，並與其他電腦同步。</translation>
    </message>
    <message id="passwordDialogTitle">
        <source>Authentication — pelk</source>
        <translation>身分驗證 — pelk</translation>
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
    <message id="passwordDialogChecking">
        <source>Checking…</source>
        <translation>正在檢查…</translation>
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
    <message id="lockedFooter.password">
        <source>Press Enter to unlock with your password</source>
        <translation>按 Enter 鍵以密碼解鎖</translation>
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
    <message id="onboardingShortcutReminder.unavailable">
        <source>%@ is not available. Choose another shortcut for pelk in Settings.</source>
        <translation>無法使用 %@。請在「設定」中為 pelk 另選快速鍵。</translation>
    </message>
    <message id="onboardingShortcutReminder.noDesktopShortcuts">
        <source>To bring up pelk from anywhere, add a shortcut that runs pelk in the desktop's keyboard settings.</source>
        <translation>若要隨時叫出 pelk，請在桌面的鍵盤設定中新增一個執行 pelk 的快速鍵。</translation>
    </message>
    <message id="onboardingTips">
        <source>Press %@ to jot something down in the scratchpad.</source>
        <translation>按 %@ 即可在便條紙隨手記下內容。</translation>
    </message>
    <message id="onboardingTips.noShortcut">
        <source>Open the scratchpad from pelk's menu to jot something down.</source>
        <translation>從 pelk 選單打開便條紙，即可隨手記下內容。</translation>
    </message>
    <message id="onboardingTips.unavailable">
        <source>%@ is not available for the scratchpad: choose another shortcut in Settings, or open the scratchpad from pelk's menu.</source>
        <translation>便條紙的 %@ 無法使用。請在「設定」中另選快速鍵，或從 pelk 選單打開便條紙。</translation>
    </message>
    <message id="onboardingShowPanel">
        <source>Press %@ to show pelk, scroll down at the top of the screen, or click its icon in the system tray.</source>
        <translation>按 %@、在螢幕頂端向下捲動，或按一下系統匣中的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="onboardingShowPanel.noTopEdge">
        <source>Press %@ to show pelk, or click its icon in the system tray.</source>
        <translation>按 %@，或按一下系統匣中的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut">
        <source>Scroll down at the top of the screen, or click pelk's icon in the system tray, to show pelk.</source>
        <translation>在螢幕頂端向下捲動，或按一下系統匣中的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut.noTopEdge">
        <source>Click pelk's icon in the system tray to show pelk.</source>
        <translation>按一下系統匣中的 pelk 圖示，即可顯示 pelk。</translation>
    </message>
    <message id="onboardingShowPanel.unavailable">
        <source>%@ is not available: choose another shortcut in Settings. Until then, scroll down at the top of the screen or click pelk's icon in the system tray.</source>
        <translation>無法使用 %@，請在「設定」中另選快速鍵。在那之前，可在螢幕頂端向下捲動，或按一下系統匣中的 pelk 圖示。</translation>
    </message>
    <message id="onboardingShowPanel.unavailable.noTopEdge">
        <source>%@ is not available: choose another shortcut in Settings. Until then, click pelk's icon in the system tray.</source>
        <translation>無法使用 %@，請在「設定」中另選快速鍵。在那之前，可按一下系統匣中的 pelk 圖示。</translation>
    </message>
    <message id="settingsOpenScratchpad">
        <source>Open Scratchpad</source>
        <translation>打開便條紙</translation>
    </message>
    <message id="scratchpadTooltip">
        <source>Open Scratchpad (%@)</source>
        <translation>打開便條紙（%@）</translation>
    </message>
    <message id="scratchpadTooltip.unavailable">
        <source>Open Scratchpad (%@ is not available: choose another in Settings)</source>
        <translation>打開便條紙（無法使用 %@，請在「設定」中另選）</translation>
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
    <message id="syncNewerFormat.anotherDevice">
        <source>Another device</source>
        <translation>另一台裝置</translation>
    </message>
    <message id="syncDamaged">
        <source>Sync data from %@ is damaged.</source>
        <translation>來自 %@ 的同步資料已損毀。</translation>
    </message>
    <message id="syncDamaged.anotherDevice">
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
    <message id="syncClock.anotherDevice">
        <source>another device</source>
        <translation>另一台裝置</translation>
    </message>
    <message id="syncClockHere">
        <source>This computer's clock seems to be %@ slow. Set the correct time here to keep syncing.</source>
        <translation>這台電腦的時鐘似乎慢了%@。請在這台電腦上設定正確的時間，以繼續同步。</translation>
    </message>
    <message id="syncClockDiffers">
        <source>The clock here or on %@ differs by %@. Set the correct time on the computer that is wrong to keep syncing.</source>
        <translation>這台電腦或 %@ 的時鐘相差%@。請在時間不正確的電腦上設定正確的時間，以繼續同步。</translation>
    </message>
    <message id="syncClockHeld">
        <source>Changes from %@ are held back until %@: they carry times more than a day ahead of this computer's clock.</source>
        <translation>來自 %@ 的變更會暫緩到 %@：這些變更帶有的時間比這台電腦的時鐘快了一天以上。</translation>
    </message>
    <message id="syncClockRefusedHere">
        <source>Other computers will not accept this computer's changes until %@, because its clock was set ahead.</source>
        <translation>在 %@ 之前，其他電腦不會接受這台電腦的變更，因為這台電腦的時鐘曾被調快。</translation>
    </message>
    <message id="syncClockMinutes" numerus="yes">
        <source>about %lld minutes</source>
        <translation>
            <numerusform>約 %lld 分鐘</numerusform>
        </translation>
    </message>
    <message id="syncClockHours" numerus="yes">
        <source>about %lld hours</source>
        <translation>
            <numerusform>約 %lld 小時</numerusform>
        </translation>
    </message>
    <message id="syncClockDays" numerus="yes">
        <source>about %lld days</source>
        <translation>
            <numerusform>約 %lld 天</numerusform>
        </translation>
    </message>
    <message id="syncComputerName">
        <source>Computer</source>
        <translation>電腦</translation>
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
        <translation>這個快速鍵已用於打開便條紙。</translation>
    </message>
    <message id="settingsNeedsModifier">
        <source>Include Ctrl, Alt or Super in the shortcut.</source>
        <translation>快速鍵須包含 Ctrl、Alt 或 Super。</translation>
    </message>
    <message id="shortcutCommandKey">
        <source>Apps use this Ctrl shortcut for their own commands. Add Alt or Shift.</source>
        <translation>應用程式會將這個 Ctrl 快速鍵用於自己的指令。請加上 Alt 或 Shift。</translation>
    </message>
    <message id="shortcutUnknownKey">
        <source>pelk can't use this key in a shortcut. Choose another key.</source>
        <translation>pelk 無法在快速鍵中使用這個按鍵。請選擇其他按鍵。</translation>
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
    <message id="shortcutDesktopConfirms">
        <source>The desktop asks you to confirm this shortcut, and may let you choose other keys.</source>
        <translation>桌面會請你確認這個快速鍵，也可能讓你改選其他按鍵。</translation>
    </message>
    <message id="shortcutDesktopBound">
        <source>The desktop bound %1$@.</source>
        <translation>桌面已指定 %1$@。</translation>
    </message>
    <message id="shortcutDesktopNone">
        <source>This desktop lets no program set a global shortcut. To bring up pelk with a key, add a shortcut that runs the command pelk in the desktop's keyboard settings.</source>
        <translation>這個桌面不允許程式設定全域快速鍵。若要用按鍵叫出 pelk，請在桌面的鍵盤設定中新增一個執行 pelk 指令的快速鍵。</translation>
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
    <message id="dropFilesHere">
        <source>Drop files or text here</source>
        <translation>將檔案或文字拖放到這裡</translation>
    </message>
    <message id="moreFiles" numerus="yes">
        <source>+%lld more files</source>
        <translation>
            <numerusform>另外 %lld 個檔案</numerusform>
        </translation>
    </message>
    <message id="droppedFromFileManager">
        <source>%@ · dropped</source>
        <translation>%@ · 已拖入</translation>
    </message>
    <message id="droppedText" numerus="yes">
        <source>Text · %lld characters</source>
        <translation>
            <numerusform>文字 · %lld 個字元</numerusform>
        </translation>
    </message>
    <message id="sectionSaveTo">
        <source>SAVE TO</source>
        <translation>存到</translation>
    </message>
    <message id="typeToFilter">
        <source>type to filter</source>
        <translation>輸入以篩選</translation>
    </message>
    <message id="newCardChip">
        <source>New card</source>
        <translation>新卡片</translation>
    </message>
    <message id="saveHint">
        <source>↩ save</source>
        <translation>↩ 儲存</translation>
    </message>
    <message id="dropToContinue">
        <source>Drop files or text to continue</source>
        <translation>拖放檔案或文字以繼續</translation>
    </message>
    <message id="dropFooterNaming">
        <source>↩ name the new card · ↑↓ choose</source>
        <translation>↩ 為新卡片命名 · ↑↓ 選擇</translation>
    </message>
    <message id="dropDestinationGone">
        <source>That card is gone · ↑↓ choose another</source>
        <translation>該卡片已不存在 · ↑↓ 選擇其他位置</translation>
    </message>
    <message id="aNewCard">
        <source>a new card</source>
        <translation>新卡片</translation>
    </message>
    <message id="nameAction">
        <source>Name</source>
        <translation>命名</translation>
    </message>
    <message id="saveAction">
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message id="dropFooter">
        <source>↩ save to %@</source>
        <translation>↩ 存到 %@</translation>
    </message>
    <message id="dropFooter.2">
        <source> · Ctrl+Backspace remove the last item</source>
        <translation> · Ctrl+Backspace 移除最後一項</translation>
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
    <message id="copiedFile">
        <source>Copied the file</source>
        <translation>已拷貝檔案</translation>
    </message>
    <message id="copiedPath">
        <source>Copied the path</source>
        <translation>已拷貝路徑</translation>
    </message>
    <message id="copiedFields">
        <source>Copied %@</source>
        <translation>已拷貝%@</translation>
    </message>
    <message id="fileOnClipboard">
        <source>File on the clipboard: paste it where you want it</source>
        <translation>檔案已在剪貼簿：到想放的地方貼上</translation>
    </message>
    <message id="fileMovedOn">
        <source>That file has moved on</source>
        <translation>該檔案已被移走</translation>
    </message>
    <message id="notALink">
        <source>Not a usable link</source>
        <translation>不是可用的連結</translation>
    </message>
    <message id="couldNotOpenLink">
        <source>Couldn't open the link</source>
        <translation>無法打開連結</translation>
    </message>
    <message id="nothingToCopy">
        <source>Nothing to copy</source>
        <translation>沒有可拷貝的內容</translation>
    </message>
    <message id="couldNotReadFile">
        <source>Couldn't read the file</source>
        <translation>無法讀取檔案</translation>
    </message>
    <message id="couldNotMoveCard">
        <source>Couldn't move the card</source>
        <translation>無法移動卡片</translation>
    </message>
    <message id="couldNotMoveFavorite">
        <source>Couldn't move the favorite</source>
        <translation>無法移動最愛項目</translation>
    </message>
    <message id="couldNotChange">
        <source>Couldn't change that</source>
        <translation>無法變更</translation>
    </message>
    <message id="couldNotDeleteCard">
        <source>Couldn't delete the card</source>
        <translation>無法刪除卡片</translation>
    </message>
    <message id="couldNotDeleteField">
        <source>Couldn't delete the field</source>
        <translation>無法刪除欄位</translation>
    </message>
    <message id="couldNotDeleteFile">
        <source>Couldn't delete the file</source>
        <translation>無法刪除檔案</translation>
    </message>
    <message id="notPelksToDelete">
        <source>That file isn't pelk's to delete</source>
        <translation>該檔案不屬於 pelk，無法刪除</translation>
    </message>
    <message id="scratchCannotTrash">
        <source>The scratch card stays</source>
        <translation>暫存區無法移到垃圾桶</translation>
    </message>
    <message id="scratchCannotPin">
        <source>Scratch items can't be favorites</source>
        <translation>暫存區的項目無法設為最愛</translation>
    </message>
    <message id="favorited">
        <source>Added “%@” to favorites</source>
        <translation>已將「%@」加入最愛</translation>
    </message>
    <message id="removedFromFavorites">
        <source>Removed “%@” from favorites</source>
        <translation>已將「%@」從最愛移除</translation>
    </message>
    <message id="fieldFavorited">
        <source>Added “%@” to favorites</source>
        <translation>已將「%@」加入最愛</translation>
    </message>
    <message id="fieldRemovedFromFavorites">
        <source>Removed “%@” from favorites</source>
        <translation>已將「%@」從最愛移除</translation>
    </message>
    <message id="armMoveToTrash">
        <source>Press again to move “%@” to the trash</source>
        <translation>再按一次即可將「%@」移到垃圾桶</translation>
    </message>
    <message id="movedToTrash">
        <source>Moved “%@” to the trash</source>
        <translation>已將「%@」移到垃圾桶</translation>
    </message>
    <message id="armDiscardScratch">
        <source>Press again to discard “%@”</source>
        <translation>再按一次即可丟棄「%@」</translation>
    </message>
    <message id="discardedFromScratch">
        <source>Discarded “%@”</source>
        <translation>已丟棄「%@」</translation>
    </message>
    <message id="armDeleteFile">
        <source>Press again to delete “%@”</source>
        <translation>再按一次即可刪除「%@」</translation>
    </message>
    <message id="deletedFile">
        <source>Deleted “%@”</source>
        <translation>已刪除「%@」</translation>
    </message>
    <message id="restored">
        <source>Restored “%@”</source>
        <translation>已還原「%@」</translation>
    </message>
    <message id="couldNotRestore">
        <source>Couldn't restore the card</source>
        <translation>無法還原卡片</translation>
    </message>
    <message id="armPurge">
        <source>Press again to delete “%@” for good</source>
        <translation>再按一次即可永久刪除「%@」</translation>
    </message>
    <message id="deletedPermanently">
        <source>Deleted “%@” for good</source>
        <translation>已永久刪除「%@」</translation>
    </message>
    <message id="armEmptyTrash">
        <source>Press again to delete %@ for good</source>
        <translation>再按一次即可永久刪除%@</translation>
    </message>
    <message id="trashEmptied">
        <source>Emptied the trash</source>
        <translation>已清空垃圾桶</translation>
    </message>
    <message id="couldNotEmptyTrash">
        <source>Couldn't empty the trash</source>
        <translation>無法清空垃圾桶</translation>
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
        <translation>便條紙有尚未儲存的文字。</translation>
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
    <message id="fileProblem.missing">
        <source>The file is no longer where it was. Find it and choose it again.</source>
        <translation>檔案已不在原來的位置。請找到檔案後再選一次。</translation>
    </message>
    <message id="fileProblem.denied">
        <source>pelk isn't allowed to open the file. Check its permissions, then try again.</source>
        <translation>pelk 沒有開啟這個檔案的權限。請檢查檔案的權限，然後再試一次。</translation>
    </message>
    <message id="fileProblem.readOnly">
        <source>The disk is read-only. Make it writable, then try again.</source>
        <translation>磁碟為唯讀。請讓它可以寫入，然後再試一次。</translation>
    </message>
    <message id="fileProblem.full">
        <source>The disk is full. Free up some space, then try again.</source>
        <translation>磁碟已滿。請釋出一些空間，然後再試一次。</translation>
    </message>
    <message id="fileProblem.disk">
        <source>The disk couldn't be read. Check that it's still connected, then try again.</source>
        <translation>無法讀取磁碟。請確認它仍然連接著，然後再試一次。</translation>
    </message>
    <message id="fileProblem.other">
        <source>pelk couldn't read the file. Try again; if it keeps failing, pelk's log says why.</source>
        <translation>pelk 無法讀取這個檔案。請再試一次；如果一直失敗，pelk 的記錄檔中有原因。</translation>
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
    <message id="menuOpenPelk">
        <source>Open pelk</source>
        <translation>打開 pelk</translation>
    </message>
    <message id="menuOpenPelkTopEdge">
        <source>Or scroll down at the top of the screen</source>
        <translation>或在螢幕頂端向下捲動</translation>
    </message>
    <message id="menuShortcutUnavailable">
        <source>%@ is not available: choose another in Settings</source>
        <translation>無法使用 %@，請在「設定」中另選</translation>
    </message>
    <message id="shortcutHintUnavailable">
        <source>Ctrl+, choose a shortcut</source>
        <translation>Ctrl+, 選擇快速鍵</translation>
    </message>
    <message id="menuLockPelk">
        <source>Lock pelk</source>
        <translation>鎖定 pelk</translation>
    </message>
    <message id="menuCheckForUpdates">
        <source>Check for Updates…</source>
        <translation>檢查更新…</translation>
    </message>
    <message id="menuKeyboardShortcuts">
        <source>Keyboard Shortcuts</source>
        <translation>鍵盤快速鍵</translation>
    </message>
    <message id="menuSettings">
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
    <message id="menuQuit">
        <source>Quit pelk</source>
        <translation>結束 pelk</translation>
    </message>
    <message id="menuUpdateAvailable">
        <source>pelk %@ is available</source>
        <translation>pelk %@ 已可更新</translation>
    </message>
    <message id="syncAdoptTitle">
        <source>The sync password was changed on another computer</source>
        <translation>同步密碼已在另一台電腦上更改</translation>
    </message>
    <message id="syncOverwrittenNotice">
        <source>Sync replaced some of your texts</source>
        <translation>同步取代了你的部分文字</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>結束</translation>
    </message>
    <message id="cancelButton">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="quitUnsavedTitle">
        <source>Quit pelk?</source>
        <translation>要結束 pelk 嗎？</translation>
    </message>
    <message id="quitScratchpadNotSaved">
        <source>The scratchpad could not be saved. Its latest text will be lost.</source>
        <translation>無法儲存便條紙，最新的文字將會遺失。</translation>
    </message>
    <message id="launchDrawerFailed">
        <source>pelk could not open its drawer</source>
        <translation>pelk 無法打開抽屜</translation>
    </message>
    <message id="settingsTabGeneral">
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message id="settingsTabAppearance">
        <source>Appearance</source>
        <translation>外觀</translation>
    </message>
    <message id="settingsTabFiles">
        <source>Files &amp; Backups</source>
        <translation>檔案與備份</translation>
    </message>
    <message id="settingsTabSecurity">
        <source>Security</source>
        <translation>安全性</translation>
    </message>
    <message id="keymapWindowTitle">
        <source>Search Shortcuts</source>
        <translation>搜尋快速鍵</translation>
    </message>
    <message id="keymapSearchPrompt">
        <source>Search shortcuts</source>
        <translation>搜尋快速鍵</translation>
    </message>
    <message id="keymapTyping">
        <source>type</source>
        <translation>輸入</translation>
    </message>
    <message id="keymapOnlyHere">
        <source>Not shown on its screen</source>
        <translation>畫面上不會顯示</translation>
    </message>
    <message id="keymapNoMatches">
        <source>No shortcuts match</source>
        <translation>沒有符合的快速鍵</translation>
    </message>
    <message id="keymapUnassigned">
        <source>Not set</source>
        <translation>未設定</translation>
    </message>
    <message id="keymapSection.global">
        <source>Everywhere</source>
        <translation>任何地方</translation>
    </message>
    <message id="keymapSection.list">
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message id="keymapSection.card">
        <source>Card</source>
        <translation>卡片</translation>
    </message>
    <message id="keymapSection.scratch">
        <source>Scratch card</source>
        <translation>暫存卡片</translation>
    </message>
    <message id="keymapSection.edit">
        <source>Editing a card</source>
        <translation>編輯卡片</translation>
    </message>
    <message id="keymapSection.capture">
        <source>Capture</source>
        <translation>擷取</translation>
    </message>
    <message id="keymapSection.stashEdit">
        <source>Saved-away edit</source>
        <translation>暫存的編輯</translation>
    </message>
    <message id="keymapSection.drop">
        <source>Dropped files</source>
        <translation>拖入的檔案</translation>
    </message>
    <message id="keymapSection.trash">
        <source>Trash</source>
        <translation>垃圾桶</translation>
    </message>
    <message id="keymapSection.allCards">
        <source>All cards</source>
        <translation>所有卡片</translation>
    </message>
    <message id="keymapSection.templates">
        <source>Templates</source>
        <translation>範本</translation>
    </message>
    <message id="keymapSection.lock">
        <source>Locked</source>
        <translation>已鎖定</translation>
    </message>
    <message id="keymapSection.anywhere">
        <source>In any window</source>
        <translation>任何視窗</translation>
    </message>
    <message id="keymapSection.onboarding">
        <source>Getting started</source>
        <translation>入門</translation>
    </message>
    <message id="keymapSection.scratchpad">
        <source>Scratchpad</source>
        <translation>便條紙</translation>
    </message>
    <message id="keymapSection.popOut">
        <source>Pop-out window</source>
        <translation>彈出視窗</translation>
    </message>
    <message id="keymap.global.1">
        <source>Open or close pelk</source>
        <translation>打開或關閉 pelk</translation>
    </message>
    <message id="keymap.global.2">
        <source>Open the scratchpad</source>
        <translation>打開便條紙</translation>
    </message>
    <message id="keymap.list.1">
        <source>Search cards and fields</source>
        <translation>搜尋卡片與欄位</translation>
    </message>
    <message id="keymap.list.2">
        <source>Move the selection</source>
        <translation>移動選取</translation>
    </message>
    <message id="keymap.list.3">
        <source>Next or previous section</source>
        <translation>下一個或上一個區段</translation>
    </message>
    <message id="keymap.list.4">
        <source>Copy the selected value</source>
        <translation>拷貝所選的值</translation>
    </message>
    <message id="keymap.list.5">
        <source>Put the file on the clipboard</source>
        <translation>把檔案放到剪貼簿</translation>
    </message>
    <message id="keymap.list.6">
        <source>Open the card</source>
        <translation>打開卡片</translation>
    </message>
    <message id="keymap.list.7">
        <source>Preview the file</source>
        <translation>預覽檔案</translation>
    </message>
    <message id="keymap.list.8">
        <source>Edit the card, or start a new one</source>
        <translation>編輯卡片，或新增一張</translation>
    </message>
    <message id="keymap.list.9">
        <source>New card</source>
        <translation>新增卡片</translation>
    </message>
    <message id="keymap.list.10">
        <source>Add to or remove from favorites</source>
        <translation>加入或移出最愛</translation>
    </message>
    <message id="keymap.list.11">
        <source>Favorite the whole card</source>
        <translation>將整張卡片設為最愛</translation>
    </message>
    <message id="keymap.list.12">
        <source>Move a favorite up or down</source>
        <translation>上下移動最愛項目</translation>
    </message>
    <message id="keymap.list.13">
        <source>Move to the trash (press twice)</source>
        <translation>移到垃圾桶（按兩次）</translation>
    </message>
    <message id="keymap.list.14">
        <source>Show a hidden value for a moment</source>
        <translation>暫時顯示隱藏的值</translation>
    </message>
    <message id="keymap.list.15">
        <source>Show the value in a window of its own</source>
        <translation>在獨立視窗中顯示值</translation>
    </message>
    <message id="keymap.list.16">
        <source>Put it in the scratch card</source>
        <translation>放進暫存卡片</translation>
    </message>
    <message id="keymap.list.17">
        <source>Open the link or file</source>
        <translation>打開連結或檔案</translation>
    </message>
    <message id="keymap.list.18">
        <source>Keep a scratch item in a card</source>
        <translation>把暫存項目保留到卡片</translation>
    </message>
    <message id="keymap.list.19">
        <source>Copy a recent file</source>
        <translation>拷貝最近的檔案</translation>
    </message>
    <message id="keymap.list.20">
        <source>Copy a recent file's path</source>
        <translation>拷貝最近檔案的路徑</translation>
    </message>
    <message id="keymap.list.21">
        <source>Show all cards</source>
        <translation>顯示所有卡片</translation>
    </message>
    <message id="keymap.list.22">
        <source>Close pelk</source>
        <translation>關閉 pelk</translation>
    </message>
    <message id="keymap.card.2">
        <source>Copy the selected value</source>
        <translation>拷貝所選的值</translation>
    </message>
    <message id="keymap.card.3">
        <source>Put the file on the clipboard</source>
        <translation>把檔案放到剪貼簿</translation>
    </message>
    <message id="keymap.card.4">
        <source>Preview the file</source>
        <translation>預覽檔案</translation>
    </message>
    <message id="keymap.card.5">
        <source>Copy every field of the card</source>
        <translation>拷貝卡片的所有欄位</translation>
    </message>
    <message id="keymap.card.6">
        <source>Edit the card</source>
        <translation>編輯卡片</translation>
    </message>
    <message id="keymap.card.7">
        <source>Add a field</source>
        <translation>新增欄位</translation>
    </message>
    <message id="keymap.card.8">
        <source>Add the field to favorites</source>
        <translation>將欄位加入最愛</translation>
    </message>
    <message id="keymap.card.10">
        <source>Delete the field or file (press twice)</source>
        <translation>刪除欄位或檔案（按兩次）</translation>
    </message>
    <message id="keymap.card.16">
        <source>Back to the list</source>
        <translation>回到清單</translation>
    </message>
    <message id="keymap.scratch.2">
        <source>Copy the item</source>
        <translation>拷貝項目</translation>
    </message>
    <message id="keymap.scratch.3">
        <source>Preview the file</source>
        <translation>預覽檔案</translation>
    </message>
    <message id="keymap.scratch.4">
        <source>Put the file on the clipboard</source>
        <translation>把檔案放到剪貼簿</translation>
    </message>
    <message id="keymap.scratch.5">
        <source>Open the file</source>
        <translation>打開檔案</translation>
    </message>
    <message id="keymap.scratch.6">
        <source>Show the text in a window of its own</source>
        <translation>在獨立視窗中顯示文字</translation>
    </message>
    <message id="keymap.scratch.7">
        <source>Edit the text</source>
        <translation>編輯文字</translation>
    </message>
    <message id="keymap.scratch.8">
        <source>Keep it in a card</source>
        <translation>保留到卡片</translation>
    </message>
    <message id="keymap.scratch.9">
        <source>Move the item up or down</source>
        <translation>上下移動項目</translation>
    </message>
    <message id="keymap.scratch.10">
        <source>Delete the item (press twice)</source>
        <translation>刪除項目（按兩次）</translation>
    </message>
    <message id="keymap.scratch.11">
        <source>Copy every item</source>
        <translation>拷貝所有項目</translation>
    </message>
    <message id="keymap.scratch.12">
        <source>Add to or remove from favorites</source>
        <translation>加入或移出最愛</translation>
    </message>
    <message id="keymap.scratch.13">
        <source>Back to the list</source>
        <translation>回到清單</translation>
    </message>
    <message id="keymap.edit.1">
        <source>Next or previous field</source>
        <translation>下一個或上一個欄位</translation>
    </message>
    <message id="keymap.edit.2">
        <source>Add a field</source>
        <translation>新增欄位</translation>
    </message>
    <message id="keymap.edit.3">
        <source>Change the field's type</source>
        <translation>變更欄位類型</translation>
    </message>
    <message id="keymap.edit.4">
        <source>Mark the field sensitive or not</source>
        <translation>設定欄位是否為敏感資料</translation>
    </message>
    <message id="keymap.edit.5">
        <source>Move the field up or down</source>
        <translation>上下移動欄位</translation>
    </message>
    <message id="keymap.edit.6">
        <source>Add the field to favorites</source>
        <translation>將欄位加入最愛</translation>
    </message>
    <message id="keymap.edit.8">
        <source>Delete the field or file (press twice)</source>
        <translation>刪除欄位或檔案（按兩次）</translation>
    </message>
    <message id="keymap.edit.9">
        <source>Delete text</source>
        <translation>刪除文字</translation>
    </message>
    <message id="keymap.edit.10">
        <source>Preview the focused file</source>
        <translation>預覽所選的檔案</translation>
    </message>
    <message id="keymap.edit.11">
        <source>Put the focused file on the clipboard</source>
        <translation>把所選的檔案放到剪貼簿</translation>
    </message>
    <message id="keymap.edit.12">
        <source>Open the focused file</source>
        <translation>打開所選的檔案</translation>
    </message>
    <message id="keymap.edit.13">
        <source>Save the card</source>
        <translation>儲存卡片</translation>
    </message>
    <message id="keymap.edit.14">
        <source>Stop editing</source>
        <translation>停止編輯</translation>
    </message>
    <message id="keymap.capture.1">
        <source>Save as a new card</source>
        <translation>儲存為新卡片</translation>
    </message>
    <message id="keymap.capture.2">
        <source>Put the text in the scratch card</source>
        <translation>把文字放進暫存卡片</translation>
    </message>
    <message id="keymap.capture.3">
        <source>Split the text into fields</source>
        <translation>把文字拆成欄位</translation>
    </message>
    <message id="keymap.capture.4">
        <source>Split it with the language model</source>
        <translation>用語言模型拆分</translation>
    </message>
    <message id="keymap.capture.5">
        <source>Leave the capture</source>
        <translation>離開擷取</translation>
    </message>
    <message id="keymap.stashEdit.1">
        <source>Save the edit</source>
        <translation>儲存編輯</translation>
    </message>
    <message id="keymap.stashEdit.2">
        <source>Stop editing</source>
        <translation>停止編輯</translation>
    </message>
    <message id="keymap.drop.1">
        <source>Find a card to add to</source>
        <translation>尋找要加入的卡片</translation>
    </message>
    <message id="keymap.drop.2">
        <source>Choose where it goes</source>
        <translation>選擇放置位置</translation>
    </message>
    <message id="keymap.drop.3">
        <source>Add to the chosen card</source>
        <translation>加入所選的卡片</translation>
    </message>
    <message id="keymap.drop.5">
        <source>Put it in the scratch card</source>
        <translation>放進暫存卡片</translation>
    </message>
    <message id="keymap.drop.6">
        <source>Remove a file (press twice)</source>
        <translation>移除檔案（按兩次）</translation>
    </message>
    <message id="keymap.drop.7">
        <source>Cancel the drop</source>
        <translation>取消拖放</translation>
    </message>
    <message id="keymap.trash.1">
        <source>Put the card back</source>
        <translation>還原卡片</translation>
    </message>
    <message id="keymap.trash.2">
        <source>Delete for good (press twice)</source>
        <translation>永久刪除（按兩次）</translation>
    </message>
    <message id="keymap.trash.3">
        <source>Empty the trash (press twice)</source>
        <translation>清空垃圾桶（按兩次）</translation>
    </message>
    <message id="keymap.trash.4">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="keymap.allCards.1">
        <source>Open the card</source>
        <translation>打開卡片</translation>
    </message>
    <message id="keymap.allCards.3">
        <source>Add the card to favorites</source>
        <translation>將卡片加入最愛</translation>
    </message>
    <message id="keymap.allCards.4">
        <source>Move the card to the trash (press twice)</source>
        <translation>把卡片移到垃圾桶（按兩次）</translation>
    </message>
    <message id="keymap.allCards.5">
        <source>Move the card up or down</source>
        <translation>上下移動卡片</translation>
    </message>
    <message id="keymap.templates.1">
        <source>Start a card from the template</source>
        <translation>用範本建立卡片</translation>
    </message>
    <message id="keymap.templates.2">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="keymap.lock.1">
        <source>Unlock</source>
        <translation>解鎖</translation>
    </message>
    <message id="keymap.anywhere.1">
        <source>Keyboard shortcuts</source>
        <translation>鍵盤快速鍵</translation>
    </message>
    <message id="keymap.anywhere.2">
        <source>Lock pelk</source>
        <translation>鎖定 pelk</translation>
    </message>
    <message id="keymap.anywhere.3">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="keymap.anywhere.4">
        <source>Larger, smaller, actual size</source>
        <translation>放大、縮小、實際大小</translation>
    </message>
    <message id="keymap.anywhere.5">
        <source>Quit pelk</source>
        <translation>結束 pelk</translation>
    </message>
    <message id="keymap.anywhere.6">
        <source>Undo, redo, cut, copy, paste, select all</source>
        <translation>還原、重做、剪下、拷貝、貼上、全選</translation>
    </message>
    <message id="keymap.onboarding.1">
        <source>Previous or next lesson</source>
        <translation>上一課或下一課</translation>
    </message>
    <message id="keymap.onboarding.2">
        <source>Skip the tour</source>
        <translation>略過導覽</translation>
    </message>
    <message id="keymap.onboarding.3">
        <source>Open settings</source>
        <translation>打開設定</translation>
    </message>
    <message id="keymap.onboarding.4">
        <source>Turn on the app lock</source>
        <translation>開啟 App 鎖定</translation>
    </message>
    <message id="keymap.onboarding.5">
        <source>Turn on automatic backups</source>
        <translation>開啟自動備份</translation>
    </message>
    <message id="keymap.onboarding.6">
        <source>Dismiss the reminder</source>
        <translation>關閉提醒</translation>
    </message>
    <message id="keymap.onboarding.7">
        <source>Open pelk at log-in</source>
        <translation>登入時打開 pelk</translation>
    </message>
    <message id="keymap.scratchpad.2">
        <source>Put the text in the scratch card</source>
        <translation>把文字放進暫存卡片</translation>
    </message>
    <message id="keymap.scratchpad.3">
        <source>Copy all the text</source>
        <translation>拷貝所有文字</translation>
    </message>
    <message id="keymap.scratchpad.4">
        <source>Clear the scratchpad (press twice)</source>
        <translation>清空便條紙（按兩次）</translation>
    </message>
    <message id="keymap.scratchpad.5">
        <source>Keep the window in front</source>
        <translation>讓視窗保持在最前面</translation>
    </message>
    <message id="keymap.scratchpad.6">
        <source>Find in the text</source>
        <translation>在文字中尋找</translation>
    </message>
    <message id="keymap.scratchpad.7">
        <source>Close the scratchpad</source>
        <translation>關閉便條紙</translation>
    </message>
    <message id="keymap.popOut.1">
        <source>Copy the value</source>
        <translation>拷貝值</translation>
    </message>
    <message id="keymap.popOut.3">
        <source>Close the window</source>
        <translation>關閉視窗</translation>
    </message>
    <message id="trashIsEmpty">
        <source>The trash is empty</source>
        <translation>垃圾桶是空的</translation>
    </message>
    <message id="copied">
        <source>Copied</source>
        <translation>已拷貝</translation>
    </message>
    <message id="deletedCards" numerus="yes">
        <source>%lld deleted cards</source>
        <translation>
            <numerusform>%lld 張已刪除的卡片</numerusform>
        </translation>
    </message>
    <message id="offsiteForbidden">
        <source>This folder can’t hold backups: it lies inside pelk’s own data or the drawer’s folder.</source>
        <translation>此資料夾無法存放備份：它位於 pelk 自己的資料或抽屜的資料夾之內。</translation>
    </message>
    <message id="offsiteOverdue" numerus="yes">
        <source>%2$@ hasn’t been backed up for %1$lld days</source>
        <translation>
            <numerusform>%2$@ 已有 %1$lld 天未備份</numerusform>
        </translation>
    </message>
    <message id="offsiteNotFound">
        <source>%@ can’t be found. Choose the folder again in Settings.</source>
        <translation>找不到 %@。請在設定中重新選擇資料夾。</translation>
    </message>
    <message id="backupDestinationMessage">
        <source>%@: %@</source>
        <translation>%@：%@</translation>
    </message>
    <message id="backupAttentionDays" numerus="yes">
        <source>No backup for %lld days</source>
        <translation>
            <numerusform>已有 %lld 天沒有備份</numerusform>
        </translation>
    </message>
    <message id="backupAttentionNeedsPassword">
        <source>Backups need your backup password.</source>
        <translation>備份需要您的備份密碼。</translation>
    </message>
    <message id="backupAttentionFailed">
        <source>The last backup failed.</source>
        <translation>上次備份失敗。</translation>
    </message>
    <message id="backupStatusUnresponsive">
        <source>The backup folder isn’t responding.</source>
        <translation>備份資料夾沒有回應。</translation>
    </message>
    <message id="backupAttentionUnrepairable">
        <source>Some backed-up files are damaged and can’t be repaired.</source>
        <translation>部分已備份的檔案已損壞，無法修復。</translation>
    </message>
    <message id="backupAttentionDegraded">
        <source>The last backup is missing some attachments.</source>
        <translation>上次備份缺少部分附件。</translation>
    </message>
    <message id="backupAttentionCleanupPaused">
        <source>Clean-up of old backups is paused: some backups can’t be read.</source>
        <translation>部分備份無法讀取，已暫停清理舊備份。</translation>
    </message>
    <message id="backupChangeUnderWay">
        <source>A backup password change is still under way.</source>
        <translation>備份密碼的變更仍在進行中。</translation>
    </message>
    <message id="backupNotEnabled">
        <source>Automatic backup is off.</source>
        <translation>自動備份已關閉。</translation>
    </message>
    <message id="backupThisComputer">
        <source>This computer</source>
        <translation>這部電腦</translation>
    </message>
    <message id="popOutSensitive">
        <source>Sensitive fields stay in the panel</source>
        <translation>機密欄位無法彈出面板</translation>
    </message>
    <message id="lockUnavailable">
        <source>Set a login password to lock pelk</source>
        <translation>請先設定登入密碼才能鎖定 pelk</translation>
    </message>
    <message id="backupAttentionFooter">
        <source>Backup: %1$@</source>
        <translation>備份：%1$@</translation>
    </message>
    <message id="deferredIntakeFailures">
        <source>Couldn't add files: %1$@</source>
        <translation>無法加入檔案：%1$@</translation>
    </message>
    <message id="okButton">
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message id="passwordField">
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message id="passwordAgainField">
        <source>Password again</source>
        <translation>再次輸入密碼</translation>
    </message>
    <message id="passwordsDoNotMatch">
        <source>The passwords don't match.</source>
        <translation>兩次輸入的密碼不一致。</translation>
    </message>
    <message id="exportProgressTitle">
        <source>Exporting your cards…</source>
        <translation>正在匯出卡片…</translation>
    </message>
    <message id="importProgressTitle">
        <source>Reading the archive…</source>
        <translation>正在讀取封存檔…</translation>
    </message>
    <message id="restoreListingTitle">
        <source>Looking for backups…</source>
        <translation>正在尋找備份…</translation>
    </message>
    <message id="restoreReadingTitle">
        <source>Opening the backup…</source>
        <translation>正在開啟備份…</translation>
    </message>
    <message id="folderCheckTitle">
        <source>Checking the folder…</source>
        <translation>正在檢查資料夾…</translation>
    </message>
    <message id="folderCheckDetail">
        <source>pelk makes sure it can write there.</source>
        <translation>pelk 會確認可以寫入該處。</translation>
    </message>
    <message id="missingKeychainEntitlement">
        <source>pelk may not use its keyring items.</source>
        <translation>pelk 無法使用其金鑰圈項目。</translation>
    </message>
    <message id="vaultDatabaseMissing">
        <source>The drawer's database is missing from its folder:</source>
        <translation>抽屜的資料庫不在其資料夾中：</translation>
    </message>
    <message id="temporarilyUnavailable">
        <source>The drawer can't be opened right now. Try again in a moment.</source>
        <translation>目前無法開啟抽屜，請稍後再試。</translation>
    </message>
    <message id="restorePanelMessage">
        <source>Choose an archive, a backup snapshot or a backup folder.</source>
        <translation>請選擇封存檔、備份快照或備份資料夾。</translation>
    </message>
    <message id="importTitle">
        <source>Open Archive</source>
        <translation>開啟封存檔</translation>
    </message>
    <message id="importMessage">
        <source>Enter the password the archive was saved with.</source>
        <translation>請輸入儲存封存檔時使用的密碼。</translation>
    </message>
    <message id="pickSnapshotTitle">
        <source>Choose a Backup</source>
        <translation>選擇備份</translation>
    </message>
    <message id="pickSnapshotMessage" numerus="yes">
        <source>%lld backups were found. Choose the one to restore.</source>
        <translation>
            <numerusform>找到 %lld 份備份。請選擇要還原的一份。</numerusform>
        </translation>
    </message>
    <message id="pickAutomaticSnapshotMessage" numerus="yes">
        <source>Automatic backup kept %lld snapshots. Choose the one to restore.</source>
        <translation>
            <numerusform>自動備份保留了 %lld 份快照。請選擇要還原的一份。</numerusform>
        </translation>
    </message>
    <message id="noAutomaticSnapshots">
        <source>No automatic backups were found.</source>
        <translation>找不到任何自動備份。</translation>
    </message>
    <message id="continueButton">
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message id="snapshotReason.beforeRestore">
        <source>before a restore</source>
        <translation>還原前</translation>
    </message>
    <message id="snapshotReason.beforeOtherRestore">
        <source>before a restore on another computer</source>
        <translation>另一台電腦還原前</translation>
    </message>
    <message id="snapshotReason.beforeJoin">
        <source>before joining sync</source>
        <translation>加入同步前</translation>
    </message>
    <message id="snapshotUnderOlderPassword">
        <source>older password</source>
        <translation>舊密碼</translation>
    </message>
    <message id="snapshotWriter">
        <source>computer %@</source>
        <translation>電腦 %@</translation>
    </message>
    <message id="snapshotPasswordTitle">
        <source>Backup Password</source>
        <translation>備份密碼</translation>
    </message>
    <message id="snapshotPasswordMessage">
        <source>Enter the backup password.</source>
        <translation>請輸入備份密碼。</translation>
    </message>
    <message id="snapshotOlderPasswordMessage">
        <source>This backup was made before the backup password last changed. Enter the password it had then.</source>
        <translation>此備份是在上次變更備份密碼之前建立的。請輸入當時的密碼。</translation>
    </message>
    <message id="restoreAllTitle">
        <source>Restore Every Computer?</source>
        <translation>要還原所有電腦嗎？</translation>
    </message>
    <message id="replaceTitle">
        <source>Replace Your Cards?</source>
        <translation>要取代你的卡片嗎？</translation>
    </message>
    <message id="restoreAllMessage">
        <source>The cards of every computer in sync are replaced by the backup of %1$@ (%2$@ cards).</source>
        <translation>同步中所有電腦的卡片將被 %1$@ 的備份取代（%2$@ 張卡片）。</translation>
    </message>
    <message id="replaceMessage">
        <source>Your cards are replaced by the backup of %1$@ (%2$@ cards). Your current drawer is kept aside.</source>
        <translation>你的卡片將被 %1$@ 的備份取代（%2$@ 張卡片）。目前的抽屜會另外保留。</translation>
    </message>
    <message id="recoveryKeptDrawer">
        <source>The backup of %1$@ (%2$@ cards) takes the drawer's place. The drawer that would not open is kept aside.</source>
        <translation>%1$@ 的備份（%2$@ 張卡片）將取代抽屜。無法開啟的抽屜會另外保留。</translation>
    </message>
    <message id="unsavedRestoreWarning">
        <source>Unsaved changes in the panel are lost.</source>
        <translation>面板中未儲存的變更將會遺失。</translation>
    </message>
    <message id="portableMissingExport" numerus="yes">
        <source>%lld attachments are missing their content:</source>
        <translation>
            <numerusform>%lld 個附件缺少內容：</numerusform>
        </translation>
    </message>
    <message id="stagingSpace">
        <source>The restore needs %@ of free space.</source>
        <translation>還原需要 %@ 的可用空間。</translation>
    </message>
    <message id="restoreAllButton">
        <source>Restore Every Computer</source>
        <translation>還原所有電腦</translation>
    </message>
    <message id="partialRestoreButton">
        <source>Restore Without Them</source>
        <translation>不含這些項目還原</translation>
    </message>
    <message id="replaceButton">
        <source>Replace</source>
        <translation>取代</translation>
    </message>
    <message id="restorePostponedTitle">
        <source>The Drawer Is Still in Use</source>
        <translation>抽屜仍在使用中</translation>
    </message>
    <message id="restorePostponedMessage">
        <source>A backup or sync is still reading the drawer. Try again in a moment.</source>
        <translation>備份或同步仍在讀取抽屜。請稍後再試。</translation>
    </message>
    <message id="retryButton">
        <source>Try Again</source>
        <translation>再試一次</translation>
    </message>
    <message id="cancelRestoreButton">
        <source>Cancel Restore</source>
        <translation>取消還原</translation>
    </message>
    <message id="vaultFailureTitle">
        <source>pelk Can't Open Your Drawer</source>
        <translation>pelk 無法開啟你的抽屜</translation>
    </message>
    <message id="importDoneTitle">
        <source>Restore Complete</source>
        <translation>還原完成</translation>
    </message>
    <message id="importDoneMessage" numerus="yes">
        <source>%lld cards were restored.</source>
        <translation>
            <numerusform>已還原 %lld 張卡片。</numerusform>
        </translation>
    </message>
    <message id="importDoneMessage.2">
        <source>Your previous drawer is kept in the folder “%@”.</source>
        <translation>先前的抽屜保留在資料夾「%@」中。</translation>
    </message>
    <message id="importDoneMessage.3">
        <source>Your previous drawer is kept for a while in the folder “%@”.</source>
        <translation>先前的抽屜會在資料夾「%@」中保留一段時間。</translation>
    </message>
    <message id="importDoneMessage.4">
        <source>The key of your previous drawer was kept in the keyring.</source>
        <translation>先前抽屜的金鑰已保留在金鑰圈中。</translation>
    </message>
    <message id="restoredWithout" numerus="yes">
        <source>%lld attachments could not be brought back.</source>
        <translation>
            <numerusform>有 %lld 個附件無法還原。</numerusform>
        </translation>
    </message>
    <message id="backupFailedTitle">
        <source>The Operation Failed</source>
        <translation>操作失敗</translation>
    </message>
    <message id="restoreCommittedTitle">
        <source>The Restored Drawer Didn't Open</source>
        <translation>還原的抽屜無法開啟</translation>
    </message>
    <message id="wrongBackupPassword">
        <source>The password is not correct.</source>
        <translation>密碼不正確。</translation>
    </message>
    <message id="unsupportedBackupKDF">
        <source>The backup asks for %@ rounds of key stretching, more than this version of pelk allows.</source>
        <translation>此備份要求 %@ 輪金鑰延伸，超過此版本 pelk 允許的範圍。</translation>
    </message>
    <message id="oldFormatRecoveryBody">
        <source>The drawer was made by a version of pelk this one can no longer read. Restore a newer backup, or start over with an empty drawer.</source>
        <translation>此抽屜由本版本已無法讀取的 pelk 版本建立。請還原較新的備份，或以空的抽屜重新開始。</translation>
    </message>
    <message id="missingDatabaseRecoveryBody">
        <source>Restore a backup, or start over with an empty drawer if you have none.</source>
        <translation>請還原備份；若沒有備份，可用空的抽屜重新開始。</translation>
    </message>
    <message id="recoveryBody">
        <source>Restoring a backup can repair it.</source>
        <translation>還原備份可以修復此問題。</translation>
    </message>
    <message id="vaultFailureBody">
        <source>Quit pelk and open it again. If this keeps happening, contact support.</source>
        <translation>請結束 pelk 後重新開啟。若問題持續，請聯絡支援。</translation>
    </message>
    <message id="keyringNotRunning">
        <source>pelk keeps the drawer's key in your desktop's keyring, and no keyring service is running. Start one that offers the Secret Service, such as GNOME Keyring or KDE Wallet (logging in to your desktop usually starts it), then try again.</source>
        <translation>pelk 將抽屜的金鑰存放在桌面的金鑰圈中，但目前沒有任何金鑰圈服務在執行。請啟動支援 Secret Service 的金鑰圈（例如 GNOME Keyring 或 KDE Wallet，通常登入桌面時就會自動啟動），然後再試一次。</translation>
    </message>
    <message id="keyringLocked">
        <source>Your desktop's keyring is locked, so pelk can't read the drawer's key. Unlock the keyring, then try again.</source>
        <translation>桌面的金鑰圈已鎖定，pelk 無法讀取抽屜的金鑰。請先解鎖金鑰圈，然後再試一次。</translation>
    </message>
    <message id="keyringSilent">
        <source>pelk keeps the drawer's key in your desktop's keyring. The keyring is running but doesn't answer: it may be waiting for you to unlock it, or be stuck. Unlock your keyring or password manager, or restart it, then try again.</source>
        <translation>pelk 將抽屜的金鑰存放在桌面的金鑰圈中。金鑰圈服務正在執行，卻沒有回應：它可能在等你解鎖，也可能已經卡住。請解鎖金鑰圈或密碼管理程式，或將它重新啟動，然後再試一次。</translation>
    </message>
    <message id="drawerOpeningTitle">
        <source>Opening</source>
        <translation>開啟中</translation>
    </message>
    <message id="keyringWaitTitle">
        <source>Waiting for the Keyring</source>
        <translation>等待金鑰圈</translation>
    </message>
    <message id="drawerOpening">
        <source>pelk is opening your drawer.</source>
        <translation>pelk 正在開啟你的抽屜。</translation>
    </message>
    <message id="drawerWaitFooter">
        <source>Your cards show here once the drawer is open</source>
        <translation>抽屜開啟後，你的卡片就會顯示在這裡</translation>
    </message>
    <message id="keyringNotAnswering">
        <source>pelk is waiting for your desktop's keyring to answer</source>
        <translation>pelk 正在等待桌面的金鑰圈回應</translation>
    </message>
    <message id="vaultFolderNotWritable">
        <source>pelk can't write in the drawer's folder %@. Make the folder writable for your user, then try again.</source>
        <translation>pelk 無法寫入抽屜的資料夾 %@。請讓你的使用者帳號可以寫入這個資料夾，然後再試一次。</translation>
    </message>
    <message id="vaultKeyMissing">
        <source>The drawer's key is missing from your desktop's keyring, so pelk can't read your cards.</source>
        <translation>桌面的金鑰圈中找不到抽屜的金鑰，因此 pelk 無法讀取你的卡片。</translation>
    </message>
    <message id="vaultCannotDecrypt">
        <source>The key in your desktop's keyring doesn't open this drawer.</source>
        <translation>桌面金鑰圈中的金鑰無法開啟這個抽屜。</translation>
    </message>
    <message id="vaultCorrupted">
        <source>The drawer's database is damaged.</source>
        <translation>抽屜的資料庫已損毀。</translation>
    </message>
    <message id="vaultKeyDamaged">
        <source>The drawer's key in your desktop's keyring is damaged.</source>
        <translation>桌面金鑰圈中的抽屜金鑰已損毀。</translation>
    </message>
    <message id="recoveryRestoreButton">
        <source>Restore a Backup…</source>
        <translation>還原備份…</translation>
    </message>
    <message id="recoveryStartOverButton">
        <source>Start Over…</source>
        <translation>重新開始…</translation>
    </message>
    <message id="startOverTitle">
        <source>Start Over with an Empty Drawer?</source>
        <translation>要以空的抽屜重新開始嗎？</translation>
    </message>
    <message id="startOverMissingMessage">
        <source>pelk makes a new, empty drawer with a new key. The cards of the missing drawer can only come back from a backup.</source>
        <translation>pelk 會以新的金鑰建立新的空抽屜。遺失抽屜中的卡片只能從備份取回。</translation>
    </message>
    <message id="startOverMessage">
        <source>pelk sets the drawer aside and makes a new, empty one with a new key.</source>
        <translation>pelk 會將抽屜另外保留，並以新的金鑰建立新的空抽屜。</translation>
    </message>
    <message id="startOverConfirm">
        <source>Start Over</source>
        <translation>重新開始</translation>
    </message>
    <message id="restoreLegacyButton">
        <source>Put It Back</source>
        <translation>放回原處</translation>
    </message>
    <message id="backupPasswordTitle">
        <source>Backup Password</source>
        <translation>備份密碼</translation>
    </message>
    <message id="backupPasswordMessage">
        <source>Choose a password for your backups. You need it to restore them; pelk can't recover it.</source>
        <translation>請為備份設定密碼。還原時需要此密碼，pelk 無法找回。</translation>
    </message>
    <message id="offsiteChangeBlocked">
        <source>The last password change has not reached “%@” yet. Connect it, or stop backing up there.</source>
        <translation>上次的密碼變更尚未套用到「%@」。請連接它，或停止在該處備份。</translation>
    </message>
    <message id="offsiteRemove">
        <source>Stop Backing Up There</source>
        <translation>停止在該處備份</translation>
    </message>
    <message id="changeBackupPasswordTitle">
        <source>Change Backup Password</source>
        <translation>變更備份密碼</translation>
    </message>
    <message id="changeBackupPasswordMessage">
        <source>New backups are sealed with the new password. Older backups keep the password they were made with.</source>
        <translation>新的備份會以新密碼加密。較舊的備份保留建立時的密碼。</translation>
    </message>
    <message id="syncPasswordNeedsFolder">
        <source>Sync uses the backup password too, and its folder can't be reached now. Connect it and try again.</source>
        <translation>同步也使用備份密碼，但目前無法存取其資料夾。請連接後再試。</translation>
    </message>
    <message id="syncBackupPasswordBehind">
        <source>Sync now uses the new password, but backups still use the old one. Try changing the password again.</source>
        <translation>同步已使用新密碼，但備份仍使用舊密碼。請再次變更密碼。</translation>
    </message>
    <message id="syncSection">
        <source>Sync</source>
        <translation>同步</translation>
    </message>
    <message id="syncPasswordChangedNote">
        <source>Your other computers ask for the new password the next time they sync.</source>
        <translation>你的其他電腦下次同步時會要求輸入新密碼。</translation>
    </message>
    <message id="offsiteRemoveMessage">
        <source>pelk stops backing up to this folder. The backups in it stay where they are.</source>
        <translation>pelk 將停止備份到此資料夾。其中的備份會保留。</translation>
    </message>
    <message id="offsitePanelMessage">
        <source>Choose a folder on another disk for a second copy of your backups.</source>
        <translation>請在另一個磁碟上選擇資料夾，存放備份的第二份副本。</translation>
    </message>
    <message id="offsiteSameVolume">
        <source>This folder is on the same disk as your drawer, so it won't help if the disk fails.</source>
        <translation>此資料夾與抽屜在同一個磁碟上，磁碟故障時無法提供保護。</translation>
    </message>
    <message id="offsiteUseAnyway">
        <source>Use Anyway</source>
        <translation>仍然使用</translation>
    </message>
    <message id="offsiteChange">
        <source>Choose Another…</source>
        <translation>選擇其他…</translation>
    </message>
    <message id="offsiteRejectedTitle">
        <source>pelk Can't Back Up to This Folder</source>
        <translation>pelk 無法備份到此資料夾</translation>
    </message>
    <message id="exportTitle">
        <source>Export Password</source>
        <translation>匯出密碼</translation>
    </message>
    <message id="exportMessage">
        <source>Choose a password for the archive. You need it to open the archive again.</source>
        <translation>請為封存檔設定密碼。再次開啟時需要此密碼。</translation>
    </message>
    <message id="exportDoneTitle">
        <source>Export Complete</source>
        <translation>匯出完成</translation>
    </message>
    <message id="exportDoneMessage">
        <source>Your cards were saved to “%@”.</source>
        <translation>你的卡片已儲存至「%@」。</translation>
    </message>
    <message id="portableLossTitle">
        <source>Some Attachments Can't Be Read</source>
        <translation>部分附件無法讀取</translation>
    </message>
    <message id="portableLossContinue">
        <source>Export Without Them</source>
        <translation>不含這些項目匯出</translation>
    </message>
    <message id="restoreAllNeedsFolder">
        <source>The sync folder can't be reached, so every computer can't be restored now.</source>
        <translation>無法存取同步資料夾，目前無法還原所有電腦。</translation>
    </message>
    <message id="restoreAllSyncOff">
        <source>Sync was turned off, so every computer can't be restored now.</source>
        <translation>同步已關閉，目前無法還原所有電腦。</translation>
    </message>
    <message id="syncBackupUnfinishedTitle">
        <source>No Backup Was Made</source>
        <translation>未建立備份</translation>
    </message>
    <message id="restoreAllBackupUnfinished">
        <source>pelk couldn't back up your current cards first. Restore anyway?</source>
        <translation>pelk 無法先備份目前的卡片。仍要還原嗎？</translation>
    </message>
    <message id="syncRestoreAnyway">
        <source>Restore Anyway</source>
        <translation>仍然還原</translation>
    </message>
    <message id="restoreAllBackingUpTitle">
        <source>Backing Up First…</source>
        <translation>正在先行備份…</translation>
    </message>
    <message id="restoreAllBackingUpMessage">
        <source>Your current cards are backed up before every computer is restored.</source>
        <translation>還原所有電腦前，會先備份目前的卡片。</translation>
    </message>
    <message id="restoreBackingUpMessage">
        <source>Your current cards are backed up before they are replaced.</source>
        <translation>取代前，會先備份目前的卡片。</translation>
    </message>
    <message id="lockedToDrop">
        <source>Unlock pelk to drop here</source>
        <translation>請先解鎖 pelk 再拖放到這裡</translation>
    </message>
    <message id="finishWritingFirst">
        <source>Finish what you're writing first</source>
        <translation>請先完成正在編寫的內容</translation>
    </message>
    <message id="removedFile">
        <source>Removed “%@”</source>
        <translation>已移除「%@」</translation>
    </message>
    <message id="removedText">
        <source>Removed the text</source>
        <translation>已移除文字</translation>
    </message>
    <message id="savedDrop">
        <source>Saved %1$@ to %2$@</source>
        <translation>已將%1$@儲存到%2$@</translation>
    </message>
    <message id="savedDrop.2">
        <source>Saved %1$@ and %2$@ to %3$@</source>
        <translation>已將%1$@和%2$@儲存到%3$@</translation>
    </message>
    <message id="newCardNamed">
        <source>Saved as new card “%@”</source>
        <translation>已儲存為新卡片「%@」</translation>
    </message>
    <message id="couldNotSave">
        <source>Couldn't save</source>
        <translation>無法儲存</translation>
    </message>
    <message id="alreadyInScratch">
        <source>Already in Scratch</source>
        <translation>已在暫存區中</translation>
    </message>
    <message id="cardNeedsTitle">
        <source>A card needs a title</source>
        <translation>卡片需要標題</translation>
    </message>
    <message id="storageTextTooLarge">
        <source>That text is too long to store</source>
        <translation>這段文字太長，無法儲存</translation>
    </message>
    <message id="dropTooManyFiles" numerus="yes">
        <source>One drop takes at most %lld files</source>
        <translation>
            <numerusform>一次拖放最多只能放入 %lld 個檔案</numerusform>
        </translation>
    </message>
    <message id="dropDidNotArrive">
        <source>The dragged text didn't come through; it may be too long</source>
        <translation>拖曳的文字沒有傳過來，可能太長了</translation>
    </message>
    <message id="dropHoldsNothing">
        <source>There's no text or file in that drop</source>
        <translation>這次拖放中沒有文字或檔案</translation>
    </message>
    <message id="cardDeletedElsewhere">
        <source>This card was deleted elsewhere · Save to keep it as a new card</source>
        <translation>這張卡片已在別處刪除 · 儲存即可另存為新卡片</translation>
    </message>
    <message id="couldNotSaveCard">
        <source>Couldn't save the card</source>
        <translation>無法儲存卡片</translation>
    </message>
    <message id="created">
        <source>Created %@</source>
        <translation>已建立 %@</translation>
    </message>
    <message id="saved">
        <source>Saved %@</source>
        <translation>已儲存 %@</translation>
    </message>
    <message id="armDiscardChanges">
        <source>Press Esc again to discard your changes</source>
        <translation>再按一次 Esc 以捨棄變更</translation>
    </message>
    <message id="armMoveThisCardToTrash">
        <source>Press again to move this card to the trash</source>
        <translation>再按一次即可將這張卡片移到垃圾桶</translation>
    </message>
    <message id="fieldFavoriteOnSave">
        <source>Field becomes a favorite when saved</source>
        <translation>儲存後此欄位會加入最愛</translation>
    </message>
    <message id="notFieldFavoriteOnSave">
        <source>Field stops being a favorite when saved</source>
        <translation>儲存後此欄位會移出最愛</translation>
    </message>
    <message id="favoriteOnSave">
        <source>Card becomes a favorite when saved</source>
        <translation>儲存後卡片會加入最愛</translation>
    </message>
    <message id="notFavoriteOnSave">
        <source>Card stops being a favorite when saved</source>
        <translation>儲存後卡片會移出最愛</translation>
    </message>
    <message id="hiddenByDefault">
        <source>Hidden by default</source>
        <translation>預設隱藏</translation>
    </message>
    <message id="shownByDefault">
        <source>Shown by default</source>
        <translation>預設顯示</translation>
    </message>
    <message id="fieldTypeIsNow">
        <source>Type: %@</source>
        <translation>類型：%@</translation>
    </message>
    <message id="kept">
        <source>Kept %@</source>
        <translation>已保存 %@</translation>
    </message>
    <message id="modelStopped">
        <source>Stopped reading the note</source>
        <translation>已停止讀取筆記</translation>
    </message>
    <message id="armDiscardCapture">
        <source>Press Esc again to throw this away</source>
        <translation>再按一次 Esc 以捨棄這段內容</translation>
    </message>
    <message id="scratchEditEmpty">
        <source>A scratch note can't be empty</source>
        <translation>暫存筆記不能是空的</translation>
    </message>
    <message id="scratchEdited">
        <source>Scratch note saved</source>
        <translation>已儲存暫存筆記</translation>
    </message>
    <message id="scratchFileNotEditable">
        <source>Files in Scratch can't be edited as text</source>
        <translation>暫存區的檔案無法當作文字編輯</translation>
    </message>
    <message id="unappendedDrop">
        <source>Text for %@ wasn't added; it's on the capture screen</source>
        <translation>要加入 %@ 的文字未加入，已放在擷取畫面</translation>
    </message>
    <message id="settingsLanguage">
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message id="settingsShowPelkIn">
        <source>Show pelk in</source>
        <translation>pelk 顯示語言</translation>
    </message>
    <message id="followTheSystem">
        <source>Follow the system</source>
        <translation>跟隨系統</translation>
    </message>
    <message id="settingsLanguageNote">
        <source>The language of menus, the panel and this window.</source>
        <translation>選單、面板與此視窗使用的語言。</translation>
    </message>
    <message id="settingsShortcut">
        <source>Shortcuts</source>
        <translation>快速鍵</translation>
    </message>
    <message id="settingsOpenPelk">
        <source>Open pelk</source>
        <translation>打開 pelk</translation>
    </message>
    <message id="settingsTopEdge">
        <source>Top edge</source>
        <translation>螢幕頂端</translation>
    </message>
    <message id="settingsTopEdgeToggle">
        <source>Open pelk from the top edge</source>
        <translation>向螢幕頂端捲動以打開 pelk</translation>
    </message>
    <message id="settingsTopEdgeNote">
        <source>Scroll down with the pointer at the top of the screen to open the panel.</source>
        <translation>指標位於螢幕頂端時向下捲動即可打開面板。</translation>
    </message>
    <message id="settingsNativeWaylandNote">
        <source>pelk runs as a native Wayland program here, so the top edge cannot open the panel and global keys work only where the desktop binds them itself. Started with XWayland running and QT_QPA_PLATFORM unset, pelk runs through XWayland.</source>
        <translation>pelk 在此以原生 Wayland 程式執行，因此螢幕頂端無法打開面板，全域快速鍵也只在桌面環境自行綁定時才有效。若啟動時 XWayland 正在執行且未設定 QT_QPA_PLATFORM，pelk 會透過 XWayland 執行。</translation>
    </message>
    <message id="settingsLoginItem">
        <source>Start at login</source>
        <translation>登入時啟動</translation>
    </message>
    <message id="onboardingRestart">
        <source>Show the guide again</source>
        <translation>再次顯示導覽</translation>
    </message>
    <message id="onboardingRestartNote">
        <source>Walks you through pelk once more, with sample cards.</source>
        <translation>以範例卡片再次帶你認識 pelk。</translation>
    </message>
    <message id="updatesSection">
        <source>Updates</source>
        <translation>更新</translation>
    </message>
    <message id="settingsVersion">
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message id="reportProblemButton">
        <source>Report a problem…</source>
        <translation>回報問題…</translation>
    </message>
    <message id="reportProblemNote">
        <source>Or write to %@.</source>
        <translation>或寫信至 %@。</translation>
    </message>
    <message id="reportProblemCopied">
        <source>No mail app opened the report, so it was copied. Please paste it into a mail to %@.</source>
        <translation>沒有郵件程式能打開回報，因此已拷貝。請貼到寄給 %@ 的郵件中。</translation>
    </message>
    <message id="settingsTheme">
        <source>Theme</source>
        <translation>主題</translation>
    </message>
    <message id="settingsDrawPelkIn">
        <source>Draw pelk in</source>
        <translation>pelk 外觀</translation>
    </message>
    <message id="themeLight">
        <source>Light</source>
        <translation>淺色</translation>
    </message>
    <message id="themeDark">
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message id="settingsThemeNote">
        <source>Follow the system to switch with the desktop's dark mode.</source>
        <translation>跟隨系統即可隨桌面的深色模式切換。</translation>
    </message>
    <message id="settingsSize">
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message id="settingsInterfaceSize">
        <source>Interface size</source>
        <translation>介面大小</translation>
    </message>
    <message id="settingsSizeNote">
        <source>Text and controls of every pelk window grow with it.</source>
        <translation>所有 pelk 視窗的文字與控制項都會隨之放大。</translation>
    </message>
    <message id="settingsLock">
        <source>App lock</source>
        <translation>App 鎖定</translation>
    </message>
    <message id="settingsLockAfter">
        <source>Lock after</source>
        <translation>鎖定時間</translation>
    </message>
    <message id="settingsLockNote">
        <source>While locked, pelk asks for your login password before showing any card.</source>
        <translation>鎖定時，pelk 會先要求登入密碼才顯示卡片。</translation>
    </message>
    <message id="settingsClipboard">
        <source>Clipboard</source>
        <translation>剪貼簿</translation>
    </message>
    <message id="settingsClipboardToggle">
        <source>Clear copied secrets</source>
        <translation>清除拷貝的機密</translation>
    </message>
    <message id="settingsAfter">
        <source>After</source>
        <translation>時間</translation>
    </message>
    <message id="seconds">
        <source>%lld seconds</source>
        <translation>%lld 秒</translation>
    </message>
    <message id="settingsClipboardNote">
        <source>Sensitive values leave the clipboard after this time, if nothing else was copied since.</source>
        <translation>若之後未拷貝其他內容，敏感值會在此時間後從剪貼簿清除。</translation>
    </message>
    <message id="settingsRecentFiles">
        <source>Recent files</source>
        <translation>最近的檔案</translation>
    </message>
    <message id="settingsRecentFilesToggle">
        <source>List recent files in the panel</source>
        <translation>在面板中列出最近的檔案</translation>
    </message>
    <message id="settingsRecentFilesWhere">
        <source>From</source>
        <translation>來源</translation>
    </message>
    <message id="settingsRecentFilesNote">
        <source>pelk only lists files; it never reads or uploads them.</source>
        <translation>pelk 只列出檔案，不會讀取或上傳。</translation>
    </message>
    <message id="sourceDownloads">
        <source>Downloads</source>
        <translation>下載項目</translation>
    </message>
    <message id="recentFolderNeedsAuthorization">
        <source>pelk can no longer reach this folder.</source>
        <translation>pelk 無法再存取此檔案夾。</translation>
    </message>
    <message id="recentFolderReauthorize">
        <source>Choose Again…</source>
        <translation>重新選擇…</translation>
    </message>
    <message id="settingsBackup">
        <source>Export and import</source>
        <translation>輸出與輸入</translation>
    </message>
    <message id="settingsExport">
        <source>Export…</source>
        <translation>輸出…</translation>
    </message>
    <message id="settingsImport">
        <source>Import…</source>
        <translation>輸入…</translation>
    </message>
    <message id="settingsBackupNote">
        <source>An export is one file, sealed with a password you choose.</source>
        <translation>輸出是一個以你選擇的密碼封存的檔案。</translation>
    </message>
    <message id="settingsAutomaticBackup">
        <source>Automatic backups</source>
        <translation>自動備份</translation>
    </message>
    <message id="settingsAutomaticBackupToggle">
        <source>Back up automatically</source>
        <translation>自動備份</translation>
    </message>
    <message id="settingsAutomaticBackupNote">
        <source>Backups are sealed with the backup password and kept with their history.</source>
        <translation>備份以備份密碼封存，並保留歷史紀錄。</translation>
    </message>
    <message id="syncBeta">
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message id="syncTurnOnButton">
        <source>Turn On Sync…</source>
        <translation>開啟同步…</translation>
    </message>
    <message id="syncNote">
        <source>Keeps your cards the same on your computers through a shared folder.</source>
        <translation>透過共用檔案夾讓你各台電腦上的卡片保持一致。</translation>
    </message>
    <message id="settingsRecordShortcut">
        <source>Record Shortcut</source>
        <translation>錄製快速鍵</translation>
    </message>
    <message id="settingsResetShortcut">
        <source>Reset to %@</source>
        <translation>重設為 %@</translation>
    </message>
    <message id="settingsPressAShortcut">
        <source>Press a shortcut</source>
        <translation>按下快速鍵</translation>
    </message>
    <message id="settingsEscToCancel">
        <source>to cancel</source>
        <translation>取消</translation>
    </message>
    <message id="settingsDeleteToClear">
        <source>to clear</source>
        <translation>清除</translation>
    </message>
    <message id="settingsLockToggle">
        <source>Lock pelk</source>
        <translation>鎖定 pelk</translation>
    </message>
    <message id="settingsLoginItemToggle">
        <source>Open pelk at login</source>
        <translation>登入時打開 pelk</translation>
    </message>
    <message id="settingsLoginItemApproval">
        <source>Your desktop has to allow pelk to start at login.</source>
        <translation>桌面需要允許 pelk 在登入時啟動。</translation>
    </message>
    <message id="settingsLoginItemOpenSettings">
        <source>Open Settings</source>
        <translation>打開設定</translation>
    </message>
    <message id="settingsLoginItemFailed">
        <source>Could not change starting at login:</source>
        <translation>無法變更登入時啟動：</translation>
    </message>
    <message id="updatesCheckAutomatically">
        <source>Check for updates automatically</source>
        <translation>自動檢查更新</translation>
    </message>
    <message id="updatesDownloadAutomatically">
        <source>Download updates automatically</source>
        <translation>自動下載更新</translation>
    </message>
    <message id="updatesNote">
        <source>Updates are signed and installed when pelk next starts.</source>
        <translation>更新經過簽署，並在下次啟動 pelk 時安裝。</translation>
    </message>
    <message id="backupNeedsPasswordWarning">
        <source>Choose a backup password to start backing up.</source>
        <translation>請選擇備份密碼以開始備份。</translation>
    </message>
    <message id="chooseBackupPasswordButton">
        <source>Choose Backup Password…</source>
        <translation>選擇備份密碼…</translation>
    </message>
    <message id="offsiteAdd">
        <source>Add Another Folder…</source>
        <translation>加入其他檔案夾…</translation>
    </message>
    <message id="backUpNowButton">
        <source>Back Up Now</source>
        <translation>立即備份</translation>
    </message>
    <message id="changeBackupPasswordButton">
        <source>Change Password…</source>
        <translation>更改密碼…</translation>
    </message>
    <message id="restoreFromAutomaticButton">
        <source>Restore…</source>
        <translation>回復…</translation>
    </message>
    <message id="offsitePending">
        <source>%@ takes the new password when it is next connected.</source>
        <translation>%@ 下次連接時會採用新密碼。</translation>
    </message>
    <message id="backupShowFolder">
        <source>Show Folder</source>
        <translation>顯示檔案夾</translation>
    </message>
    <message id="offsiteDisconnected">
        <source>Not connected</source>
        <translation>未連接</translation>
    </message>
    <message id="offsiteStateNotFound">
        <source>Not found</source>
        <translation>找不到</translation>
    </message>
    <message id="backupStateFailed">
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
    <message id="backupStateUnresponsive">
        <source>Not responding</source>
        <translation>沒有回應</translation>
    </message>
    <message id="backupStateFirst">
        <source>First backup…</source>
        <translation>第一次備份…</translation>
    </message>
    <message id="backupStatusRunning">
        <source>Backing up…</source>
        <translation>正在備份…</translation>
    </message>
    <message id="backupStateChangingPassword">
        <source>Changing password…</source>
        <translation>正在更改密碼…</translation>
    </message>
    <message id="offsiteStatePending">
        <source>Waiting for new password</source>
        <translation>等待新密碼</translation>
    </message>
    <message id="backupStateNever">
        <source>Not backed up yet</source>
        <translation>尚未備份</translation>
    </message>
    <message id="backupStateDone">
        <source>Backed up</source>
        <translation>已備份</translation>
    </message>
    <message id="offsiteDetailCopied">
        <source>%@ copied</source>
        <translation>已拷貝 %@</translation>
    </message>
    <message id="backupDetailLast">
        <source>last %@</source>
        <translation>上次 %@</translation>
    </message>
    <message id="backupDetailSize">
        <source>%@</source>
        <translation>%@</translation>
    </message>
    <message id="backupDetailChecked">
        <source>not fully checked yet</source>
        <translation>尚未完整檢查</translation>
    </message>
    <message id="backupDetailChecked.2">
        <source>checked %@</source>
        <translation>已檢查 %@</translation>
    </message>
    <message id="backupDetailUnchecked">
        <source>%@ unchecked</source>
        <translation>%@ 未檢查</translation>
    </message>
    <message id="offsiteDetailCloudOnly">
        <source>%lld files only in the cloud</source>
        <translation>%lld 個檔案只在雲端</translation>
    </message>
    <message id="offsiteDownloadFailed">
        <source>%lld files could not be downloaded from the cloud.</source>
        <translation>%lld 個檔案無法從雲端下載。</translation>
    </message>
    <message id="backupStatusFailed">
        <source>The last backup failed: %@</source>
        <translation>上次備份失敗：%@</translation>
    </message>
    <message id="backupDegraded">
        <source>%lld attachments were missing or damaged in the last backup.</source>
        <translation>上次備份中有 %lld 個附件遺失或損壞。</translation>
    </message>
    <message id="backupUnrepairable">
        <source>%lld stored files cannot be repaired.</source>
        <translation>%lld 個儲存的檔案無法修復。</translation>
    </message>
    <message id="backupCleanupPaused">
        <source>Clean-up is paused: %lld snapshots cannot be read.</source>
        <translation>清理已暫停：%lld 個快照無法讀取。</translation>
    </message>
    <message id="allCardsFooter">
        <source>↩ open · ↑↓ select · Ctrl+Alt+↑↓ move</source>
        <translation>↩ 開啟 · ↑↓ 選擇 · Ctrl+Alt+↑↓ 移動</translation>
    </message>
    <message id="templatesFooter">
        <source>↩ start a card · ↑↓ select</source>
        <translation>↩ 建立卡片 · ↑↓ 選擇</translation>
    </message>
    <message id="templateBlankDetail">
        <source>An empty card</source>
        <translation>空白卡片</translation>
    </message>
    <message id="trashFooter">
        <source>↩ restore · Ctrl+Alt+Backspace delete · Ctrl+Shift+Backspace empty trash</source>
        <translation>↩ 復原 · Ctrl+Alt+Backspace 刪除 · Ctrl+Shift+Backspace 清空垃圾桶</translation>
    </message>
    <message id="armedToPurge">
        <source>Press again to delete for good</source>
        <translation>再按一次以永久刪除</translation>
    </message>
    <message id="deletedAgo">
        <source>Deleted %@</source>
        <translation>刪除於%@</translation>
    </message>
    <message id="cardFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</source>
        <translation>↩ 複製檔案 · Ctrl+O 開啟 · Alt+↩ 放到剪貼簿 · space 預覽 · Ctrl+Backspace 刪除</translation>
    </message>
    <message id="cardFooterFields">
        <source>↩ copy · Ctrl+E edit · Ctrl+Backspace delete</source>
        <translation>↩ 拷貝 · Ctrl+E 編輯 · Ctrl+Backspace 刪除</translation>
    </message>
    <message id="cardFooterEmpty">
        <source>Ctrl+E edit · Ctrl+N add a field</source>
        <translation>Ctrl+E 編輯 · Ctrl+N 新增欄位</translation>
    </message>
    <message id="cardFooterOnOpenableField">
        <source>↩ copy · Ctrl+O %@ · Ctrl+E edit</source>
        <translation>↩ 拷貝 · Ctrl+O %@ · Ctrl+E 編輯</translation>
    </message>
    <message id="scratchFooterOnText">
        <source>↩ copy · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</source>
        <translation>↩ 拷貝 · Ctrl+Alt+↑↓ 移動 · Ctrl+Backspace 刪除</translation>
    </message>
    <message id="scratchFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</source>
        <translation>↩ 複製檔案 · Ctrl+O 開啟 · Alt+↩ 放到剪貼簿 · Ctrl+Alt+↑↓ 移動 · Ctrl+Backspace 刪除</translation>
    </message>
    <message id="revealHint">
        <source>Ctrl+R show for %@ s</source>
        <translation>Ctrl+R 顯示 %@ 秒</translation>
    </message>
    <message id="syncOverwritten">
        <source>Replaced by sync: %@</source>
        <translation>已被同步取代:%@</translation>
    </message>
    <message id="syncOverwrittenHidden">
        <source>Replaced by sync: a hidden value</source>
        <translation>已被同步取代:隱藏的值</translation>
    </message>
    <message id="syncOverwrittenRestore">
        <source>Restore</source>
        <translation>復原</translation>
    </message>
    <message id="syncOverwrittenDismiss">
        <source>Dismiss</source>
        <translation>略過</translation>
    </message>
    <message id="dropOntoDraft">
        <source>Drop to add the files to this card</source>
        <translation>放開以將檔案加入這張卡片</translation>
    </message>
    <message id="fileWaitsForSave">
        <source>%@ · saved with the card</source>
        <translation>%@ · 隨卡片一起儲存</translation>
    </message>
    <message id="accessibilityRemove">
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message id="scratchpadTitle">
        <source>SCRATCHPAD</source>
        <translation>便條紙</translation>
    </message>
    <message id="scratchpadNote">
        <source>Jot anything here. It is encrypted and saved as you type.</source>
        <translation>隨手記下任何內容，輸入時即加密儲存。</translation>
    </message>
    <message id="scratchpadUnavailable">
        <source>The scratchpad can't be opened right now. Your text is safe; pelk will try again next time.</source>
        <translation>目前無法開啟便條紙。你的文字安然無恙，下次會再試一次。</translation>
    </message>
    <message id="scratchpadFooter">
        <source>Ctrl+S keep in a card · Ctrl+Shift+↩ put in Scratch · Ctrl+Alt+C copy · Ctrl+Shift+T pin · Ctrl+Shift+Backspace clear</source>
        <translation>Ctrl+S 存成卡片 · Ctrl+Shift+↩ 放進暫存區 · Ctrl+Alt+C 拷貝 · Ctrl+Shift+T 釘選 · Ctrl+Shift+Backspace 清除</translation>
    </message>
    <message id="scratchpadFooterShort">
        <source>Ctrl+S keep · Ctrl+Alt+C copy</source>
        <translation>Ctrl+S 保存 · Ctrl+Alt+C 拷貝</translation>
    </message>
    <message id="scratchpadSetAside">
        <source>The old scratchpad couldn't be read and was kept as “%1$@”</source>
        <translation>舊的便條紙無法讀取，已保留為「%1$@」</translation>
    </message>
    <message id="scratchpadCouldNotSave">
        <source>Couldn't save the scratchpad</source>
        <translation>無法儲存便條紙</translation>
    </message>
    <message id="scratchpadNothing">
        <source>Nothing to take: the text is empty</source>
        <translation>沒有可取用的文字</translation>
    </message>
    <message id="scratchpadPutInScratch">
        <source>Put in Scratch</source>
        <translation>已放進暫存區</translation>
    </message>
    <message id="scratchpadClearArmed">
        <source>Ctrl+Shift+Backspace again to clear the scratchpad</source>
        <translation>再按一次 Ctrl+Shift+Backspace 清除便條紙</translation>
    </message>
    <message id="scratchpadCleared">
        <source>Cleared · Ctrl+Z brings it back</source>
        <translation>已清除 · Ctrl+Z 可復原</translation>
    </message>
    <message id="scratchpadPinned">
        <source>Pinned above other windows</source>
        <translation>已釘選在其他視窗上方</translation>
    </message>
    <message id="scratchpadUnpinned">
        <source>No longer pinned</source>
        <translation>已取消釘選</translation>
    </message>
    <message id="popOutFooter">
        <source>Ctrl+Alt+C copy all · Ctrl+Shift+T pin</source>
        <translation>Ctrl+Alt+C 全部拷貝 · Ctrl+Shift+T 釘選</translation>
    </message>
    <message id="findPlaceholder">
        <source>Find</source>
        <translation>尋找</translation>
    </message>
    <message id="listSeparator">
        <source>, </source>
        <translation>、</translation>
    </message>
    <message id="syncAdoptMessage">
        <source>The sync password was changed on another device. Enter the new password to keep syncing.</source>
        <translation>同步密碼已在另一台裝置上變更。請輸入新密碼以繼續同步。</translation>
    </message>
    <message id="syncDiagnosticsCopy">
        <source>Copy</source>
        <translation>拷貝</translation>
    </message>
    <message id="syncDiagnosticsMessage">
        <source>This report holds no passwords or card contents. Copy it and send it to %@ if you need help.</source>
        <translation>此報告不含密碼或卡片內容。如需協助，請拷貝並傳送至 %@。</translation>
    </message>
    <message id="syncDiagnosticsTitle">
        <source>Sync Diagnostics</source>
        <translation>同步診斷</translation>
    </message>
    <message id="syncFailed">
        <source>Sync could not continue: %@</source>
        <translation>同步無法繼續：%@</translation>
    </message>
    <message id="syncFolderMissing">
        <source>The sync folder cannot be found.</source>
        <translation>找不到同步檔案夾。</translation>
    </message>
    <message id="syncFolderNotReady">
        <source>The sync folder is not ready yet. Wait until it has finished downloading, then try again.</source>
        <translation>同步檔案夾尚未就緒。請等待下載完成後再試一次。</translation>
    </message>
    <message id="syncFolderNotResponding">
        <source>The sync folder is not responding.</source>
        <translation>同步檔案夾沒有回應。</translation>
    </message>
    <message id="syncFolderNotWritable">
        <source>pelk cannot write to this folder.</source>
        <translation>pelk 無法寫入此檔案夾。</translation>
    </message>
    <message id="syncFolderTimedOut">
        <source>The sync folder took too long to answer.</source>
        <translation>同步檔案夾回應逾時。</translation>
    </message>
    <message id="syncGroupMissing">
        <source>The sync group's file is missing from the sync folder, so this computer does not sync. It may still be arriving: wait until the folder has finished downloading. If it was removed, turn sync off here and set it up again in another folder to start a new group, then join it from your other computers.</source>
        <translation>同步檔案夾中缺少同步群組的檔案，因此這部電腦沒有同步。檔案可能仍在下載中：請等待檔案夾下載完成。如果檔案已被移除，請在這裡關閉同步，並在其他檔案夾重新設定以建立新群組，再從您的其他電腦加入。</translation>
    </message>
    <message id="syncGroupDamaged">
        <source>In the sync folder, the group file is damaged; pelk keeps syncing with what it knows of the group.</source>
        <translation>同步檔案夾中的群組檔案已損毀；pelk 會依已知的群組資料繼續同步。</translation>
    </message>
    <message id="syncGroupFileDamaged">
        <source>The sync group’s file in this folder is damaged. A computer already in the group writes it again the next time it syncs; try again then. If no computer syncs in that group any more, set up sync in another folder to start a new group.</source>
        <translation>此檔案夾中同步群組的檔案已損毀。已在群組中的電腦下次同步時會重新寫入它，請屆時再試一次。如果已沒有電腦在該群組中同步，請在其他檔案夾設定同步以建立新群組。</translation>
    </message>
    <message id="syncGroupFileMissing">
        <source>The sync group in this folder has no group file. It may still be arriving: wait until the folder has finished downloading, then try again. If it was removed, nobody can join that group and its computers no longer sync: on a computer that has the cards, turn sync off and set it up again in another folder to start a new group, then join it from the others.</source>
        <translation>此檔案夾中的同步群組沒有群組檔案。它可能仍在下載中：請等待檔案夾下載完成後再試一次。如果檔案已被移除，就無法加入該群組，群組中的電腦也不再同步：請在存有卡片的電腦上關閉同步，並在其他檔案夾重新設定以建立新群組，再從其他電腦加入。</translation>
    </message>
    <message id="syncJoinBesideDamaged" numerus="yes">
        <source>%lld other sync groups in this folder have a damaged file and are not offered. If your other computers sync in one of them, cancel and try again after one of them has synced: it writes the file again.</source>
        <translation>
            <numerusform>此檔案夾中另有 %lld 個同步群組的檔案已損毀，無法加入。如果你的其他電腦在其中同步，請取消，並在其中一台電腦同步後再試一次：它會重新寫入檔案。</numerusform>
        </translation>
    </message>
    <message id="syncJoinBesideMissing" numerus="yes">
        <source>%lld other sync groups in this folder have no group file and are not offered: the files may still be arriving, or were removed. If your other computers sync in one of them, cancel and try again once the folder has finished downloading.</source>
        <translation>
            <numerusform>此檔案夾中另有 %lld 個同步群組沒有群組檔案，無法加入：檔案可能仍在下載中，或已被移除。如果你的其他電腦在其中同步，請取消，並在檔案夾下載完成後再試一次。</numerusform>
        </translation>
    </message>
    <message id="syncWaitingOnDamaged">
        <source>A file from %1$@ arrived damaged. pelk waits for that computer to write it again until %2$@, then goes on without it.</source>
        <translation>來自 %1$@ 的檔案送達時已損毀。pelk 會等待該電腦重新寫入，直到 %2$@，之後便不再等待它而繼續同步。</translation>
    </message>
    <message id="syncJoinHeldByDamage">
        <source>The description of %1$@ in the sync folder arrived damaged. This computer can join once that computer has written it again, or after %2$@.</source>
        <translation>同步檔案夾中 %1$@ 的描述檔送達時已損毀。待該電腦重新寫入後，或在 %2$@ 之後，這台電腦即可加入。</translation>
    </message>
    <message id="syncLinkInFolder">
        <source>A link stands in place of a folder of this device in the sync folder; pelk writes nothing through it. Remove the link to go on syncing.</source>
        <translation>同步檔案夾中，本裝置的某個檔案夾被換成了連結；pelk 不會經由它寫入任何內容。請移除該連結以繼續同步。</translation>
    </message>
    <message id="syncIdentityForked">
        <source>This device's sync identity was copied to another device.</source>
        <translation>此裝置的同步身分已被拷貝到另一台裝置。</translation>
    </message>
    <message id="syncKeyMissing">
        <source>The sync key is missing. Turn sync off and on again.</source>
        <translation>缺少同步密鑰。請關閉後重新開啟同步。</translation>
    </message>
    <message id="syncOldPasswordStillOpens">
        <source>The old sync password still opens the group on: %@</source>
        <translation>舊的同步密碼仍可在以下裝置開啟群組：%@</translation>
    </message>
    <message id="syncOwnFilesMissing">
        <source>Some of this device's sync files are missing from the sync folder.</source>
        <translation>同步檔案夾中缺少此裝置的部分同步檔案。</translation>
    </message>
    <message id="syncPasswordRepeat">
        <source>Enter the password again.</source>
        <translation>請再次輸入密碼。</translation>
    </message>
    <message id="syncPasswordsDiffer">
        <source>The two passwords differ.</source>
        <translation>兩次輸入的密碼不同。</translation>
    </message>
    <message id="syncRestoreBackingUp">
        <source>Another device restored every device. Backing up this drawer first…</source>
        <translation>另一台裝置已還原所有裝置。正在先備份此抽屜…</translation>
    </message>
    <message id="syncRestoreBackupFailed">
        <source>Another device restored every device, but the backup of this drawer did not finish.</source>
        <translation>另一台裝置已還原所有裝置，但此抽屜的備份未完成。</translation>
    </message>
    <message id="syncRestoreConflict">
        <source>A restore of every device conflicts with another one.</source>
        <translation>所有裝置的還原與另一個還原衝突。</translation>
    </message>
    <message id="syncRestoreNeedsBackup">
        <source>Another device restored every device. Turn on automatic backup to take it here.</source>
        <translation>另一台裝置已還原所有裝置。請開啟自動備份以在此套用。</translation>
    </message>
    <message id="syncRestoreUnverified">
        <source>A restore of every device could not be verified.</source>
        <translation>無法驗證所有裝置的還原。</translation>
    </message>
    <message id="syncRestoredMessage">
        <source>Your cards were replaced by the restored ones. A backup of the earlier cards was made first.</source>
        <translation>您的卡片已被還原的卡片取代。先前的卡片已先備份。</translation>
    </message>
    <message id="syncTurnOffButton">
        <source>Turn Off</source>
        <translation>關閉</translation>
    </message>
    <message id="syncTurnOffFailed">
        <source>Sync could not be turned off.</source>
        <translation>無法關閉同步。</translation>
    </message>
    <message id="syncTurnOffMessage">
        <source>Your cards stay on this device. The other devices keep syncing.</source>
        <translation>您的卡片會保留在此裝置上。其他裝置會繼續同步。</translation>
    </message>
    <message id="syncTurnOffTitle">
        <source>Turn off sync on this device?</source>
        <translation>要在此裝置上關閉同步嗎？</translation>
    </message>
    <message id="syncUnknownDevice">
        <source>an unknown device</source>
        <translation>不明裝置</translation>
    </message>
    <message id="syncWrongGroup">
        <source>The sync folder holds another sync group.</source>
        <translation>同步檔案夾中是另一個同步群組。</translation>
    </message>
    <message id="syncWrongPassword">
        <source>The password does not open this sync group.</source>
        <translation>此密碼無法開啟此同步群組。</translation>
    </message>
    <message id="syncNewerGroup">
        <source>A newer sync group exists in the sync folder.</source>
        <translation>同步檔案夾中有較新的同步群組。</translation>
    </message>
    <message id="syncNewerGroupUpdate">
        <source>A newer sync group exists in the sync folder. Update pelk to join it.</source>
        <translation>同步檔案夾中有較新的同步群組。請更新 pelk 以加入。</translation>
    </message>
    <message id="syncBackupUnfinishedMessage">
        <source>The backup of this drawer did not finish. Merge its cards into the sync group anyway?</source>
        <translation>此抽屜的備份未完成。仍要將其卡片合併到同步群組嗎？</translation>
    </message>
    <message id="syncCreateMessage">
        <source>Enter your backup password. It becomes the sync password of the new group.</source>
        <translation>請輸入您的備份密碼。它將成為新群組的同步密碼。</translation>
    </message>
    <message id="syncCreateTitle">
        <source>Start syncing</source>
        <translation>開始同步</translation>
    </message>
    <message id="syncJoinButton">
        <source>Join</source>
        <translation>加入</translation>
    </message>
    <message id="syncJoinMessage">
        <source>This folder already holds a sync group. Enter its sync password to join it.</source>
        <translation>此檔案夾中已有同步群組。請輸入其同步密碼以加入。</translation>
    </message>
    <message id="syncJoinTitle">
        <source>Join the sync group</source>
        <translation>加入同步群組</translation>
    </message>
    <message id="syncMergeAnyway">
        <source>Merge Anyway</source>
        <translation>仍要合併</translation>
    </message>
    <message id="syncMergeWarning">
        <source>The cards on this computer will be merged with the cards of the sync group. A backup is made first.</source>
        <translation>此電腦上的卡片將與同步群組的卡片合併。會先進行備份。</translation>
    </message>
    <message id="syncNeedsBackup">
        <source>Turn on automatic backup first: its password is also the sync password.</source>
        <translation>請先開啟自動備份：其密碼也是同步密碼。</translation>
    </message>
    <message id="syncNotBackupPassword">
        <source>This is not your backup password. The sync password must be the backup password.</source>
        <translation>這不是您的備份密碼。同步密碼必須與備份密碼相同。</translation>
    </message>
    <message id="syncOldPassword">
        <source>This is an old sync password. Enter the current one.</source>
        <translation>這是舊的同步密碼。請輸入目前的密碼。</translation>
    </message>
    <message id="syncRejoinAfterRestore">
        <source>The sync group was restored on %@ since this computer last synced. Joining merges the cards on this computer into it. A backup is made first.</source>
        <translation>自此電腦上次同步以來，同步群組已於 %@ 還原。加入後會將此電腦上的卡片合併進去。會先進行備份。</translation>
    </message>
    <message id="syncStateOff">
        <source>Off</source>
        <translation>已關閉</translation>
    </message>
    <message id="syncStateSyncing">
        <source>Syncing…</source>
        <translation>正在同步…</translation>
    </message>
    <message id="syncStateHeldBack">
        <source>Waiting for another computer’s files</source>
        <translation>正在等待另一台電腦的檔案</translation>
    </message>
    <message id="syncStateDisconnected">
        <source>Folder not connected</source>
        <translation>資料夾未連接</translation>
    </message>
    <message id="syncStateFailed">
        <source>Sync failed</source>
        <translation>同步失敗</translation>
    </message>
    <message id="syncDevices" numerus="yes">
        <source>%lld computers</source>
        <translation>
            <numerusform>%lld 台電腦</numerusform>
        </translation>
    </message>
    <message id="syncDownloads" numerus="yes">
        <source>%lld files to download</source>
        <translation>
            <numerusform>尚有 %lld 個檔案待下載</numerusform>
        </translation>
    </message>
    <message id="syncDownloadsStuck">
        <source>Some files have been waiting to download for over an hour. Check that the other computers are on and that the sync folder is being kept up to date.</source>
        <translation>部分檔案已等待下載超過一小時。請確認其他電腦已開機，且同步資料夾保持最新。</translation>
    </message>
    <message id="syncNeedsNewPassword">
        <source>The sync password was changed on another computer. Enter the new password to keep syncing.</source>
        <translation>同步密碼已在另一台電腦上變更。請輸入新密碼以繼續同步。</translation>
    </message>
    <message id="syncSupportHint">
        <source>If this keeps happening, write to %@ and attach the diagnostics.</source>
        <translation>如果問題持續發生，請寫信至 %@ 並附上診斷資訊。</translation>
    </message>
    <message id="syncAdoptButton">
        <source>Enter New Password…</source>
        <translation>輸入新密碼…</translation>
    </message>
    <message id="syncNowButton">
        <source>Sync Now</source>
        <translation>立即同步</translation>
    </message>
    <message id="syncDiagnosticsButton">
        <source>Diagnostics…</source>
        <translation>診斷資訊…</translation>
    </message>
    <message id="syncSetupTitle">
        <source>Setting Up Sync…</source>
        <translation>正在設定同步…</translation>
    </message>
    <message id="editFooter">
        <source>Tab next · Ctrl+N add field · Ctrl+↩ save</source>
        <translation>Tab 下一個 · Ctrl+N 新增欄位 · Ctrl+↩ 儲存</translation>
    </message>
    <message id="editFooterOnField">
        <source>Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+D favorite · Ctrl+Alt+↑↓ move · Ctrl+Alt+Backspace delete field</source>
        <translation>Tab 下一個 · Ctrl+Alt+T 類型 · Ctrl+Shift+M 隱藏 · Ctrl+D 最愛 · Ctrl+Alt+↑↓ 移動 · Ctrl+Alt+Backspace 刪除欄位</translation>
    </message>
    <message id="editFooterOnValue">
        <source>↩ new line · Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+Alt+Backspace delete field</source>
        <translation>↩ 換行 · Tab 下一個 · Ctrl+Alt+T 類型 · Ctrl+Shift+M 隱藏 · Ctrl+Alt+Backspace 刪除欄位</translation>
    </message>
    <message id="editFooterOnFile">
        <source>Ctrl+Backspace remove file · Tab next</source>
        <translation>Ctrl+Backspace 移除檔案 · Tab 下一個</translation>
    </message>
    <message id="fieldTitle">
        <source>Title</source>
        <translation>標題</translation>
    </message>
    <message id="fieldTitlePlaceholder">
        <source>Card title</source>
        <translation>卡片標題</translation>
    </message>
    <message id="fieldKeywords">
        <source>Keywords</source>
        <translation>關鍵字</translation>
    </message>
    <message id="fieldKeywordsPlaceholder">
        <source>Other names, separated by commas</source>
        <translation>其他名稱，以逗號分隔</translation>
    </message>
    <message id="addFieldRow">
        <source>+ Add field</source>
        <translation>＋ 新增欄位</translation>
    </message>
    <message id="fieldNamePlaceholder">
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message id="fieldValuePlaceholder">
        <source>Value</source>
        <translation>內容</translation>
    </message>
    <message id="capturePlaceholder">
        <source>Type or paste anything: a login, an address, a note…</source>
        <translation>輸入或貼上任何內容：登入資料、地址、筆記…</translation>
    </message>
    <message id="scratchEditFooter">
        <source>Ctrl+↩ save · esc cancel</source>
        <translation>Ctrl+↩ 儲存 · esc 取消</translation>
    </message>
    <message id="captureFooterEmpty">
        <source>Type or paste, then Ctrl+↩ save</source>
        <translation>輸入或貼上，然後 Ctrl+↩ 儲存</translation>
    </message>
    <message id="captureFooter">
        <source>Ctrl+↩ save · Ctrl+E review</source>
        <translation>Ctrl+↩ 儲存 · Ctrl+E 檢視</translation>
    </message>
    <message id="captureFooterScratch">
        <source> · Ctrl+Shift+↩ to scratch</source>
        <translation> · Ctrl+Shift+↩ 放進暫存區</translation>
    </message>
    <message id="captureFooterOnDevice">
        <source> · Ctrl+Shift+E read on device</source>
        <translation> · Ctrl+Shift+E 在裝置上解讀</translation>
    </message>
    <message id="keyringHasNoDefault">
        <source>Your desktop's keyring service is running but has no default keyring, so pelk has nowhere to keep the drawer's key. Choose Create Keyring: the keyring asks for a password for the new keyring (your login password lets it open when you log in). Or make one in Passwords and Keys (Seahorse) with File ▸ New ▸ Password Keyring and set it as the default, then try again.</source>
        <translation>桌面的金鑰圈服務正在執行，但沒有預設金鑰圈，因此 pelk 無處存放抽屜的金鑰。請選擇「建立金鑰圈」：金鑰圈會要求你為新的金鑰圈設定密碼（使用登入密碼，登入時就會自動開啟）。或在「密碼和金鑰」(Seahorse) 中以「檔案 ▸ 新增 ▸ 密碼金鑰圈」建立一個並設為預設，然後再試一次。</translation>
    </message>
    <message id="createKeyringButton">
        <source>Create Keyring</source>
        <translation>建立金鑰圈</translation>
    </message>
    <message id="scratchpadWindowTitle">
        <source>Scratchpad — pelk</source>
        <translation>便條紙 — pelk</translation>
    </message>
    <message id="syncDiagnosticsWindowTitle">
        <source>Sync Diagnostics — pelk</source>
        <translation>同步診斷 — pelk</translation>
    </message>
    <message id="folderCannotWrite">
        <source>pelk can't write in its folder %@. Make the folder writable for your user.</source>
        <translation>pelk 無法寫入它的資料夾 %@。請讓你的使用者可以寫入這個資料夾。</translation>
    </message>
    <message id="folderCannotCreate">
        <source>pelk can't create its folder %1$@ because your user can't write in %2$@. Make that folder writable for your user.</source>
        <translation>pelk 無法建立它的資料夾 %1$@，因為你的使用者無法寫入 %2$@。請讓你的使用者可以寫入那個資料夾。</translation>
    </message>
    <message id="folderReadOnlyDisk">
        <source>pelk can't write in %@ because the disk it is on is read-only. Make the disk writable.</source>
        <translation>pelk 無法寫入 %@，因為它所在的磁碟是唯讀的。請讓磁碟可以寫入。</translation>
    </message>
    <message id="folderDiskFull">
        <source>pelk can't write in %@ because the disk is full. Free some space on it.</source>
        <translation>pelk 無法寫入 %@，因為磁碟已滿。請釋出一些空間。</translation>
    </message>
    <message id="folderNotAFolder">
        <source>pelk needs a folder at %@, but a file stands there. Move the file elsewhere or rename it.</source>
        <translation>pelk 需要在 %@ 有一個資料夾，但那裡是一個檔案。請把這個檔案移到別處或重新命名。</translation>
    </message>
    <message id="folderIsLink">
        <source>pelk needs a folder at %@, but a link stands there, and pelk doesn't follow links to its private folders. Move the link away; pelk makes a new folder.</source>
        <translation>pelk 需要在 %@ 有一個資料夾，但那裡是一個連結，而 pelk 不會跟隨連結進入它的私人資料夾。請移走這個連結，pelk 會建立新的資料夾。</translation>
    </message>
    <message id="folderOtherOwner">
        <source>The folder %@ belongs to another user, so pelk can't keep its files there. Make your user its owner, or move the folder away.</source>
        <translation>資料夾 %@ 屬於另一個使用者，因此 pelk 無法在那裡存放檔案。請把擁有者改成你的使用者，或把資料夾移走。</translation>
    </message>
    <message id="folderUnknown">
        <source>pelk can't use its folder %@. Check that it is a folder your user owns and can write in.</source>
        <translation>pelk 無法使用它的資料夾 %@。請確認這是你的使用者擁有且可以寫入的資料夾。</translation>
    </message>
    <message id="folderStartAgain">
        <source>Then start pelk again.</source>
        <translation>然後再次啟動 pelk。</translation>
    </message>
    <message id="folderTryAgain">
        <source>Then try again.</source>
        <translation>然後再試一次。</translation>
    </message>
    <message id="vaultOpenFailed">
        <source>pelk couldn't open the drawer. Try again; if it keeps failing, the system log has the details under “pelk”.</source>
        <translation>pelk 無法開啟抽屜。請再試一次；如果仍然失敗，系統記錄中「pelk」底下有詳細資訊。</translation>
    </message>
    <message id="folderAndNext">
        <source>%1$@ %2$@</source>
        <translation>%1$@%2$@</translation>
    </message>
    <message id="folderOpenToOthers">
        <source>Other users can reach into the folder %@, where pelk keeps private files. Check that it holds nothing you didn't put there, then make it private for your user (chmod 700).</source>
        <translation>其他使用者可以存取資料夾 %@，而 pelk 在那裡存放私人檔案。請確認裡面沒有不是你放的東西，然後把它設為只有你的使用者可以存取 (chmod 700)。</translation>
    </message>
    <message id="backupError.blobUnavailable">
        <source>An attachment couldn't be copied to the backup intact. pelk tries again at the next backup.</source>
        <translation>有一個附件無法完整複製到備份中。pelk 會在下次備份時再試一次。</translation>
    </message>
    <message id="backupError.olderGeneration">
        <source>This backup folder uses a newer backup password. Enter the newest backup password, then try again.</source>
        <translation>此備份資料夾使用較新的備份密碼。請輸入最新的備份密碼，然後再試一次。</translation>
    </message>
    <message id="backupError.damagedIndex">
        <source>The backup folder's index can't be read. Choose the folder again, or back up to another folder.</source>
        <translation>無法讀取備份資料夾的索引。請重新選擇資料夾，或備份到其他資料夾。</translation>
    </message>
    <message id="backupError.inconsistentSnapshot">
        <source>This backup is damaged. Choose another one.</source>
        <translation>此備份已損壞。請選擇另一個備份。</translation>
    </message>
    <message id="backupError.cannotWrite">
        <source>pelk couldn't write the backup. Check that the backup folder is still there and that you may write to it, then try again.</source>
        <translation>pelk 無法寫入備份。請確認備份資料夾仍然存在，而且你有寫入的權限，然後再試一次。</translation>
    </message>
    <message id="backupError.notABackupFolder">
        <source>There are no pelk backups in this folder.</source>
        <translation>此資料夾中沒有 pelk 備份。</translation>
    </message>
    <message id="backupError.cancelled">
        <source>The backup was cancelled.</source>
        <translation>已取消備份。</translation>
    </message>
    <message id="backupError.attachmentsKeptChanging">
        <source>Attachments kept changing while the backup was being made. pelk tries again at the next backup.</source>
        <translation>備份進行時附件一直在變更。pelk 會在下次備份時再試一次。</translation>
    </message>
    <message id="restoreBackupGone">
        <source>This backup was removed while it was being read: a newer backup took its place. Choose a backup again.</source>
        <translation>此備份在讀取時已被移除：較新的備份取代了它。請重新選擇備份。</translation>
    </message>
    <message id="couldNotOpenFile.noOpener">
        <source>Couldn't open the file: nothing on this computer opens files for pelk. Install xdg-utils, then try again.</source>
        <translation>無法打開檔案：這部電腦上沒有可替 pelk 打開檔案的程式。請安裝 xdg-utils，然後再試一次。</translation>
    </message>
    <message id="couldNotOpenFile.noProgram">
        <source>Couldn't open the file: no program on this computer opens this kind of file.</source>
        <translation>無法打開檔案：這部電腦上沒有可打開此類檔案的程式。</translation>
    </message>
    <message id="previewPdfPagesUnavailable">
        <source>PDF pages can't be shown: pelk's PDF module is missing or from another version of pelk.</source>
        <translation>無法顯示 PDF 頁面：pelk 的 PDF 模組不存在，或屬於另一個版本的 pelk。</translation>
    </message>
</context>
</TS>
