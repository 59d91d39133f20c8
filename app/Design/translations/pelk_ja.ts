<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name></name>
    <message id="sizeDefault">
        <source>Default</source>
        <translation>標準</translation>
    </message>
    <message id="crashTitle">
        <source>pelk quit unexpectedly last time</source>
        <translation>前回 pelk が予期せず終了しました</translation>
    </message>
    <message id="crashMessage">
        <source>A short technical report was kept: versions, the signal and where in the program it happened. It holds none of your cards or files. Sending it opens the crash page in your browser with the report.</source>
        <translation>短い技術レポートを保存しました。バージョン、シグナル、プログラム内の発生箇所のみで、カードやファイルの内容は含まれません。「送信」を選ぶと、レポート付きのクラッシュページがブラウザで開きます。</translation>
    </message>
    <message id="crashSend">
        <source>Send…</source>
        <translation>送信…</translation>
    </message>
    <message id="crashCopy">
        <source>Copy Report</source>
        <translation>レポートをコピー</translation>
    </message>
    <message id="crashDismiss">
        <source>Don’t Send</source>
        <translation>送信しない</translation>
    </message>
    <message id="sizeLarge">
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message id="recentFolderAuthorization">
        <source>Choose the folder so pelk can show its recent files.</source>
        <translation>pelk が最近使ったファイルを表示できるよう、このフォルダを選んでください。</translation>
    </message>
    <message id="recentFolderWrong">
        <source>Please choose your %@ folder itself.</source>
        <translation>「%@」フォルダそのものを選んでください。</translation>
    </message>
    <message id="recentFolderFailed">
        <source>pelk couldn’t keep access to this folder.</source>
        <translation>pelk はこのフォルダへのアクセスを保持できませんでした。</translation>
    </message>
    <message id="sourceDesktop">
        <source>Desktop</source>
        <translation>デスクトップ</translation>
    </message>
    <message id="sourceDocuments">
        <source>Documents</source>
        <translation>書類</translation>
    </message>
    <message id="sizeLarger">
        <source>Larger</source>
        <translation>特大</translation>
    </message>
    <message id="draftStashFailed">
        <source>Some unsaved work could not be kept when pelk locked.</source>
        <translation>ロック時に保存されていない作業の一部を保持できませんでした。</translation>
    </message>
    <message id="draftReadUnavailable">
        <source>Your unsaved work could not be read right now. It is kept for later.</source>
        <translation>保存されていない作業を今は読み込めません。後で使えるよう保持しています。</translation>
    </message>
    <message id="draftUnreadable">
        <source>A piece of unsaved work could not be read and was set aside.</source>
        <translation>保存されていない作業のうち 1 件を読み込めなかったため、別に保管しました。</translation>
    </message>
    <message id="restoreCleanupPending">
        <source>The restore is complete. Some old files will be cleaned up later.</source>
        <translation>復元が完了しました。古いファイルは後で片付けます。</translation>
    </message>
    <message id="fieldNameEmpty">
        <source>(no name)</source>
        <translation>（名前なし）</translation>
    </message>
    <message id="hidden">
        <source>hidden</source>
        <translation>非表示</translation>
    </message>
    <message id="copyHint">
        <source>↩ copy</source>
        <translation>↩ コピー</translation>
    </message>
    <message id="openHint">
        <source>↩ open</source>
        <translation>↩ 開く</translation>
    </message>
    <message id="accessibilityPopOut">
        <source>Pop out</source>
        <translation>別ウインドウで表示</translation>
    </message>
    <message id="editCardTooltip">
        <source>Edit card</source>
        <translation>カードを編集</translation>
    </message>
    <message id="accessibilityDelete">
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message id="accessibilityFavorite">
        <source>Add to favorites</source>
        <translation>お気に入りに追加</translation>
    </message>
    <message id="accessibilityUnfavorite">
        <source>Remove from favorites</source>
        <translation>お気に入りから外す</translation>
    </message>
    <message id="armedToTrash">
        <source>Ctrl+Backspace again to move to trash</source>
        <translation>もう一度 Ctrl+Backspace でゴミ箱へ</translation>
    </message>
    <message id="armedToTrashByClick">
        <source>Click again to move to the trash</source>
        <translation>もう一度クリックでゴミ箱へ</translation>
    </message>
    <message id="attachmentReady">
        <source>ready</source>
        <translation>準備完了</translation>
    </message>
    <message id="cancelAttachment">
        <source>cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="fileArriving">
        <source>arriving from another computer</source>
        <translation>別のコンピュータから受信中</translation>
    </message>
    <message id="fileMissing">
        <source>file missing</source>
        <translation>ファイルがありません</translation>
    </message>
    <message id="dragAndPreviewHint">
        <source>⠿ drag out · space preview</source>
        <translation>⠿ ドラッグで取り出す · space プレビュー</translation>
    </message>
    <message id="searchFooterNoMatches">
        <source>Ctrl+N new card · esc close</source>
        <translation>Ctrl+N 新規カード · esc 閉じる</translation>
    </message>
    <message id="searchFooterOnField">
        <source>↩ copy · Ctrl+↩ open card · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</source>
        <translation>↩ コピー · Ctrl+↩ カードを開く · Ctrl+Y 別ウインドウ · Ctrl+D お気に入り · Ctrl+Backspace 削除</translation>
    </message>
    <message id="searchFooterOnScratchText">
        <source>↩ copy · Ctrl+K keep in a card · Ctrl+Backspace discard</source>
        <translation>↩ コピー · Ctrl+K カードに保存 · Ctrl+Backspace 破棄</translation>
    </message>
    <message id="searchFooterOnOpenableField">
        <source>↩ copy · Ctrl+O %@ · Ctrl+Y pop out · Ctrl+D favorite · Ctrl+Backspace delete</source>
        <translation>↩ コピー · Ctrl+O %@ · Ctrl+Y 別ウインドウ · Ctrl+D お気に入り · Ctrl+Backspace 削除</translation>
    </message>
    <message id="composeMailAction">
        <source>write mail</source>
        <translation>メール作成</translation>
    </message>
    <message id="callAction">
        <source>call</source>
        <translation>電話をかける</translation>
    </message>
    <message id="openLinkAction">
        <source>open link</source>
        <translation>リンクを開く</translation>
    </message>
    <message id="sensitiveCopyHint">
        <source>clipboard clears in %lld s</source>
        <translation>クリップボードは %lld 秒後に消去</translation>
    </message>
    <message id="searchFooterOnCard">
        <source>↩ open · Ctrl+E edit · Ctrl+D favorite · Ctrl+Backspace move to trash</source>
        <translation>↩ 開く · Ctrl+E 編集 · Ctrl+D お気に入り · Ctrl+Backspace ゴミ箱へ</translation>
    </message>
    <message id="searchFooterOnScratchFile">
        <source>Alt+↩ put on clipboard · space preview · Ctrl+K keep in a card · Ctrl+Backspace discard</source>
        <translation>Alt+↩ クリップボードへ · space プレビュー · Ctrl+K カードに保存 · Ctrl+Backspace 破棄</translation>
    </message>
    <message id="searchFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</source>
        <translation>↩ ファイルをコピー · Ctrl+O 開く · Alt+↩ クリップボードへ · space プレビュー · Ctrl+Backspace 削除</translation>
    </message>
    <message id="searchFooterOnExternalFile">
        <source>↩ open · Ctrl+C copy file · space preview</source>
        <translation>↩ 開く · Ctrl+C ファイルをコピー · space プレビュー</translation>
    </message>
    <message id="searchFooterOnLink">
        <source>↩ open</source>
        <translation>↩ 開く</translation>
    </message>
    <message id="favoriteMoveHint">
        <source>Ctrl+Alt+↑↓ reorder</source>
        <translation>Ctrl+Alt+↑↓ 並べ替え</translation>
    </message>
    <message id="nothingKeptYet">
        <source>Nothing kept yet.</source>
        <translation>まだ何も保存されていません。</translation>
    </message>
    <message id="noMatches">
        <source>No matches.</source>
        <translation>一致する項目はありません。</translation>
    </message>
    <message id="restoreRolledBack">
        <source>The restore could not be finished, so your previous cards were put back.</source>
        <translation>復元を完了できなかったため、以前のカードに戻しました。</translation>
    </message>
    <message id="restoreCommitTitle">
        <source>Restoring your cards…</source>
        <translation>カードを復元しています…</translation>
    </message>
    <message id="restoreCommitDetail">
        <source>Putting the restored drawer in place. This takes a moment.</source>
        <translation>復元した引き出しを配置しています。しばらくお待ちください。</translation>
    </message>
    <message id="minutes" numerus="yes">
        <source>%lld minutes</source>
        <translation>
            <numerusform>%lld 分</numerusform>
        </translation>
    </message>
    <message id="captureNote">
        <source>Note</source>
        <translation>メモ</translation>
    </message>
    <message id="captureText">
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message id="captureUntitled">
        <source>Untitled</source>
        <translation>無題</translation>
    </message>
    <message id="modelReading">
        <source>Reading the note…</source>
        <translation>メモを読んでいます…</translation>
    </message>
    <message id="modelReadingFields">
        <source>Reading the note… %@</source>
        <translation>メモを読んでいます…%@</translation>
    </message>
    <message id="modelAnswered">
        <source>Review the fields, then save</source>
        <translation>フィールドを確認して保存してください</translation>
    </message>
    <message id="modelStalled">
        <source>The model stopped answering.</source>
        <translation>モデルの応答が止まりました。</translation>
    </message>
    <message id="modelTooLong">
        <source>The note is too long for the model.</source>
        <translation>メモが長すぎてモデルで処理できません。</translation>
    </message>
    <message id="modelWouldNotAnswer">
        <source>The model would not answer this note.</source>
        <translation>モデルはこのメモに応答しませんでした。</translation>
    </message>
    <message id="modelLanguageRefused">
        <source>The model does not support this language.</source>
        <translation>モデルはこの言語に対応していません。</translation>
    </message>
    <message id="modelCouldNotRead">
        <source>The model could not read the note.</source>
        <translation>モデルはメモを読み取れませんでした。</translation>
    </message>
    <message id="modelFallback">
        <source> The rule-based review still works.</source>
        <translation>ルールによる整理は引き続き使えます。</translation>
    </message>
    <message id="modelUnsupportedComputer">
        <source>No on-device model on this computer</source>
        <translation>このコンピュータにはオンデバイスモデルがありません</translation>
    </message>
    <message id="modelIntelligenceOff">
        <source>The on-device model is turned off</source>
        <translation>オンデバイスモデルがオフになっています</translation>
    </message>
    <message id="modelDownloading">
        <source>The on-device model is still downloading</source>
        <translation>オンデバイスモデルをダウンロード中です</translation>
    </message>
    <message id="modelUnavailable">
        <source>The on-device model is unavailable</source>
        <translation>オンデバイスモデルを使用できません</translation>
    </message>
    <message id="settingsLockOnSleepOnly">
        <source>Only when the computer sleeps</source>
        <translation>スリープ時のみ</translation>
    </message>
    <message id="sectionFields">
        <source>Fields</source>
        <translation>フィールド</translation>
    </message>
    <message id="sectionFiles">
        <source>Files</source>
        <translation>ファイル</translation>
    </message>
    <message id="sectionCards">
        <source>Cards</source>
        <translation>カード</translation>
    </message>
    <message id="sectionFavorites">
        <source>Favorites</source>
        <translation>お気に入り</translation>
    </message>
    <message id="sectionScratch">
        <source>Scratch</source>
        <translation>スクラッチ</translation>
    </message>
    <message id="sectionRecent">
        <source>Recent</source>
        <translation>最近使ったもの</translation>
    </message>
    <message id="sectionOnThisComputer">
        <source>On This Computer</source>
        <translation>このコンピュータ</translation>
    </message>
    <message id="templateBlank">
        <source>Blank Card</source>
        <translation>空白のカード</translation>
    </message>
    <message id="templatePersonal">
        <source>Personal Info</source>
        <translation>個人情報</translation>
    </message>
    <message id="templateHomeAddress">
        <source>Home Address</source>
        <translation>自宅住所</translation>
    </message>
    <message id="templateCompany">
        <source>Company</source>
        <translation>会社情報</translation>
    </message>
    <message id="templateBankAccount">
        <source>Bank Account</source>
        <translation>銀行口座</translation>
    </message>
    <message id="templatePassport">
        <source>Passport</source>
        <translation>パスポート</translation>
    </message>
    <message id="templateIDPhoto">
        <source>ID Photo</source>
        <translation>証明写真</translation>
    </message>
    <message id="tfChineseName">
        <source>Chinese Name</source>
        <translation>漢字氏名</translation>
    </message>
    <message id="tfEnglishName">
        <source>English Name</source>
        <translation>ローマ字氏名</translation>
    </message>
    <message id="tfEmail">
        <source>Email</source>
        <translation>メールアドレス</translation>
    </message>
    <message id="tfPhone">
        <source>Phone</source>
        <translation>電話番号</translation>
    </message>
    <message id="tfBirthday">
        <source>Birthday</source>
        <translation>生年月日</translation>
    </message>
    <message id="tfIDNumber">
        <source>ID Number</source>
        <translation>身分証番号</translation>
    </message>
    <message id="tfChineseAddress">
        <source>Chinese Address</source>
        <translation>住所（和文）</translation>
    </message>
    <message id="tfEnglishAddress">
        <source>English Address</source>
        <translation>住所（英文）</translation>
    </message>
    <message id="tfPostalCode">
        <source>Postal Code</source>
        <translation>郵便番号</translation>
    </message>
    <message id="tfCompanyChineseName">
        <source>Company Name (Chinese)</source>
        <translation>会社名（和文）</translation>
    </message>
    <message id="tfCompanyEnglishName">
        <source>Company Name (English)</source>
        <translation>会社名（英文）</translation>
    </message>
    <message id="tfTaxID">
        <source>Tax ID</source>
        <translation>法人番号</translation>
    </message>
    <message id="tfAddress">
        <source>Address</source>
        <translation>住所</translation>
    </message>
    <message id="tfBankName">
        <source>Bank Name</source>
        <translation>銀行名</translation>
    </message>
    <message id="tfBankCode">
        <source>Bank Code</source>
        <translation>金融機関コード</translation>
    </message>
    <message id="tfAccount">
        <source>Account Number</source>
        <translation>口座番号</translation>
    </message>
    <message id="tfAccountName">
        <source>Account Name</source>
        <translation>口座名義</translation>
    </message>
    <message id="tfPassportNo">
        <source>Passport Number</source>
        <translation>旅券番号</translation>
    </message>
    <message id="tfIssued">
        <source>Date of Issue</source>
        <translation>発行年月日</translation>
    </message>
    <message id="tfExpiration">
        <source>Expiration Date</source>
        <translation>有効期限</translation>
    </message>
    <message id="tfUsedFor">
        <source>Used For</source>
        <translation>用途</translation>
    </message>
    <message id="lockReasonUnlock">
        <source>Enter your password to unlock pelk.</source>
        <translation>pelk のロックを解除するには、パスワードを入力してください。</translation>
    </message>
    <message id="lockReasonDisable">
        <source>Enter your password to turn off the app lock.</source>
        <translation>アプリのロックをオフにするには、パスワードを入力してください。</translation>
    </message>
    <message id="settingsLockUnavailable">
        <source>The app lock needs a login password on this computer.</source>
        <translation>アプリのロックには、このコンピュータのログインパスワードが必要です。</translation>
    </message>
    <message id="lockAuthenticationUnavailable">
        <source>Your password can't be checked right now.</source>
        <translation>現在パスワードを確認できません。</translation>
    </message>
    <message id="lockFailed">
        <source>That password didn't work. Try again.</source>
        <translation>パスワードが正しくありません。もう一度お試しください。</translation>
    </message>
    <message id="lockedBody">
        <source>pelk is locked. Click here to unlock.</source>
        <translation>pelk はロックされています。ここをクリックして解除します。</translation>
    </message>
    <message id="lockedVaultFailureFooter">
        <source>Click the message to restore from a backup</source>
        <translation>メッセージをクリックしてバックアップから復元</translation>
    </message>
    <message id="lockedTitle">
        <source>Locked</source>
        <translation>ロック中</translation>
    </message>
    <message id="staysOnThisComputer">
        <source>Stays on this computer</source>
        <translation>このコンピュータだけに保存</translation>
    </message>
    <message id="allCards">
        <source>All cards</source>
        <translation>すべてのカード</translation>
    </message>
    <message id="newCard">
        <source>New card</source>
        <translation>新しいカード</translation>
    </message>
    <message id="editingCard">
        <source>Editing %@</source>
        <translation>%@ を編集中</translation>
    </message>
    <message id="editCard">
        <source>Edit card</source>
        <translation>カードを編集</translation>
    </message>
    <message id="keepThisInPelk">
        <source>Keep this in pelk</source>
        <translation>pelk に保存</translation>
    </message>
    <message id="scratchEditTitle">
        <source>Edit scratch text</source>
        <translation>メモを編集</translation>
    </message>
    <message id="trash">
        <source>Trash</source>
        <translation>ゴミ箱</translation>
    </message>
    <message id="templatesTitle">
        <source>Templates</source>
        <translation>テンプレート</translation>
    </message>
    <message id="nothingYet">
        <source>Nothing yet</source>
        <translation>まだ何もありません</translation>
    </message>
    <message id="byteCount" numerus="yes">
        <source>%lld bytes</source>
        <translation>
            <numerusform>%lld バイト</numerusform>
        </translation>
    </message>
    <message id="cards" numerus="yes">
        <source>%lld cards</source>
        <translation>
            <numerusform>カード %lld 枚</numerusform>
        </translation>
    </message>
    <message id="scratchItems" numerus="yes">
        <source>%lld items</source>
        <translation>
            <numerusform>%lld 項目</numerusform>
        </translation>
    </message>
    <message id="searchPlaceholder">
        <source>Search cards</source>
        <translation>カードを検索</translation>
    </message>
    <message id="dropCardSearchPlaceholder">
        <source>Find a card to add to</source>
        <translation>追加先のカードを検索</translation>
    </message>
    <message id="newCardTooltip">
        <source>New card</source>
        <translation>新しいカード</translation>
    </message>
    <message id="settingsTooltip">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="accessibilityBack">
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message id="escClose">
        <source>close</source>
        <translation>閉じる</translation>
    </message>
    <message id="menuCut">
        <source>Cut</source>
        <translation>カット</translation>
    </message>
    <message id="menuCopy">
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message id="menuPaste">
        <source>Paste</source>
        <translation>ペースト</translation>
    </message>
    <message id="menuSelectAll">
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
    <message id="onboardingGuide">
        <source>Guide</source>
        <translation>ガイド</translation>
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
        <translation>ガイドを終了</translation>
    </message>
    <message id="onboardingBack">
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message id="onboardingContinue">
        <source>Continue</source>
        <translation>続ける</translation>
    </message>
    <message id="onboardingSkipStep">
        <source>Skip step</source>
        <translation>このステップを飛ばす</translation>
    </message>
    <message id="onboardingBackup">
        <source>Backup settings</source>
        <translation>バックアップ設定</translation>
    </message>
    <message id="onboardingEnableLock">
        <source>Turn on app lock</source>
        <translation>アプリロックをオン</translation>
    </message>
    <message id="onboardingLater">
        <source>Later</source>
        <translation>あとで</translation>
    </message>
    <message id="onboardingRemoveSamples">
        <source>Remove sample cards</source>
        <translation>サンプルカードを削除</translation>
    </message>
    <message id="onboardingSamplesRecoverable">
        <source>They go to the trash, where you can restore them.</source>
        <translation>ゴミ箱に移るので、あとで戻せます。</translation>
    </message>
    <message id="onboardingDone">
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message id="onboardingCopied">
        <source>Copied</source>
        <translation>コピーしました</translation>
    </message>
    <message id="onboardingPanelTitle">
        <source>Open the panel</source>
        <translation>パネルを開く</translation>
    </message>
    <message id="onboardingWelcomeTitle">
        <source>Welcome to pelk</source>
        <translation>pelk へようこそ</translation>
    </message>
    <message id="onboardingDrawerTitle">
        <source>Your drawer</source>
        <translation>あなたの引き出し</translation>
    </message>
    <message id="onboardingCardsTitle">
        <source>Cards and fields</source>
        <translation>カードとフィールド</translation>
    </message>
    <message id="onboardingCopyTitle">
        <source>Search and copy</source>
        <translation>検索してコピー</translation>
    </message>
    <message id="onboardingCreateTitle">
        <source>Make a card</source>
        <translation>カードを作る</translation>
    </message>
    <message id="onboardingTipsTitle">
        <source>A few tips</source>
        <translation>ちょっとしたコツ</translation>
    </message>
    <message id="onboardingBackupSyncTitle">
        <source>Backup and sync</source>
        <translation>バックアップと同期</translation>
    </message>
    <message id="onboardingFinishTitle">
        <source>You're all set</source>
        <translation>準備ができました</translation>
    </message>
    <message id="onboardingProtectionTitle">
        <source>Protect what you keep</source>
        <translation>保存した内容を守る</translation>
    </message>
    <message id="onboardingSensitive">
        <source>You saved a secret. Turn on the app lock and automatic backups to keep it safe.</source>
        <translation>秘密の値を保存しました。アプリロックと自動バックアップをオンにして守りましょう。</translation>
    </message>
    <message id="onboardingWelcome">
        <source>pelk keeps the things you type again and again, one shortcut away.</source>
        <translation>何度も入力するものを pelk が保存し、ショートカットひとつで呼び出せます。</translation>
    </message>
    <message id="onboardingDrawer">
        <source>Everything is encrypted in a drawer that stays on this computer.</source>
        <translation>すべてはこのコンピュータだけにある引き出しに暗号化して保存されます。</translation>
    </message>
    <message id="onboardingCopyField">
        <source>Select a field and press Return to copy it.</source>
        <translation>フィールドを選んで Return でコピーします。</translation>
    </message>
    <message id="onboardingCopyField.company">
        <source>Select the company field and press Return to copy it.</source>
        <translation>会社のフィールドを選んで Return でコピーします。</translation>
    </message>
    <message id="onboardingSearch">
        <source>Type the name of a sample card to find it.</source>
        <translation>サンプルカードの名前を入力して探します。</translation>
    </message>
    <message id="onboardingSearchExisting">
        <source>Type a few letters of one of your cards to find it.</source>
        <translation>カード名の一部を入力して探します。</translation>
    </message>
    <message id="onboardingChooseTemplate">
        <source>Choose a template, or start blank.</source>
        <translation>テンプレートを選ぶか、空白から始めます。</translation>
    </message>
    <message id="onboardingSaveCard">
        <source>Fill in a field, then save the card.</source>
        <translation>フィールドを入力してカードを保存します。</translation>
    </message>
    <message id="onboardingCreateCard">
        <source>Press Ctrl+N to make a new card.</source>
        <translation>Ctrl+N で新しいカードを作ります。</translation>
    </message>
    <message id="onboardingBackupSync">
        <source>Back up your drawer to a folder, and sync it with your other computers.</source>
        <translation>引き出しをフォルダにバックアップし、ほかのコンピュータと同期できます。</translation>
    </message>
    <message id="passwordDialogTitle">
        <source>Authentication — pelk</source>
        <translation>認証 — pelk</translation>
    </message>
    <message id="passwordDialogUser">
        <source>User: %@</source>
        <translation>ユーザー：%@</translation>
    </message>
    <message id="passwordDialogPassword">
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message id="passwordDialogCancel">
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="passwordDialogChecking">
        <source>Checking…</source>
        <translation>確認しています…</translation>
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
        <translation>%@ のファイル</translation>
    </message>
    <message id="lockedFooter.password">
        <source>Press Enter to unlock with your password</source>
        <translation>Enter キーでパスワードを使ってロック解除</translation>
    </message>
    <message id="lockedAuthenticating.password">
        <source>Waiting for your password…</source>
        <translation>パスワードを待っています…</translation>
    </message>
    <message id="fieldTypeName.text">
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message id="fieldTypeName.multilineText">
        <source>Multiline text</source>
        <translation>複数行テキスト</translation>
    </message>
    <message id="fieldTypeName.date">
        <source>Date</source>
        <translation>日付</translation>
    </message>
    <message id="fieldTypeName.email">
        <source>Email</source>
        <translation>メール</translation>
    </message>
    <message id="fieldTypeName.phone">
        <source>Phone</source>
        <translation>電話番号</translation>
    </message>
    <message id="fieldTypeName.url">
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message id="fieldTypeName.accountNumber">
        <source>Account number</source>
        <translation>口座番号</translation>
    </message>
    <message id="fieldTypeName.identifier">
        <source>Identifier</source>
        <translation>ID 番号</translation>
    </message>
    <message id="onboardingCards.samples">
        <source>Here are a few sample cards. Open one and copy a field, then delete them when you're done.</source>
        <translation>サンプルのカードをいくつか用意しました。カードを開いてフィールドをコピーしてみてください。使い終わったら削除できます。</translation>
    </message>
    <message id="onboardingCards.existing">
        <source>Your drawer already has cards. Open one and copy a field to try it out.</source>
        <translation>引き出しにはすでにカードがあります。カードを開いてフィールドをコピーしてみましょう。</translation>
    </message>
    <message id="onboardingCards.empty">
        <source>Your drawer is empty. Create a card to try it out.</source>
        <translation>引き出しはまだ空です。カードを作成してみましょう。</translation>
    </message>
    <message id="onboardingShortcutReminder">
        <source>Press %@ anytime to bring up pelk.</source>
        <translation>%@ を押せば、いつでも pelk を呼び出せます。</translation>
    </message>
    <message id="onboardingShortcutReminder.noShortcut">
        <source>Set a shortcut in Settings to bring up pelk from anywhere.</source>
        <translation>設定でショートカットを決めると、どこからでも pelk を呼び出せます。</translation>
    </message>
    <message id="onboardingShortcutReminder.unavailable">
        <source>%@ is not available. Choose another shortcut for pelk in Settings.</source>
        <translation>%@ は使用できません。設定で pelk のショートカットを選び直してください。</translation>
    </message>
    <message id="onboardingShortcutReminder.noDesktopShortcuts">
        <source>To bring up pelk from anywhere, add a shortcut that runs pelk in the desktop's keyboard settings.</source>
        <translation>どこからでも pelk を呼び出すには、デスクトップのキーボード設定で pelk を実行するショートカットを追加してください。</translation>
    </message>
    <message id="onboardingTips">
        <source>Press %@ to jot something down in the scratchpad.</source>
        <translation>%@ を押すと、スクラッチパッドにさっとメモできます。</translation>
    </message>
    <message id="onboardingTips.noShortcut">
        <source>Open the scratchpad from pelk's menu to jot something down.</source>
        <translation>pelk のメニューからスクラッチパッドを開くと、さっとメモできます。</translation>
    </message>
    <message id="onboardingTips.unavailable">
        <source>%@ is not available for the scratchpad: choose another shortcut in Settings, or open the scratchpad from pelk's menu.</source>
        <translation>スクラッチパッドの %@ は使用できません。設定でショートカットを選び直すか、pelk のメニューからスクラッチパッドを開いてください。</translation>
    </message>
    <message id="onboardingShowPanel">
        <source>Press %@ to show pelk, scroll down at the top of the screen, or click its icon in the system tray.</source>
        <translation>%@ を押すか、画面の上端で下にスクロールするか、システムトレイのアイコンをクリックすると pelk が表示されます。</translation>
    </message>
    <message id="onboardingShowPanel.noTopEdge">
        <source>Press %@ to show pelk, or click its icon in the system tray.</source>
        <translation>%@ を押すか、システムトレイのアイコンをクリックすると pelk が表示されます。</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut">
        <source>Scroll down at the top of the screen, or click pelk's icon in the system tray, to show pelk.</source>
        <translation>画面の上端で下にスクロールするか、システムトレイの pelk アイコンをクリックすると pelk が表示されます。</translation>
    </message>
    <message id="onboardingShowPanel.noShortcut.noTopEdge">
        <source>Click pelk's icon in the system tray to show pelk.</source>
        <translation>システムトレイの pelk アイコンをクリックすると pelk が表示されます。</translation>
    </message>
    <message id="onboardingShowPanel.unavailable">
        <source>%@ is not available: choose another shortcut in Settings. Until then, scroll down at the top of the screen or click pelk's icon in the system tray.</source>
        <translation>%@ は使用できません。設定でショートカットを選び直してください。それまでは、画面の上端で下にスクロールするか、システムトレイの pelk アイコンをクリックしてください。</translation>
    </message>
    <message id="onboardingShowPanel.unavailable.noTopEdge">
        <source>%@ is not available: choose another shortcut in Settings. Until then, click pelk's icon in the system tray.</source>
        <translation>%@ は使用できません。設定でショートカットを選び直してください。それまでは、システムトレイの pelk アイコンをクリックしてください。</translation>
    </message>
    <message id="settingsOpenScratchpad">
        <source>Open Scratchpad</source>
        <translation>スクラッチパッドを開く</translation>
    </message>
    <message id="scratchpadTooltip">
        <source>Open Scratchpad (%@)</source>
        <translation>スクラッチパッドを開く（%@）</translation>
    </message>
    <message id="scratchpadTooltip.unavailable">
        <source>Open Scratchpad (%@ is not available: choose another in Settings)</source>
        <translation>スクラッチパッドを開く（%@ は使用できません。設定で選び直してください）</translation>
    </message>
    <message id="putInScratch">
        <source>Put in Scratch</source>
        <translation>スクラッチに入れました</translation>
    </message>
    <message id="savedToScratch">
        <source>Put %1$@ of %2$@ files in Scratch</source>
        <translation>%2$@ 件中 %1$@ 件のファイルをスクラッチに入れました</translation>
    </message>
    <message id="syncStateDone">
        <source>Synced %@</source>
        <translation>同期済み（%@）</translation>
    </message>
    <message id="syncStateDone.2">
        <source>Synced</source>
        <translation>同期済み</translation>
    </message>
    <message id="syncNewerFormat">
        <source>%@ uses a newer version of pelk. Update pelk here to keep syncing.</source>
        <translation>%@ は新しいバージョンの pelk を使っています。同期を続けるには、このコンピュータの pelk をアップデートしてください。</translation>
    </message>
    <message id="syncNewerFormat.anotherDevice">
        <source>Another device</source>
        <translation>別のデバイス</translation>
    </message>
    <message id="syncDamaged">
        <source>Sync data from %@ is damaged.</source>
        <translation>%@ からの同期データが破損しています。</translation>
    </message>
    <message id="syncDamaged.anotherDevice">
        <source>another device</source>
        <translation>別のデバイス</translation>
    </message>
    <message id="syncDescriptionDamaged">
        <source>pelk skipped changes from %@ because they could not be read. Your cards here are unaffected.</source>
        <translation>%@ からの変更を読み取れなかったため、pelk はそれらをスキップしました。このコンピュータのカードには影響ありません。</translation>
    </message>
    <message id="syncClock">
        <source>The clock on %@ is far off. Set the correct time there to keep syncing.</source>
        <translation>%@ の時計が大きくずれています。同期を続けるには、そのデバイスの時刻を正しく設定してください。</translation>
    </message>
    <message id="syncClock.anotherDevice">
        <source>another device</source>
        <translation>別のデバイス</translation>
    </message>
    <message id="syncClockHere">
        <source>This computer's clock seems to be %@ slow. Set the correct time here to keep syncing.</source>
        <translation>このコンピュータの時計が%@遅れているようです。同期を続けるには、このコンピュータの時刻を正しく設定してください。</translation>
    </message>
    <message id="syncClockDiffers">
        <source>The clock here or on %@ differs by %@. Set the correct time on the computer that is wrong to keep syncing.</source>
        <translation>このコンピュータか %@ の時計が%@ずれています。同期を続けるには、時刻が正しくない方のコンピュータの時刻を正しく設定してください。</translation>
    </message>
    <message id="syncClockHeld">
        <source>Changes from %@ are held back until %@: they carry times more than a day ahead of this computer's clock.</source>
        <translation>%@ からの変更は %@ まで保留されます。このコンピュータの時計より1日以上先の時刻が記録されているためです。</translation>
    </message>
    <message id="syncClockRefusedHere">
        <source>Other computers will not accept this computer's changes until %@, because its clock was set ahead.</source>
        <translation>このコンピュータの時計が進められていたため、他のコンピュータは %@ までこのコンピュータの変更を受け付けません。</translation>
    </message>
    <message id="syncClockMinutes" numerus="yes">
        <source>about %lld minutes</source>
        <translation>
            <numerusform>約 %lld 分</numerusform>
        </translation>
    </message>
    <message id="syncClockHours" numerus="yes">
        <source>about %lld hours</source>
        <translation>
            <numerusform>約 %lld 時間</numerusform>
        </translation>
    </message>
    <message id="syncClockDays" numerus="yes">
        <source>about %lld days</source>
        <translation>
            <numerusform>約 %lld 日</numerusform>
        </translation>
    </message>
    <message id="syncComputerName">
        <source>Computer</source>
        <translation>コンピュータ</translation>
    </message>
    <message id="syncRestoredTitle">
        <source>Another device</source>
        <translation>別のデバイス</translation>
    </message>
    <message id="syncRestoredTitle.2">
        <source>%@ restored an earlier copy of the drawer</source>
        <translation>%@ が引き出しの以前のコピーを復元しました</translation>
    </message>
    <message id="syncRestoredTitle.3">
        <source>%1$@ restored the drawer as of %2$@</source>
        <translation>%1$@ が引き出しを %2$@ の状態に復元しました</translation>
    </message>
    <message id="restoreCommittedNotOpened">
        <source>The restore is complete, but pelk couldn't open the restored drawer (%@). Quit pelk and open it again.</source>
        <translation>復元は完了しましたが、復元した引き出し（%@）を開けませんでした。pelk を終了してから、もう一度開いてください。</translation>
    </message>
    <message id="restoreCommittedNotOpened.none">
        <source>location unknown</source>
        <translation>場所不明</translation>
    </message>
    <message id="vaultSchemaError.tooOld">
        <source>This drawer was made by an old version of pelk that this version can no longer open.</source>
        <translation>この引き出しは古いバージョンの pelk で作成されたため、このバージョンでは開けません。</translation>
    </message>
    <message id="vaultSchemaError.tooNew">
        <source>This drawer was made by a newer version of pelk. Update pelk to open it.</source>
        <translation>この引き出しは新しいバージョンの pelk で作成されています。開くには pelk をアップデートしてください。</translation>
    </message>
    <message id="vaultSchemaError.missingVersion">
        <source>pelk can't tell which format this drawer is in, so it won't open it.</source>
        <translation>この引き出しの形式を判別できないため、pelk は開きません。</translation>
    </message>
    <message id="vaultSchemaError.invalidMigrationName">
        <source>This drawer records a format change that this version of pelk doesn't know, so it won't open it.</source>
        <translation>この引き出しには、このバージョンの pelk が知らない形式の変更が記録されているため、開きません。</translation>
    </message>
    <message id="transferSpaceError.insufficient">
        <source>Not enough space to export. The export needs %1$@, and %2$@ is free.</source>
        <translation>空き容量が足りないため書き出せません。書き出しには %1$@ 必要ですが、空きは %2$@ です。</translation>
    </message>
    <message id="transferSpaceError">
        <source>Not enough space. This needs %1$@, and %2$@ is free.</source>
        <translation>空き容量が足りません。%1$@ 必要ですが、空きは %2$@ です。</translation>
    </message>
    <message id="portableError.invalid">
        <source>This file can't be imported.</source>
        <translation>このファイルは読み込めません。</translation>
    </message>
    <message id="portableError.newer">
        <source>This file was made by a newer version of pelk.</source>
        <translation>このファイルは新しいバージョンの pelk で作成されています。</translation>
    </message>
    <message id="portableError.limit">
        <source>This is more than pelk can transfer at once.</source>
        <translation>pelk が一度に転送できる上限を超えています。</translation>
    </message>
    <message id="portableRestoreSummary">
        <source>Cards in Trash: %1$@ · Attachments: %2$@ (%3$@)</source>
        <translation>ゴミ箱のカード：%1$@ · 添付ファイル：%2$@（%3$@）</translation>
    </message>
    <message id="shortcutSameAsPanel">
        <source>This shortcut already shows pelk.</source>
        <translation>このショートカットはすでに pelk の表示に使われています。</translation>
    </message>
    <message id="shortcutSameAsScratchpad">
        <source>This shortcut already opens the scratchpad.</source>
        <translation>このショートカットはすでにスクラッチパッドを開くのに使われています。</translation>
    </message>
    <message id="settingsNeedsModifier">
        <source>Include Ctrl, Alt or Super in the shortcut.</source>
        <translation>ショートカットには Ctrl、Alt、Super のいずれかを含めてください。</translation>
    </message>
    <message id="shortcutCommandKey">
        <source>Apps use this Ctrl shortcut for their own commands. Add Alt or Shift.</source>
        <translation>この Ctrl ショートカットは各アプリのコマンドに使われています。Alt か Shift を加えてください。</translation>
    </message>
    <message id="shortcutUnknownKey">
        <source>pelk can't use this key in a shortcut. Choose another key.</source>
        <translation>このキーは pelk のショートカットに使えません。別のキーを選んでください。</translation>
    </message>
    <message id="shortcutCopyAll">
        <source>pelk uses this shortcut to copy a whole card.</source>
        <translation>このショートカットは pelk でカード全体のコピーに使われています。</translation>
    </message>
    <message id="shortcutWarnTypesCharacter">
        <source>This shortcut types a character, which you won't be able to type elsewhere while pelk runs.</source>
        <translation>このショートカットは文字を入力するキーのため、pelk の実行中はその文字をほかで入力できなくなります。</translation>
    </message>
    <message id="shortcutWarnEditsText">
        <source>Other apps use this shortcut to edit text.</source>
        <translation>このショートカットはほかのアプリでテキスト編集に使われています。</translation>
    </message>
    <message id="shortcutWarnSystem">
        <source>Your desktop may already use this shortcut.</source>
        <translation>このショートカットはデスクトップ環境ですでに使われている可能性があります。</translation>
    </message>
    <message id="shortcutWarnCopyAll">
        <source>In pelk, this shortcut also copies a whole card.</source>
        <translation>pelk の中では、このショートカットはカード全体のコピーにも使われます。</translation>
    </message>
    <message id="settingsShortcutTaken">
        <source>Another app already uses this shortcut.</source>
        <translation>このショートカットはほかのアプリで使われています。</translation>
    </message>
    <message id="shortcutShared">
        <source>Another app uses this shortcut too, so both may respond.</source>
        <translation>ほかのアプリもこのショートカットを使っているため、両方が反応する場合があります。</translation>
    </message>
    <message id="shortcutFailed">
        <source>The shortcut couldn't be registered.</source>
        <translation>ショートカットを登録できませんでした。</translation>
    </message>
    <message id="shortcutDesktopConfirms">
        <source>The desktop asks you to confirm this shortcut, and may let you choose other keys.</source>
        <translation>このショートカットはデスクトップが確認を求めます。別のキーを選べる場合もあります。</translation>
    </message>
    <message id="shortcutDesktopBound">
        <source>The desktop bound %1$@.</source>
        <translation>デスクトップは %1$@ を割り当てました。</translation>
    </message>
    <message id="shortcutDesktopNone">
        <source>This desktop lets no program set a global shortcut. To bring up pelk with a key, add a shortcut that runs the command pelk in the desktop's keyboard settings.</source>
        <translation>このデスクトップでは、プログラムがグローバルショートカットを設定できません。キーで pelk を呼び出すには、デスクトップのキーボード設定で、コマンド pelk を実行するショートカットを追加してください。</translation>
    </message>
    <message id="armDeleteField">
        <source>Press again to delete “%@”</source>
        <translation>もう一度押すと「%@」を削除します</translation>
    </message>
    <message id="armDeleteField.unnamed">
        <source>Press again to delete this field</source>
        <translation>もう一度押すとこのフィールドを削除します</translation>
    </message>
    <message id="deletedField">
        <source>Deleted “%@”</source>
        <translation>「%@」を削除しました</translation>
    </message>
    <message id="deletedField.unnamed">
        <source>Deleted the field</source>
        <translation>フィールドを削除しました</translation>
    </message>
    <message id="dropFilesHere">
        <source>Drop files or text here</source>
        <translation>ここにファイルやテキストをドロップ</translation>
    </message>
    <message id="moreFiles" numerus="yes">
        <source>+%lld more files</source>
        <translation>
            <numerusform>ほか %lld 個のファイル</numerusform>
        </translation>
    </message>
    <message id="droppedFromFileManager">
        <source>%@ · dropped</source>
        <translation>%@ · ドロップ済み</translation>
    </message>
    <message id="droppedText" numerus="yes">
        <source>Text · %lld characters</source>
        <translation>
            <numerusform>テキスト · %lld 文字</numerusform>
        </translation>
    </message>
    <message id="sectionSaveTo">
        <source>SAVE TO</source>
        <translation>保存先</translation>
    </message>
    <message id="typeToFilter">
        <source>type to filter</source>
        <translation>入力して絞り込み</translation>
    </message>
    <message id="newCardChip">
        <source>New card</source>
        <translation>新しいカード</translation>
    </message>
    <message id="saveHint">
        <source>↩ save</source>
        <translation>↩ 保存</translation>
    </message>
    <message id="dropToContinue">
        <source>Drop files or text to continue</source>
        <translation>続けるにはファイルやテキストをドロップ</translation>
    </message>
    <message id="dropFooterNaming">
        <source>↩ name the new card · ↑↓ choose</source>
        <translation>↩ 新しいカードに名前を付ける · ↑↓ 選択</translation>
    </message>
    <message id="dropDestinationGone">
        <source>That card is gone · ↑↓ choose another</source>
        <translation>そのカードはありません · ↑↓ 別の保存先を選択</translation>
    </message>
    <message id="aNewCard">
        <source>a new card</source>
        <translation>新しいカード</translation>
    </message>
    <message id="nameAction">
        <source>Name</source>
        <translation>名前を付ける</translation>
    </message>
    <message id="saveAction">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="dropFooter">
        <source>↩ save to %@</source>
        <translation>↩ %@ に保存</translation>
    </message>
    <message id="dropFooter.2">
        <source> · Ctrl+Backspace remove the last item</source>
        <translation> · Ctrl+Backspace 最後の項目を取り除く</translation>
    </message>
    <message id="restoreInterruptedPaths">
        <source>A restore was interrupted. The drawer from %1$@ was set aside at %2$@.</source>
        <translation>復元が中断されました。%1$@ にあった引き出しは %2$@ に退避されています。</translation>
    </message>
    <message id="attachmentCapacityWarning">
        <source>Only %@ left for attachments.</source>
        <translation>添付ファイルに使える空きは残り %@ です。</translation>
    </message>
    <message id="fields" numerus="yes">
        <source>%lld fields</source>
        <translation>
            <numerusform>フィールド %lld 件</numerusform>
        </translation>
    </message>
    <message id="copiedFile">
        <source>Copied the file</source>
        <translation>ファイルをコピーしました</translation>
    </message>
    <message id="copiedPath">
        <source>Copied the path</source>
        <translation>パスをコピーしました</translation>
    </message>
    <message id="copiedFields">
        <source>Copied %@</source>
        <translation>%@をコピーしました</translation>
    </message>
    <message id="fileOnClipboard">
        <source>File on the clipboard: paste it where you want it</source>
        <translation>ファイルをクリップボードに置きました。置きたい場所でペーストしてください</translation>
    </message>
    <message id="fileMovedOn">
        <source>That file has moved on</source>
        <translation>そのファイルは移動されています</translation>
    </message>
    <message id="notALink">
        <source>Not a usable link</source>
        <translation>使えるリンクではありません</translation>
    </message>
    <message id="couldNotOpenLink">
        <source>Couldn't open the link</source>
        <translation>リンクを開けませんでした</translation>
    </message>
    <message id="nothingToCopy">
        <source>Nothing to copy</source>
        <translation>コピーするものがありません</translation>
    </message>
    <message id="couldNotReadFile">
        <source>Couldn't read the file</source>
        <translation>ファイルを読み込めませんでした</translation>
    </message>
    <message id="couldNotMoveCard">
        <source>Couldn't move the card</source>
        <translation>カードを移動できませんでした</translation>
    </message>
    <message id="couldNotMoveFavorite">
        <source>Couldn't move the favorite</source>
        <translation>お気に入りを移動できませんでした</translation>
    </message>
    <message id="couldNotChange">
        <source>Couldn't change that</source>
        <translation>変更できませんでした</translation>
    </message>
    <message id="couldNotDeleteCard">
        <source>Couldn't delete the card</source>
        <translation>カードを削除できませんでした</translation>
    </message>
    <message id="couldNotDeleteField">
        <source>Couldn't delete the field</source>
        <translation>フィールドを削除できませんでした</translation>
    </message>
    <message id="couldNotDeleteFile">
        <source>Couldn't delete the file</source>
        <translation>ファイルを削除できませんでした</translation>
    </message>
    <message id="notPelksToDelete">
        <source>That file isn't pelk's to delete</source>
        <translation>このファイルは pelk のものではないため削除できません</translation>
    </message>
    <message id="scratchCannotTrash">
        <source>The scratch card stays</source>
        <translation>スクラッチカードはゴミ箱に入れられません</translation>
    </message>
    <message id="scratchCannotPin">
        <source>Scratch items can't be favorites</source>
        <translation>スクラッチの項目はお気に入りにできません</translation>
    </message>
    <message id="favorited">
        <source>Added “%@” to favorites</source>
        <translation>「%@」をお気に入りに追加しました</translation>
    </message>
    <message id="removedFromFavorites">
        <source>Removed “%@” from favorites</source>
        <translation>「%@」をお気に入りから外しました</translation>
    </message>
    <message id="fieldFavorited">
        <source>Added “%@” to favorites</source>
        <translation>「%@」をお気に入りに追加しました</translation>
    </message>
    <message id="fieldRemovedFromFavorites">
        <source>Removed “%@” from favorites</source>
        <translation>「%@」をお気に入りから外しました</translation>
    </message>
    <message id="armMoveToTrash">
        <source>Press again to move “%@” to the trash</source>
        <translation>もう一度押すと「%@」をゴミ箱に入れます</translation>
    </message>
    <message id="movedToTrash">
        <source>Moved “%@” to the trash</source>
        <translation>「%@」をゴミ箱に入れました</translation>
    </message>
    <message id="armDiscardScratch">
        <source>Press again to discard “%@”</source>
        <translation>もう一度押すと「%@」を破棄します</translation>
    </message>
    <message id="discardedFromScratch">
        <source>Discarded “%@”</source>
        <translation>「%@」を破棄しました</translation>
    </message>
    <message id="armDeleteFile">
        <source>Press again to delete “%@”</source>
        <translation>もう一度押すと「%@」を削除します</translation>
    </message>
    <message id="deletedFile">
        <source>Deleted “%@”</source>
        <translation>「%@」を削除しました</translation>
    </message>
    <message id="restored">
        <source>Restored “%@”</source>
        <translation>「%@」を復元しました</translation>
    </message>
    <message id="couldNotRestore">
        <source>Couldn't restore the card</source>
        <translation>カードを復元できませんでした</translation>
    </message>
    <message id="armPurge">
        <source>Press again to delete “%@” for good</source>
        <translation>もう一度押すと「%@」を完全に削除します</translation>
    </message>
    <message id="deletedPermanently">
        <source>Deleted “%@” for good</source>
        <translation>「%@」を完全に削除しました</translation>
    </message>
    <message id="armEmptyTrash">
        <source>Press again to delete %@ for good</source>
        <translation>もう一度押すと%@を完全に削除します</translation>
    </message>
    <message id="trashEmptied">
        <source>Emptied the trash</source>
        <translation>ゴミ箱を空にしました</translation>
    </message>
    <message id="couldNotEmptyTrash">
        <source>Couldn't empty the trash</source>
        <translation>ゴミ箱を空にできませんでした</translation>
    </message>
    <message id="images" numerus="yes">
        <source>%lld images</source>
        <translation>
            <numerusform>画像 %lld 枚</numerusform>
        </translation>
    </message>
    <message id="files" numerus="yes">
        <source>%lld files</source>
        <translation>
            <numerusform>ファイル %lld 件</numerusform>
        </translation>
    </message>
    <message id="vaultMigrationError.copyFailed">
        <source>pelk couldn't make a safety copy of your drawer before updating its format, so nothing was changed.</source>
        <translation>形式を更新する前に引き出しの安全コピーを作成できなかったため、何も変更していません。</translation>
    </message>
    <message id="vaultMigrationError.stepRolledBack">
        <source>Updating your drawer's format failed, and the change was undone.</source>
        <translation>引き出しの形式の更新に失敗したため、変更を取り消しました。</translation>
    </message>
    <message id="vaultMigrationError.receiptFailed">
        <source>Your drawer's format was updated, but pelk couldn't record that the update finished.</source>
        <translation>引き出しの形式は更新されましたが、更新の完了を記録できませんでした。</translation>
    </message>
    <message id="vaultMigrationError.6">
        <source>Earlier steps of the update had already finished, so your drawer is partly updated.</source>
        <translation>更新の前の段階はすでに完了しているため、引き出しは途中まで更新された状態です。</translation>
    </message>
    <message id="vaultMigrationError.7">
        <source>Your drawer is as it was before the update.</source>
        <translation>引き出しは更新前の状態のままです。</translation>
    </message>
    <message id="vaultMigrationError.8">
        <source>The safety copy was to be saved at %@.</source>
        <translation>安全コピーは %@ に保存する予定でした。</translation>
    </message>
    <message id="vaultMigrationError.9">
        <source>A safety copy from before the update is at %@.</source>
        <translation>更新前の安全コピーは %@ にあります。</translation>
    </message>
    <message id="supportLine">
        <source>If you need help, write to %@.</source>
        <translation>お困りの場合は %@ までご連絡ください。</translation>
    </message>
    <message id="vaultMigrationError">
        <source>The restored drawer couldn't be updated to this version's format, so your previous drawer was kept.</source>
        <translation>復元した引き出しをこのバージョンの形式に更新できなかったため、元の引き出しをそのまま残しました。</translation>
    </message>
    <message id="vaultMigrationError.2">
        <source>The restored drawer couldn't be updated to this version's format.</source>
        <translation>復元した引き出しをこのバージョンの形式に更新できませんでした。</translation>
    </message>
    <message id="vaultMigrationError.3">
        <source>No safety copy could be made at %@.</source>
        <translation>%@ に安全コピーを作成できませんでした。</translation>
    </message>
    <message id="vaultMigrationError.4">
        <source>A safety copy from before the update is at %@.</source>
        <translation>更新前の安全コピーは %@ にあります。</translation>
    </message>
    <message id="vaultMigrationError.5">
        <source>The restored drawer was kept at %1$@. %2$@</source>
        <translation>復元した引き出しは %1$@ に保管しています。%2$@</translation>
    </message>
    <message id="restoreUnavailable">
        <source>Unnamed file</source>
        <translation>名前のないファイル</translation>
    </message>
    <message id="unavailableReason.missing">
        <source>missing</source>
        <translation>見つかりません</translation>
    </message>
    <message id="unavailableReason.damaged">
        <source>damaged</source>
        <translation>破損しています</translation>
    </message>
    <message id="unavailableReason.missingWhenBackedUp">
        <source>already missing when backed up</source>
        <translation>バックアップ時にすでにありませんでした</translation>
    </message>
    <message id="unavailableReason.damagedWhenBackedUp">
        <source>already damaged when backed up</source>
        <translation>バックアップ時にすでに破損していました</translation>
    </message>
    <message id="restoreUnavailable.2">
        <source>…and %@ more</source>
        <translation>…ほか %@ 件</translation>
    </message>
    <message id="restoreUnavailable.3">
        <source>Attachments that couldn't be restored: %@</source>
        <translation>復元できなかった添付ファイル：%@ 件</translation>
    </message>
    <message id="portableLossMessage">
        <source>Attachments that couldn't be carried over: %@</source>
        <translation>移行できなかった添付ファイル：%@ 件</translation>
    </message>
    <message id="quitUnsavedMessage">
        <source>A card you're editing has unsaved changes.</source>
        <translation>編集中のカードに保存されていない変更があります。</translation>
    </message>
    <message id="quitUnsavedMessage.2">
        <source>The scratchpad has text that isn't saved yet.</source>
        <translation>スクラッチパッドに保存されていないテキストがあります。</translation>
    </message>
    <message id="quitUnsavedMessage.3">
        <source>Files still being added: %@</source>
        <translation>追加中のファイル：%@ 件</translation>
    </message>
    <message id="quitUnsavedMessage.4">
        <source>Quit anyway?</source>
        <translation>終了してもよろしいですか？</translation>
    </message>
    <message id="interruptedIntake">
        <source>These files weren't added (%@):</source>
        <translation>次のファイルは追加されませんでした（%@ 件）：</translation>
    </message>
    <message id="savedFiles">
        <source>Saved the file</source>
        <translation>ファイル</translation>
    </message>
    <message id="savedFiles.2">
        <source>Saved all %@</source>
        <translation>%@すべて</translation>
    </message>
    <message id="savedFiles.3">
        <source>%1$@ to %2$@</source>
        <translation>%1$@を %2$@ に保存しました</translation>
    </message>
    <message id="savedFiles.4">
        <source>Saved %1$@ of %2$@ to %3$@</source>
        <translation>%2$@中 %1$@ 件を %3$@ に保存しました</translation>
    </message>
    <message id="cardFooterOnSensitiveField">
        <source>Clears from the clipboard %@ s after copying · Sensitive field</source>
        <translation>コピーの %@ 秒後にクリップボードから消去 · 機密フィールド</translation>
    </message>
    <message id="attachmentTooLarge">
        <source>This file is too large to attach.</source>
        <translation>このファイルは大きすぎるため添付できません。</translation>
    </message>
    <message id="attachmentError.invalid">
        <source>The attachment is damaged and can't be read.</source>
        <translation>添付ファイルが破損していて読み取れません。</translation>
    </message>
    <message id="attachmentError.closed">
        <source>The drawer closed before the attachment was finished.</source>
        <translation>添付ファイルの処理が終わる前に引き出しが閉じられました。</translation>
    </message>
    <message id="attachmentError.sourceGrew">
        <source>The file changed while it was being added. Try again.</source>
        <translation>追加中にファイルが変更されました。もう一度お試しください。</translation>
    </message>
    <message id="attachmentError.cancelled">
        <source>Cancelled.</source>
        <translation>キャンセルしました。</translation>
    </message>
    <message id="attachmentError">
        <source>This file name can't be used for an attachment.</source>
        <translation>このファイル名は添付ファイルに使えません。</translation>
    </message>
    <message id="attachmentError.2">
        <source>Something went wrong with the attachment: %@</source>
        <translation>添付ファイルで問題が発生しました：%@</translation>
    </message>
    <message id="attachmentError.insufficient">
        <source>Not enough space for the attachment. It needs %1$@, and %2$@ is free.</source>
        <translation>添付ファイルを保存する空き容量が足りません。%1$@ 必要ですが、空きは %2$@ です。</translation>
    </message>
    <message id="fileProblem.missing">
        <source>The file is no longer where it was. Find it and choose it again.</source>
        <translation>ファイルが元の場所にありません。ファイルを見つけて、もう一度選んでください。</translation>
    </message>
    <message id="fileProblem.denied">
        <source>pelk isn't allowed to open the file. Check its permissions, then try again.</source>
        <translation>pelk にはこのファイルを開く権限がありません。ファイルのアクセス権を確認してから、もう一度お試しください。</translation>
    </message>
    <message id="fileProblem.readOnly">
        <source>The disk is read-only. Make it writable, then try again.</source>
        <translation>ディスクが読み取り専用です。書き込めるようにしてから、もう一度お試しください。</translation>
    </message>
    <message id="fileProblem.full">
        <source>The disk is full. Free up some space, then try again.</source>
        <translation>ディスクがいっぱいです。空き容量を増やしてから、もう一度お試しください。</translation>
    </message>
    <message id="fileProblem.disk">
        <source>The disk couldn't be read. Check that it's still connected, then try again.</source>
        <translation>ディスクを読み取れませんでした。接続されたままか確認してから、もう一度お試しください。</translation>
    </message>
    <message id="fileProblem.other">
        <source>pelk couldn't read the file. Try again; if it keeps failing, pelk's log says why.</source>
        <translation>pelk はファイルを読み取れませんでした。もう一度お試しください。繰り返し失敗する場合は、pelk のログに理由が記録されています。</translation>
    </message>
    <message id="reportProblemSubject">
        <source>pelk %@: problem report</source>
        <translation>pelk %@：問題の報告</translation>
    </message>
    <message id="reportProblemBody">
        <source>Please describe what happened and what you expected:



—
pelk %1$@
System %2$@</source>
        <translation>何が起きたか、どうなるはずだったかをお書きください：



—
pelk %1$@
システム %2$@</translation>
    </message>
    <message id="attachmentStorageFull">
        <source>The drawer has no room left for this file.</source>
        <translation>引き出しにこのファイルを入れる空きがありません。</translation>
    </message>
    <message id="attachmentCancelled">
        <source>Cancelled. Not every file was added.</source>
        <translation>キャンセルしました。一部のファイルは追加されていません。</translation>
    </message>
    <message id="couldNotSaveDrop">
        <source>Couldn't save what you dropped</source>
        <translation>ドロップした内容を保存できませんでした</translation>
    </message>
    <message id="couldNotSaveFiles.one">
        <source>Couldn't save the file</source>
        <translation>ファイルを保存できませんでした</translation>
    </message>
    <message id="couldNotSaveFiles.other">
        <source>Couldn't save the files</source>
        <translation>ファイルを保存できませんでした</translation>
    </message>
    <message id="scratchText">
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message id="couldNotPutInScratch">
        <source>Couldn't put that in Scratch</source>
        <translation>スクラッチに入れられませんでした</translation>
    </message>
    <message id="copiedToScratch">
        <source>Copied “%@” to Scratch</source>
        <translation>「%@」をスクラッチにコピーしました</translation>
    </message>
    <message id="held">
        <source>Staying open</source>
        <translation>開いたままにします</translation>
    </message>
    <message id="released">
        <source>Closes as usual again</source>
        <translation>通常どおり閉じます</translation>
    </message>
    <message id="couldNotOpenFile">
        <source>Couldn't open the file</source>
        <translation>ファイルを開けませんでした</translation>
    </message>
    <message id="scratchTitle">
        <source>Scratchpad</source>
        <translation>スクラッチパッド</translation>
    </message>
    <message id="menuOpenPelk">
        <source>Open pelk</source>
        <translation>pelk を開く</translation>
    </message>
    <message id="menuOpenPelkTopEdge">
        <source>Or scroll down at the top of the screen</source>
        <translation>または画面の上端で下にスクロール</translation>
    </message>
    <message id="menuShortcutUnavailable">
        <source>%@ is not available: choose another in Settings</source>
        <translation>%@ は使用できません。設定で選び直してください</translation>
    </message>
    <message id="shortcutHintUnavailable">
        <source>Ctrl+, choose a shortcut</source>
        <translation>Ctrl+, ショートカットを選ぶ</translation>
    </message>
    <message id="menuLockPelk">
        <source>Lock pelk</source>
        <translation>pelk をロック</translation>
    </message>
    <message id="menuCheckForUpdates">
        <source>Check for Updates…</source>
        <translation>アップデートを確認…</translation>
    </message>
    <message id="menuKeyboardShortcuts">
        <source>Keyboard Shortcuts</source>
        <translation>キーボードショートカット</translation>
    </message>
    <message id="menuSettings">
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
    <message id="menuQuit">
        <source>Quit pelk</source>
        <translation>pelk を終了</translation>
    </message>
    <message id="menuUpdateAvailable">
        <source>pelk %@ is available</source>
        <translation>pelk %@ が利用可能です</translation>
    </message>
    <message id="syncAdoptTitle">
        <source>The sync password was changed on another computer</source>
        <translation>同期パスワードが別のコンピュータで変更されました</translation>
    </message>
    <message id="syncOverwrittenNotice">
        <source>Sync replaced some of your texts</source>
        <translation>同期で一部のテキストが置き換えられました</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>終了</translation>
    </message>
    <message id="cancelButton">
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="quitUnsavedTitle">
        <source>Quit pelk?</source>
        <translation>pelk を終了しますか？</translation>
    </message>
    <message id="quitScratchpadNotSaved">
        <source>The scratchpad could not be saved. Its latest text will be lost.</source>
        <translation>スクラッチパッドを保存できませんでした。最新のテキストは失われます。</translation>
    </message>
    <message id="launchDrawerFailed">
        <source>pelk could not open its drawer</source>
        <translation>pelk は引き出しを開けませんでした</translation>
    </message>
    <message id="settingsTabGeneral">
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message id="settingsTabAppearance">
        <source>Appearance</source>
        <translation>外観</translation>
    </message>
    <message id="settingsTabFiles">
        <source>Files &amp; Backups</source>
        <translation>ファイルとバックアップ</translation>
    </message>
    <message id="settingsTabSecurity">
        <source>Security</source>
        <translation>セキュリティ</translation>
    </message>
    <message id="keymapWindowTitle">
        <source>Search Shortcuts</source>
        <translation>ショートカットを検索</translation>
    </message>
    <message id="keymapSearchPrompt">
        <source>Search shortcuts</source>
        <translation>ショートカットを検索</translation>
    </message>
    <message id="keymapTyping">
        <source>type</source>
        <translation>入力</translation>
    </message>
    <message id="keymapOnlyHere">
        <source>Not shown on its screen</source>
        <translation>画面には表示されません</translation>
    </message>
    <message id="keymapNoMatches">
        <source>No shortcuts match</source>
        <translation>一致するショートカットはありません</translation>
    </message>
    <message id="keymapUnassigned">
        <source>Not set</source>
        <translation>未設定</translation>
    </message>
    <message id="keymapSection.global">
        <source>Everywhere</source>
        <translation>どこでも</translation>
    </message>
    <message id="keymapSection.list">
        <source>Search</source>
        <translation>検索</translation>
    </message>
    <message id="keymapSection.card">
        <source>Card</source>
        <translation>カード</translation>
    </message>
    <message id="keymapSection.scratch">
        <source>Scratch card</source>
        <translation>スクラッチカード</translation>
    </message>
    <message id="keymapSection.edit">
        <source>Editing a card</source>
        <translation>カードの編集</translation>
    </message>
    <message id="keymapSection.capture">
        <source>Capture</source>
        <translation>取り込み</translation>
    </message>
    <message id="keymapSection.stashEdit">
        <source>Saved-away edit</source>
        <translation>退避した編集</translation>
    </message>
    <message id="keymapSection.drop">
        <source>Dropped files</source>
        <translation>ドロップしたファイル</translation>
    </message>
    <message id="keymapSection.trash">
        <source>Trash</source>
        <translation>ゴミ箱</translation>
    </message>
    <message id="keymapSection.allCards">
        <source>All cards</source>
        <translation>すべてのカード</translation>
    </message>
    <message id="keymapSection.templates">
        <source>Templates</source>
        <translation>テンプレート</translation>
    </message>
    <message id="keymapSection.lock">
        <source>Locked</source>
        <translation>ロック中</translation>
    </message>
    <message id="keymapSection.anywhere">
        <source>In any window</source>
        <translation>どのウインドウでも</translation>
    </message>
    <message id="keymapSection.onboarding">
        <source>Getting started</source>
        <translation>はじめに</translation>
    </message>
    <message id="keymapSection.scratchpad">
        <source>Scratchpad</source>
        <translation>スクラッチパッド</translation>
    </message>
    <message id="keymapSection.popOut">
        <source>Pop-out window</source>
        <translation>ポップアウトウインドウ</translation>
    </message>
    <message id="keymap.global.1">
        <source>Open or close pelk</source>
        <translation>pelk を開く・閉じる</translation>
    </message>
    <message id="keymap.global.2">
        <source>Open the scratchpad</source>
        <translation>スクラッチパッドを開く</translation>
    </message>
    <message id="keymap.list.1">
        <source>Search cards and fields</source>
        <translation>カードとフィールドを検索</translation>
    </message>
    <message id="keymap.list.2">
        <source>Move the selection</source>
        <translation>選択を移動</translation>
    </message>
    <message id="keymap.list.3">
        <source>Next or previous section</source>
        <translation>次または前のセクション</translation>
    </message>
    <message id="keymap.list.4">
        <source>Copy the selected value</source>
        <translation>選択した値をコピー</translation>
    </message>
    <message id="keymap.list.5">
        <source>Put the file on the clipboard</source>
        <translation>ファイルをクリップボードに置く</translation>
    </message>
    <message id="keymap.list.6">
        <source>Open the card</source>
        <translation>カードを開く</translation>
    </message>
    <message id="keymap.list.7">
        <source>Preview the file</source>
        <translation>ファイルをプレビュー</translation>
    </message>
    <message id="keymap.list.8">
        <source>Edit the card, or start a new one</source>
        <translation>カードを編集、または新規作成</translation>
    </message>
    <message id="keymap.list.9">
        <source>New card</source>
        <translation>新規カード</translation>
    </message>
    <message id="keymap.list.10">
        <source>Add to or remove from favorites</source>
        <translation>お気に入りに追加・削除</translation>
    </message>
    <message id="keymap.list.11">
        <source>Favorite the whole card</source>
        <translation>カード全体をお気に入りに</translation>
    </message>
    <message id="keymap.list.12">
        <source>Move a favorite up or down</source>
        <translation>お気に入りを上下に移動</translation>
    </message>
    <message id="keymap.list.13">
        <source>Move to the trash (press twice)</source>
        <translation>ゴミ箱に入れる（2回押す）</translation>
    </message>
    <message id="keymap.list.14">
        <source>Show a hidden value for a moment</source>
        <translation>隠れた値を一時的に表示</translation>
    </message>
    <message id="keymap.list.15">
        <source>Show the value in a window of its own</source>
        <translation>値を別ウインドウに表示</translation>
    </message>
    <message id="keymap.list.16">
        <source>Put it in the scratch card</source>
        <translation>スクラッチカードに入れる</translation>
    </message>
    <message id="keymap.list.17">
        <source>Open the link or file</source>
        <translation>リンクやファイルを開く</translation>
    </message>
    <message id="keymap.list.18">
        <source>Keep a scratch item in a card</source>
        <translation>スクラッチ項目をカードに保存</translation>
    </message>
    <message id="keymap.list.19">
        <source>Copy a recent file</source>
        <translation>最近のファイルをコピー</translation>
    </message>
    <message id="keymap.list.20">
        <source>Copy a recent file's path</source>
        <translation>最近のファイルのパスをコピー</translation>
    </message>
    <message id="keymap.list.21">
        <source>Show all cards</source>
        <translation>すべてのカードを表示</translation>
    </message>
    <message id="keymap.list.22">
        <source>Close pelk</source>
        <translation>pelk を閉じる</translation>
    </message>
    <message id="keymap.card.2">
        <source>Copy the selected value</source>
        <translation>選択した値をコピー</translation>
    </message>
    <message id="keymap.card.3">
        <source>Put the file on the clipboard</source>
        <translation>ファイルをクリップボードに置く</translation>
    </message>
    <message id="keymap.card.4">
        <source>Preview the file</source>
        <translation>ファイルをプレビュー</translation>
    </message>
    <message id="keymap.card.5">
        <source>Copy every field of the card</source>
        <translation>カードの全フィールドをコピー</translation>
    </message>
    <message id="keymap.card.6">
        <source>Edit the card</source>
        <translation>カードを編集</translation>
    </message>
    <message id="keymap.card.7">
        <source>Add a field</source>
        <translation>フィールドを追加</translation>
    </message>
    <message id="keymap.card.8">
        <source>Add the field to favorites</source>
        <translation>フィールドをお気に入りに</translation>
    </message>
    <message id="keymap.card.10">
        <source>Delete the field or file (press twice)</source>
        <translation>フィールドやファイルを削除（2回押す）</translation>
    </message>
    <message id="keymap.card.16">
        <source>Back to the list</source>
        <translation>リストに戻る</translation>
    </message>
    <message id="keymap.scratch.2">
        <source>Copy the item</source>
        <translation>項目をコピー</translation>
    </message>
    <message id="keymap.scratch.3">
        <source>Preview the file</source>
        <translation>ファイルをプレビュー</translation>
    </message>
    <message id="keymap.scratch.4">
        <source>Put the file on the clipboard</source>
        <translation>ファイルをクリップボードに置く</translation>
    </message>
    <message id="keymap.scratch.5">
        <source>Open the file</source>
        <translation>ファイルを開く</translation>
    </message>
    <message id="keymap.scratch.6">
        <source>Show the text in a window of its own</source>
        <translation>テキストを別ウインドウに表示</translation>
    </message>
    <message id="keymap.scratch.7">
        <source>Edit the text</source>
        <translation>テキストを編集</translation>
    </message>
    <message id="keymap.scratch.8">
        <source>Keep it in a card</source>
        <translation>カードに保存</translation>
    </message>
    <message id="keymap.scratch.9">
        <source>Move the item up or down</source>
        <translation>項目を上下に移動</translation>
    </message>
    <message id="keymap.scratch.10">
        <source>Delete the item (press twice)</source>
        <translation>項目を削除（2回押す）</translation>
    </message>
    <message id="keymap.scratch.11">
        <source>Copy every item</source>
        <translation>すべての項目をコピー</translation>
    </message>
    <message id="keymap.scratch.12">
        <source>Add to or remove from favorites</source>
        <translation>お気に入りに追加・削除</translation>
    </message>
    <message id="keymap.scratch.13">
        <source>Back to the list</source>
        <translation>リストに戻る</translation>
    </message>
    <message id="keymap.edit.1">
        <source>Next or previous field</source>
        <translation>次または前のフィールド</translation>
    </message>
    <message id="keymap.edit.2">
        <source>Add a field</source>
        <translation>フィールドを追加</translation>
    </message>
    <message id="keymap.edit.3">
        <source>Change the field's type</source>
        <translation>フィールドの種類を変更</translation>
    </message>
    <message id="keymap.edit.4">
        <source>Mark the field sensitive or not</source>
        <translation>フィールドの機密設定を切り替え</translation>
    </message>
    <message id="keymap.edit.5">
        <source>Move the field up or down</source>
        <translation>フィールドを上下に移動</translation>
    </message>
    <message id="keymap.edit.6">
        <source>Add the field to favorites</source>
        <translation>フィールドをお気に入りに</translation>
    </message>
    <message id="keymap.edit.8">
        <source>Delete the field or file (press twice)</source>
        <translation>フィールドやファイルを削除（2回押す）</translation>
    </message>
    <message id="keymap.edit.9">
        <source>Delete text</source>
        <translation>テキストを削除</translation>
    </message>
    <message id="keymap.edit.10">
        <source>Preview the focused file</source>
        <translation>選択中のファイルをプレビュー</translation>
    </message>
    <message id="keymap.edit.11">
        <source>Put the focused file on the clipboard</source>
        <translation>選択中のファイルをクリップボードに置く</translation>
    </message>
    <message id="keymap.edit.12">
        <source>Open the focused file</source>
        <translation>選択中のファイルを開く</translation>
    </message>
    <message id="keymap.edit.13">
        <source>Save the card</source>
        <translation>カードを保存</translation>
    </message>
    <message id="keymap.edit.14">
        <source>Stop editing</source>
        <translation>編集をやめる</translation>
    </message>
    <message id="keymap.capture.1">
        <source>Save as a new card</source>
        <translation>新しいカードとして保存</translation>
    </message>
    <message id="keymap.capture.2">
        <source>Put the text in the scratch card</source>
        <translation>テキストをスクラッチカードに入れる</translation>
    </message>
    <message id="keymap.capture.3">
        <source>Split the text into fields</source>
        <translation>テキストをフィールドに分ける</translation>
    </message>
    <message id="keymap.capture.4">
        <source>Split it with the language model</source>
        <translation>言語モデルで分ける</translation>
    </message>
    <message id="keymap.capture.5">
        <source>Leave the capture</source>
        <translation>取り込みをやめる</translation>
    </message>
    <message id="keymap.stashEdit.1">
        <source>Save the edit</source>
        <translation>編集を保存</translation>
    </message>
    <message id="keymap.stashEdit.2">
        <source>Stop editing</source>
        <translation>編集をやめる</translation>
    </message>
    <message id="keymap.drop.1">
        <source>Find a card to add to</source>
        <translation>追加先のカードを探す</translation>
    </message>
    <message id="keymap.drop.2">
        <source>Choose where it goes</source>
        <translation>入れる場所を選ぶ</translation>
    </message>
    <message id="keymap.drop.3">
        <source>Add to the chosen card</source>
        <translation>選んだカードに追加</translation>
    </message>
    <message id="keymap.drop.5">
        <source>Put it in the scratch card</source>
        <translation>スクラッチカードに入れる</translation>
    </message>
    <message id="keymap.drop.6">
        <source>Remove a file (press twice)</source>
        <translation>ファイルを取り除く（2回押す）</translation>
    </message>
    <message id="keymap.drop.7">
        <source>Cancel the drop</source>
        <translation>ドロップを取り消す</translation>
    </message>
    <message id="keymap.trash.1">
        <source>Put the card back</source>
        <translation>カードを元に戻す</translation>
    </message>
    <message id="keymap.trash.2">
        <source>Delete for good (press twice)</source>
        <translation>完全に削除（2回押す）</translation>
    </message>
    <message id="keymap.trash.3">
        <source>Empty the trash (press twice)</source>
        <translation>ゴミ箱を空にする（2回押す）</translation>
    </message>
    <message id="keymap.trash.4">
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message id="keymap.allCards.1">
        <source>Open the card</source>
        <translation>カードを開く</translation>
    </message>
    <message id="keymap.allCards.3">
        <source>Add the card to favorites</source>
        <translation>カードをお気に入りに</translation>
    </message>
    <message id="keymap.allCards.4">
        <source>Move the card to the trash (press twice)</source>
        <translation>カードをゴミ箱に入れる（2回押す）</translation>
    </message>
    <message id="keymap.allCards.5">
        <source>Move the card up or down</source>
        <translation>カードを上下に移動</translation>
    </message>
    <message id="keymap.templates.1">
        <source>Start a card from the template</source>
        <translation>テンプレートからカードを作成</translation>
    </message>
    <message id="keymap.templates.2">
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message id="keymap.lock.1">
        <source>Unlock</source>
        <translation>ロックを解除</translation>
    </message>
    <message id="keymap.anywhere.1">
        <source>Keyboard shortcuts</source>
        <translation>キーボードショートカット</translation>
    </message>
    <message id="keymap.anywhere.2">
        <source>Lock pelk</source>
        <translation>pelk をロック</translation>
    </message>
    <message id="keymap.anywhere.3">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="keymap.anywhere.4">
        <source>Larger, smaller, actual size</source>
        <translation>拡大・縮小・実際のサイズ</translation>
    </message>
    <message id="keymap.anywhere.5">
        <source>Quit pelk</source>
        <translation>pelk を終了</translation>
    </message>
    <message id="keymap.anywhere.6">
        <source>Undo, redo, cut, copy, paste, select all</source>
        <translation>取り消す・やり直す・カット・コピー・ペースト・すべて選択</translation>
    </message>
    <message id="keymap.onboarding.1">
        <source>Previous or next lesson</source>
        <translation>前または次のレッスン</translation>
    </message>
    <message id="keymap.onboarding.2">
        <source>Skip the tour</source>
        <translation>ツアーをスキップ</translation>
    </message>
    <message id="keymap.onboarding.3">
        <source>Open settings</source>
        <translation>設定を開く</translation>
    </message>
    <message id="keymap.onboarding.4">
        <source>Turn on the app lock</source>
        <translation>アプリロックをオンにする</translation>
    </message>
    <message id="keymap.onboarding.5">
        <source>Turn on automatic backups</source>
        <translation>自動バックアップをオンにする</translation>
    </message>
    <message id="keymap.onboarding.6">
        <source>Dismiss the reminder</source>
        <translation>リマインダーを閉じる</translation>
    </message>
    <message id="keymap.onboarding.7">
        <source>Open pelk at log-in</source>
        <translation>ログイン時に pelk を開く</translation>
    </message>
    <message id="keymap.scratchpad.2">
        <source>Put the text in the scratch card</source>
        <translation>テキストをスクラッチカードに入れる</translation>
    </message>
    <message id="keymap.scratchpad.3">
        <source>Copy all the text</source>
        <translation>すべてのテキストをコピー</translation>
    </message>
    <message id="keymap.scratchpad.4">
        <source>Clear the scratchpad (press twice)</source>
        <translation>スクラッチパッドを消去（2回押す）</translation>
    </message>
    <message id="keymap.scratchpad.5">
        <source>Keep the window in front</source>
        <translation>ウインドウを手前に固定</translation>
    </message>
    <message id="keymap.scratchpad.6">
        <source>Find in the text</source>
        <translation>テキスト内を検索</translation>
    </message>
    <message id="keymap.scratchpad.7">
        <source>Close the scratchpad</source>
        <translation>スクラッチパッドを閉じる</translation>
    </message>
    <message id="keymap.popOut.1">
        <source>Copy the value</source>
        <translation>値をコピー</translation>
    </message>
    <message id="keymap.popOut.3">
        <source>Close the window</source>
        <translation>ウインドウを閉じる</translation>
    </message>
    <message id="trashIsEmpty">
        <source>The trash is empty</source>
        <translation>ゴミ箱は空です</translation>
    </message>
    <message id="copied">
        <source>Copied</source>
        <translation>コピーしました</translation>
    </message>
    <message id="deletedCards" numerus="yes">
        <source>%lld deleted cards</source>
        <translation>
            <numerusform>削除したカード %lld 枚</numerusform>
        </translation>
    </message>
    <message id="offsiteForbidden">
        <source>This folder can’t hold backups: it lies inside pelk’s own data or the drawer’s folder.</source>
        <translation>このフォルダにはバックアップを保存できません。pelk 自身のデータまたは引き出しのフォルダの中にあります。</translation>
    </message>
    <message id="offsiteOverdue" numerus="yes">
        <source>%2$@ hasn’t been backed up for %1$lld days</source>
        <translation>
            <numerusform>%2$@ は %1$lld 日間バックアップされていません</numerusform>
        </translation>
    </message>
    <message id="offsiteNotFound">
        <source>%@ can’t be found. Choose the folder again in Settings.</source>
        <translation>%@ が見つかりません。設定でフォルダを選び直してください。</translation>
    </message>
    <message id="backupDestinationMessage">
        <source>%@: %@</source>
        <translation>%@：%@</translation>
    </message>
    <message id="backupAttentionDays" numerus="yes">
        <source>No backup for %lld days</source>
        <translation>
            <numerusform>%lld 日間バックアップがありません</numerusform>
        </translation>
    </message>
    <message id="backupAttentionNeedsPassword">
        <source>Backups need your backup password.</source>
        <translation>バックアップにはバックアップパスワードが必要です。</translation>
    </message>
    <message id="backupAttentionFailed">
        <source>The last backup failed.</source>
        <translation>前回のバックアップに失敗しました。</translation>
    </message>
    <message id="backupStatusUnresponsive">
        <source>The backup folder isn’t responding.</source>
        <translation>バックアップフォルダが応答しません。</translation>
    </message>
    <message id="backupAttentionUnrepairable">
        <source>Some backed-up files are damaged and can’t be repaired.</source>
        <translation>バックアップされた一部のファイルが破損しており、修復できません。</translation>
    </message>
    <message id="backupAttentionDegraded">
        <source>The last backup is missing some attachments.</source>
        <translation>前回のバックアップには一部の添付ファイルが含まれていません。</translation>
    </message>
    <message id="backupAttentionCleanupPaused">
        <source>Clean-up of old backups is paused: some backups can’t be read.</source>
        <translation>一部のバックアップを読み込めないため、古いバックアップの整理を一時停止しています。</translation>
    </message>
    <message id="backupChangeUnderWay">
        <source>A backup password change is still under way.</source>
        <translation>バックアップパスワードの変更がまだ進行中です。</translation>
    </message>
    <message id="backupNotEnabled">
        <source>Automatic backup is off.</source>
        <translation>自動バックアップはオフです。</translation>
    </message>
    <message id="backupThisComputer">
        <source>This computer</source>
        <translation>このコンピュータ</translation>
    </message>
    <message id="popOutSensitive">
        <source>Sensitive fields stay in the panel</source>
        <translation>機密フィールドはパネルから出せません</translation>
    </message>
    <message id="lockUnavailable">
        <source>Set a login password to lock pelk</source>
        <translation>pelk をロックするにはログインパスワードを設定してください</translation>
    </message>
    <message id="backupAttentionFooter">
        <source>Backup: %1$@</source>
        <translation>バックアップ: %1$@</translation>
    </message>
    <message id="deferredIntakeFailures">
        <source>Couldn't add files: %1$@</source>
        <translation>ファイルを追加できませんでした: %1$@</translation>
    </message>
    <message id="okButton">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="passwordField">
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message id="passwordAgainField">
        <source>Password again</source>
        <translation>パスワード（確認）</translation>
    </message>
    <message id="passwordsDoNotMatch">
        <source>The passwords don't match.</source>
        <translation>パスワードが一致しません。</translation>
    </message>
    <message id="exportProgressTitle">
        <source>Exporting your cards…</source>
        <translation>カードを書き出しています…</translation>
    </message>
    <message id="importProgressTitle">
        <source>Reading the archive…</source>
        <translation>アーカイブを読み込んでいます…</translation>
    </message>
    <message id="restoreListingTitle">
        <source>Looking for backups…</source>
        <translation>バックアップを探しています…</translation>
    </message>
    <message id="restoreReadingTitle">
        <source>Opening the backup…</source>
        <translation>バックアップを開いています…</translation>
    </message>
    <message id="folderCheckTitle">
        <source>Checking the folder…</source>
        <translation>フォルダを確認しています…</translation>
    </message>
    <message id="folderCheckDetail">
        <source>pelk makes sure it can write there.</source>
        <translation>pelk が書き込めるか確認しています。</translation>
    </message>
    <message id="missingKeychainEntitlement">
        <source>pelk may not use its keyring items.</source>
        <translation>pelk はキーリングの項目を使用できません。</translation>
    </message>
    <message id="vaultDatabaseMissing">
        <source>The drawer's database is missing from its folder:</source>
        <translation>引き出しのデータベースがフォルダにありません:</translation>
    </message>
    <message id="temporarilyUnavailable">
        <source>The drawer can't be opened right now. Try again in a moment.</source>
        <translation>現在引き出しを開けません。しばらくしてからもう一度お試しください。</translation>
    </message>
    <message id="restorePanelMessage">
        <source>Choose an archive, a backup snapshot or a backup folder.</source>
        <translation>アーカイブ、バックアップのスナップショット、またはバックアップフォルダを選んでください。</translation>
    </message>
    <message id="importTitle">
        <source>Open Archive</source>
        <translation>アーカイブを開く</translation>
    </message>
    <message id="importMessage">
        <source>Enter the password the archive was saved with.</source>
        <translation>アーカイブを保存したときのパスワードを入力してください。</translation>
    </message>
    <message id="pickSnapshotTitle">
        <source>Choose a Backup</source>
        <translation>バックアップを選択</translation>
    </message>
    <message id="pickSnapshotMessage" numerus="yes">
        <source>%lld backups were found. Choose the one to restore.</source>
        <translation>
            <numerusform>%lld 件のバックアップが見つかりました。復元するものを選んでください。</numerusform>
        </translation>
    </message>
    <message id="pickAutomaticSnapshotMessage" numerus="yes">
        <source>Automatic backup kept %lld snapshots. Choose the one to restore.</source>
        <translation>
            <numerusform>自動バックアップには %lld 件のスナップショットがあります。復元するものを選んでください。</numerusform>
        </translation>
    </message>
    <message id="noAutomaticSnapshots">
        <source>No automatic backups were found.</source>
        <translation>自動バックアップが見つかりません。</translation>
    </message>
    <message id="continueButton">
        <source>Continue</source>
        <translation>続ける</translation>
    </message>
    <message id="snapshotReason.beforeRestore">
        <source>before a restore</source>
        <translation>復元前</translation>
    </message>
    <message id="snapshotReason.beforeOtherRestore">
        <source>before a restore on another computer</source>
        <translation>別のコンピュータでの復元前</translation>
    </message>
    <message id="snapshotReason.beforeJoin">
        <source>before joining sync</source>
        <translation>同期への参加前</translation>
    </message>
    <message id="snapshotUnderOlderPassword">
        <source>older password</source>
        <translation>以前のパスワード</translation>
    </message>
    <message id="snapshotWriter">
        <source>computer %@</source>
        <translation>コンピュータ %@</translation>
    </message>
    <message id="snapshotPasswordTitle">
        <source>Backup Password</source>
        <translation>バックアップのパスワード</translation>
    </message>
    <message id="snapshotPasswordMessage">
        <source>Enter the backup password.</source>
        <translation>バックアップのパスワードを入力してください。</translation>
    </message>
    <message id="snapshotOlderPasswordMessage">
        <source>This backup was made before the backup password last changed. Enter the password it had then.</source>
        <translation>このバックアップはパスワードを最後に変更する前に作られました。当時のパスワードを入力してください。</translation>
    </message>
    <message id="restoreAllTitle">
        <source>Restore Every Computer?</source>
        <translation>すべてのコンピュータを復元しますか？</translation>
    </message>
    <message id="replaceTitle">
        <source>Replace Your Cards?</source>
        <translation>カードを置き換えますか？</translation>
    </message>
    <message id="restoreAllMessage">
        <source>The cards of every computer in sync are replaced by the backup of %1$@ (%2$@ cards).</source>
        <translation>同期中のすべてのコンピュータのカードが %1$@ のバックアップ（カード %2$@ 枚）に置き換えられます。</translation>
    </message>
    <message id="replaceMessage">
        <source>Your cards are replaced by the backup of %1$@ (%2$@ cards). Your current drawer is kept aside.</source>
        <translation>カードが %1$@ のバックアップ（カード %2$@ 枚）に置き換えられます。現在の引き出しは別に保管されます。</translation>
    </message>
    <message id="recoveryKeptDrawer">
        <source>The backup of %1$@ (%2$@ cards) takes the drawer's place. The drawer that would not open is kept aside.</source>
        <translation>%1$@ のバックアップ（カード %2$@ 枚）が引き出しに置き換わります。開けなかった引き出しは別に保管されます。</translation>
    </message>
    <message id="unsavedRestoreWarning">
        <source>Unsaved changes in the panel are lost.</source>
        <translation>パネルの未保存の変更は失われます。</translation>
    </message>
    <message id="portableMissingExport" numerus="yes">
        <source>%lld attachments are missing their content:</source>
        <translation>
            <numerusform>%lld 件の添付ファイルの内容がありません:</numerusform>
        </translation>
    </message>
    <message id="stagingSpace">
        <source>The restore needs %@ of free space.</source>
        <translation>復元には %@ の空き容量が必要です。</translation>
    </message>
    <message id="restoreAllButton">
        <source>Restore Every Computer</source>
        <translation>すべてのコンピュータを復元</translation>
    </message>
    <message id="partialRestoreButton">
        <source>Restore Without Them</source>
        <translation>それらを除いて復元</translation>
    </message>
    <message id="replaceButton">
        <source>Replace</source>
        <translation>置き換える</translation>
    </message>
    <message id="restorePostponedTitle">
        <source>The Drawer Is Still in Use</source>
        <translation>引き出しはまだ使用中です</translation>
    </message>
    <message id="restorePostponedMessage">
        <source>A backup or sync is still reading the drawer. Try again in a moment.</source>
        <translation>バックアップまたは同期が引き出しを読み込んでいます。しばらくしてからもう一度お試しください。</translation>
    </message>
    <message id="retryButton">
        <source>Try Again</source>
        <translation>再試行</translation>
    </message>
    <message id="cancelRestoreButton">
        <source>Cancel Restore</source>
        <translation>復元をキャンセル</translation>
    </message>
    <message id="vaultFailureTitle">
        <source>pelk Can't Open Your Drawer</source>
        <translation>pelk は引き出しを開けません</translation>
    </message>
    <message id="importDoneTitle">
        <source>Restore Complete</source>
        <translation>復元が完了しました</translation>
    </message>
    <message id="importDoneMessage" numerus="yes">
        <source>%lld cards were restored.</source>
        <translation>
            <numerusform>%lld 枚のカードを復元しました。</numerusform>
        </translation>
    </message>
    <message id="importDoneMessage.2">
        <source>Your previous drawer is kept in the folder “%@”.</source>
        <translation>以前の引き出しはフォルダ「%@」に保管されています。</translation>
    </message>
    <message id="importDoneMessage.3">
        <source>Your previous drawer is kept for a while in the folder “%@”.</source>
        <translation>以前の引き出しはしばらくフォルダ「%@」に保管されます。</translation>
    </message>
    <message id="importDoneMessage.4">
        <source>The key of your previous drawer was kept in the keyring.</source>
        <translation>以前の引き出しの鍵はキーリングに保管されました。</translation>
    </message>
    <message id="restoredWithout" numerus="yes">
        <source>%lld attachments could not be brought back.</source>
        <translation>
            <numerusform>%lld 件の添付ファイルを復元できませんでした。</numerusform>
        </translation>
    </message>
    <message id="backupFailedTitle">
        <source>The Operation Failed</source>
        <translation>操作に失敗しました</translation>
    </message>
    <message id="restoreCommittedTitle">
        <source>The Restored Drawer Didn't Open</source>
        <translation>復元した引き出しを開けませんでした</translation>
    </message>
    <message id="wrongBackupPassword">
        <source>The password is not correct.</source>
        <translation>パスワードが正しくありません。</translation>
    </message>
    <message id="unsupportedBackupKDF">
        <source>The backup asks for %@ rounds of key stretching, more than this version of pelk allows.</source>
        <translation>このバックアップは %@ 回の鍵ストレッチを求めており、このバージョンの pelk の上限を超えています。</translation>
    </message>
    <message id="oldFormatRecoveryBody">
        <source>The drawer was made by a version of pelk this one can no longer read. Restore a newer backup, or start over with an empty drawer.</source>
        <translation>この引き出しは、このバージョンでは読めない pelk で作られました。新しいバックアップを復元するか、空の引き出しでやり直してください。</translation>
    </message>
    <message id="missingDatabaseRecoveryBody">
        <source>Restore a backup, or start over with an empty drawer if you have none.</source>
        <translation>バックアップを復元してください。バックアップがない場合は空の引き出しでやり直せます。</translation>
    </message>
    <message id="recoveryBody">
        <source>Restoring a backup can repair it.</source>
        <translation>バックアップを復元すると修復できます。</translation>
    </message>
    <message id="vaultFailureBody">
        <source>Quit pelk and open it again. If this keeps happening, contact support.</source>
        <translation>pelk を終了してもう一度開いてください。繰り返し起こる場合はサポートにお問い合わせください。</translation>
    </message>
    <message id="keyringNotRunning">
        <source>pelk keeps the drawer's key in your desktop's keyring, and no keyring service is running. Start one that offers the Secret Service, such as GNOME Keyring or KDE Wallet (logging in to your desktop usually starts it), then try again.</source>
        <translation>pelk は引き出しの鍵をデスクトップのキーリングに保管していますが、キーリングのサービスが動いていません。Secret Service に対応したキーリング（GNOME Keyring や KDE Wallet など。通常はデスクトップへのログイン時に起動します）を起動してから、もう一度お試しください。</translation>
    </message>
    <message id="keyringLocked">
        <source>Your desktop's keyring is locked, so pelk can't read the drawer's key. Unlock the keyring, then try again.</source>
        <translation>デスクトップのキーリングがロックされているため、pelk は引き出しの鍵を読み取れません。キーリングのロックを解除してから、もう一度お試しください。</translation>
    </message>
    <message id="keyringSilent">
        <source>pelk keeps the drawer's key in your desktop's keyring. The keyring is running but doesn't answer: it may be waiting for you to unlock it, or be stuck. Unlock your keyring or password manager, or restart it, then try again.</source>
        <translation>pelk は引き出しの鍵をデスクトップのキーリングに保管しています。キーリングは動いていますが、応答がありません。ロック解除を待っているか、止まっている可能性があります。キーリングまたはパスワードマネージャーのロックを解除するか再起動してから、もう一度お試しください。</translation>
    </message>
    <message id="drawerOpeningTitle">
        <source>Opening</source>
        <translation>開いています</translation>
    </message>
    <message id="keyringWaitTitle">
        <source>Waiting for the Keyring</source>
        <translation>キーリング待ち</translation>
    </message>
    <message id="drawerOpening">
        <source>pelk is opening your drawer.</source>
        <translation>pelk は引き出しを開いています。</translation>
    </message>
    <message id="drawerWaitFooter">
        <source>Your cards show here once the drawer is open</source>
        <translation>引き出しが開くと、ここにカードが表示されます</translation>
    </message>
    <message id="keyringNotAnswering">
        <source>pelk is waiting for your desktop's keyring to answer</source>
        <translation>pelk はデスクトップのキーリングの応答を待っています</translation>
    </message>
    <message id="vaultFolderNotWritable">
        <source>pelk can't write in the drawer's folder %@. Make the folder writable for your user, then try again.</source>
        <translation>pelk は引き出しのフォルダ %@ に書き込めません。このフォルダをあなたのユーザーで書き込めるようにしてから、もう一度お試しください。</translation>
    </message>
    <message id="vaultKeyMissing">
        <source>The drawer's key is missing from your desktop's keyring, so pelk can't read your cards.</source>
        <translation>デスクトップのキーリングに引き出しの鍵がないため、pelk はカードを読み取れません。</translation>
    </message>
    <message id="vaultCannotDecrypt">
        <source>The key in your desktop's keyring doesn't open this drawer.</source>
        <translation>デスクトップのキーリングにある鍵では、この引き出しを開けません。</translation>
    </message>
    <message id="vaultCorrupted">
        <source>The drawer's database is damaged.</source>
        <translation>引き出しのデータベースが破損しています。</translation>
    </message>
    <message id="vaultKeyDamaged">
        <source>The drawer's key in your desktop's keyring is damaged.</source>
        <translation>デスクトップのキーリングにある引き出しの鍵が破損しています。</translation>
    </message>
    <message id="recoveryRestoreButton">
        <source>Restore a Backup…</source>
        <translation>バックアップを復元…</translation>
    </message>
    <message id="recoveryStartOverButton">
        <source>Start Over…</source>
        <translation>やり直す…</translation>
    </message>
    <message id="startOverTitle">
        <source>Start Over with an Empty Drawer?</source>
        <translation>空の引き出しでやり直しますか？</translation>
    </message>
    <message id="startOverMissingMessage">
        <source>pelk makes a new, empty drawer with a new key. The cards of the missing drawer can only come back from a backup.</source>
        <translation>pelk は新しい鍵で空の引き出しを作ります。失われた引き出しのカードはバックアップからしか戻せません。</translation>
    </message>
    <message id="startOverMessage">
        <source>pelk sets the drawer aside and makes a new, empty one with a new key.</source>
        <translation>pelk は引き出しを別に保管し、新しい鍵で空の引き出しを作ります。</translation>
    </message>
    <message id="startOverConfirm">
        <source>Start Over</source>
        <translation>やり直す</translation>
    </message>
    <message id="restoreLegacyButton">
        <source>Put It Back</source>
        <translation>元に戻す</translation>
    </message>
    <message id="backupPasswordTitle">
        <source>Backup Password</source>
        <translation>バックアップのパスワード</translation>
    </message>
    <message id="backupPasswordMessage">
        <source>Choose a password for your backups. You need it to restore them; pelk can't recover it.</source>
        <translation>バックアップのパスワードを決めてください。復元に必要で、pelk では取り戻せません。</translation>
    </message>
    <message id="offsiteChangeBlocked">
        <source>The last password change has not reached “%@” yet. Connect it, or stop backing up there.</source>
        <translation>前回のパスワード変更がまだ「%@」に反映されていません。接続するか、そこへのバックアップをやめてください。</translation>
    </message>
    <message id="offsiteRemove">
        <source>Stop Backing Up There</source>
        <translation>そこへのバックアップをやめる</translation>
    </message>
    <message id="changeBackupPasswordTitle">
        <source>Change Backup Password</source>
        <translation>バックアップのパスワードを変更</translation>
    </message>
    <message id="changeBackupPasswordMessage">
        <source>New backups are sealed with the new password. Older backups keep the password they were made with.</source>
        <translation>新しいバックアップは新しいパスワードで保護されます。古いバックアップは作成時のパスワードのままです。</translation>
    </message>
    <message id="syncPasswordNeedsFolder">
        <source>Sync uses the backup password too, and its folder can't be reached now. Connect it and try again.</source>
        <translation>同期もバックアップのパスワードを使いますが、そのフォルダに今アクセスできません。接続してからもう一度お試しください。</translation>
    </message>
    <message id="syncBackupPasswordBehind">
        <source>Sync now uses the new password, but backups still use the old one. Try changing the password again.</source>
        <translation>同期は新しいパスワードを使っていますが、バックアップはまだ古いパスワードです。もう一度パスワードを変更してください。</translation>
    </message>
    <message id="syncSection">
        <source>Sync</source>
        <translation>同期</translation>
    </message>
    <message id="syncPasswordChangedNote">
        <source>Your other computers ask for the new password the next time they sync.</source>
        <translation>ほかのコンピュータは次回の同期時に新しいパスワードを求めます。</translation>
    </message>
    <message id="offsiteRemoveMessage">
        <source>pelk stops backing up to this folder. The backups in it stay where they are.</source>
        <translation>pelk はこのフォルダへのバックアップをやめます。中のバックアップはそのまま残ります。</translation>
    </message>
    <message id="offsitePanelMessage">
        <source>Choose a folder on another disk for a second copy of your backups.</source>
        <translation>バックアップの2つ目のコピー用に、別のディスクのフォルダを選んでください。</translation>
    </message>
    <message id="offsiteSameVolume">
        <source>This folder is on the same disk as your drawer, so it won't help if the disk fails.</source>
        <translation>このフォルダは引き出しと同じディスクにあるため、ディスクの故障には役立ちません。</translation>
    </message>
    <message id="offsiteUseAnyway">
        <source>Use Anyway</source>
        <translation>このまま使う</translation>
    </message>
    <message id="offsiteChange">
        <source>Choose Another…</source>
        <translation>別のフォルダを選ぶ…</translation>
    </message>
    <message id="offsiteRejectedTitle">
        <source>pelk Can't Back Up to This Folder</source>
        <translation>pelk はこのフォルダにバックアップできません</translation>
    </message>
    <message id="exportTitle">
        <source>Export Password</source>
        <translation>書き出しのパスワード</translation>
    </message>
    <message id="exportMessage">
        <source>Choose a password for the archive. You need it to open the archive again.</source>
        <translation>アーカイブのパスワードを決めてください。開くときに必要です。</translation>
    </message>
    <message id="exportDoneTitle">
        <source>Export Complete</source>
        <translation>書き出しが完了しました</translation>
    </message>
    <message id="exportDoneMessage">
        <source>Your cards were saved to “%@”.</source>
        <translation>カードを「%@」に保存しました。</translation>
    </message>
    <message id="portableLossTitle">
        <source>Some Attachments Can't Be Read</source>
        <translation>一部の添付ファイルを読み込めません</translation>
    </message>
    <message id="portableLossContinue">
        <source>Export Without Them</source>
        <translation>それらを除いて書き出す</translation>
    </message>
    <message id="restoreAllNeedsFolder">
        <source>The sync folder can't be reached, so every computer can't be restored now.</source>
        <translation>同期フォルダにアクセスできないため、今はすべてのコンピュータを復元できません。</translation>
    </message>
    <message id="restoreAllSyncOff">
        <source>Sync was turned off, so every computer can't be restored now.</source>
        <translation>同期がオフになったため、今はすべてのコンピュータを復元できません。</translation>
    </message>
    <message id="syncBackupUnfinishedTitle">
        <source>No Backup Was Made</source>
        <translation>バックアップは作成されませんでした</translation>
    </message>
    <message id="restoreAllBackupUnfinished">
        <source>pelk couldn't back up your current cards first. Restore anyway?</source>
        <translation>pelk は現在のカードを先にバックアップできませんでした。それでも復元しますか？</translation>
    </message>
    <message id="syncRestoreAnyway">
        <source>Restore Anyway</source>
        <translation>それでも復元</translation>
    </message>
    <message id="restoreAllBackingUpTitle">
        <source>Backing Up First…</source>
        <translation>先にバックアップしています…</translation>
    </message>
    <message id="restoreAllBackingUpMessage">
        <source>Your current cards are backed up before every computer is restored.</source>
        <translation>すべてのコンピュータを復元する前に、現在のカードをバックアップします。</translation>
    </message>
    <message id="restoreBackingUpMessage">
        <source>Your current cards are backed up before they are replaced.</source>
        <translation>置き換える前に、現在のカードをバックアップします。</translation>
    </message>
    <message id="lockedToDrop">
        <source>Unlock pelk to drop here</source>
        <translation>ここにドロップするには pelk のロックを解除してください</translation>
    </message>
    <message id="finishWritingFirst">
        <source>Finish what you're writing first</source>
        <translation>先に書きかけの内容を仕上げてください</translation>
    </message>
    <message id="removedFile">
        <source>Removed “%@”</source>
        <translation>「%@」を取り除きました</translation>
    </message>
    <message id="removedText">
        <source>Removed the text</source>
        <translation>テキストを取り除きました</translation>
    </message>
    <message id="savedDrop">
        <source>Saved %1$@ to %2$@</source>
        <translation>%1$@を%2$@に保存しました</translation>
    </message>
    <message id="savedDrop.2">
        <source>Saved %1$@ and %2$@ to %3$@</source>
        <translation>%1$@と%2$@を%3$@に保存しました</translation>
    </message>
    <message id="newCardNamed">
        <source>Saved as new card “%@”</source>
        <translation>新しいカード「%@」として保存しました</translation>
    </message>
    <message id="couldNotSave">
        <source>Couldn't save</source>
        <translation>保存できませんでした</translation>
    </message>
    <message id="alreadyInScratch">
        <source>Already in Scratch</source>
        <translation>すでにスクラッチにあります</translation>
    </message>
    <message id="cardNeedsTitle">
        <source>A card needs a title</source>
        <translation>カードにはタイトルが必要です</translation>
    </message>
    <message id="storageTextTooLarge">
        <source>That text is too long to store</source>
        <translation>このテキストは長すぎて保存できません</translation>
    </message>
    <message id="dropTooManyFiles" numerus="yes">
        <source>One drop takes at most %lld files</source>
        <translation>
            <numerusform>一度にドロップできるファイルは %lld 個までです</numerusform>
        </translation>
    </message>
    <message id="dropDidNotArrive">
        <source>The dragged text didn't come through; it may be too long</source>
        <translation>ドラッグしたテキストが届きませんでした。長すぎる可能性があります</translation>
    </message>
    <message id="dropHoldsNothing">
        <source>There's no text or file in that drop</source>
        <translation>ドロップにテキストもファイルもありません</translation>
    </message>
    <message id="cardDeletedElsewhere">
        <source>This card was deleted elsewhere · Save to keep it as a new card</source>
        <translation>このカードは別の場所で削除されました · 保存すると新しいカードとして残ります</translation>
    </message>
    <message id="couldNotSaveCard">
        <source>Couldn't save the card</source>
        <translation>カードを保存できませんでした</translation>
    </message>
    <message id="created">
        <source>Created %@</source>
        <translation>%@ を作成しました</translation>
    </message>
    <message id="saved">
        <source>Saved %@</source>
        <translation>%@ を保存しました</translation>
    </message>
    <message id="armDiscardChanges">
        <source>Press Esc again to discard your changes</source>
        <translation>もう一度 Esc を押すと変更を破棄します</translation>
    </message>
    <message id="armMoveThisCardToTrash">
        <source>Press again to move this card to the trash</source>
        <translation>もう一度押すとこのカードをゴミ箱に移します</translation>
    </message>
    <message id="fieldFavoriteOnSave">
        <source>Field becomes a favorite when saved</source>
        <translation>保存するとこの項目がお気に入りになります</translation>
    </message>
    <message id="notFieldFavoriteOnSave">
        <source>Field stops being a favorite when saved</source>
        <translation>保存するとこの項目はお気に入りから外れます</translation>
    </message>
    <message id="favoriteOnSave">
        <source>Card becomes a favorite when saved</source>
        <translation>保存するとカードがお気に入りになります</translation>
    </message>
    <message id="notFavoriteOnSave">
        <source>Card stops being a favorite when saved</source>
        <translation>保存するとカードはお気に入りから外れます</translation>
    </message>
    <message id="hiddenByDefault">
        <source>Hidden by default</source>
        <translation>標準で隠します</translation>
    </message>
    <message id="shownByDefault">
        <source>Shown by default</source>
        <translation>標準で表示します</translation>
    </message>
    <message id="fieldTypeIsNow">
        <source>Type: %@</source>
        <translation>種類：%@</translation>
    </message>
    <message id="kept">
        <source>Kept %@</source>
        <translation>%@ を保存しました</translation>
    </message>
    <message id="modelStopped">
        <source>Stopped reading the note</source>
        <translation>メモの読み取りを止めました</translation>
    </message>
    <message id="armDiscardCapture">
        <source>Press Esc again to throw this away</source>
        <translation>もう一度 Esc を押すとこの内容を破棄します</translation>
    </message>
    <message id="scratchEditEmpty">
        <source>A scratch note can't be empty</source>
        <translation>スクラッチのメモは空にできません</translation>
    </message>
    <message id="scratchEdited">
        <source>Scratch note saved</source>
        <translation>スクラッチのメモを保存しました</translation>
    </message>
    <message id="scratchFileNotEditable">
        <source>Files in Scratch can't be edited as text</source>
        <translation>スクラッチのファイルはテキストとして編集できません</translation>
    </message>
    <message id="unappendedDrop">
        <source>Text for %@ wasn't added; it's on the capture screen</source>
        <translation>%@ に追加するテキストは追加されず、取り込み画面にあります</translation>
    </message>
    <message id="settingsLanguage">
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message id="settingsShowPelkIn">
        <source>Show pelk in</source>
        <translation>pelk の表示言語</translation>
    </message>
    <message id="followTheSystem">
        <source>Follow the system</source>
        <translation>システムに合わせる</translation>
    </message>
    <message id="settingsLanguageNote">
        <source>The language of menus, the panel and this window.</source>
        <translation>メニュー、パネル、このウインドウの言語です。</translation>
    </message>
    <message id="settingsShortcut">
        <source>Shortcuts</source>
        <translation>ショートカット</translation>
    </message>
    <message id="settingsOpenPelk">
        <source>Open pelk</source>
        <translation>pelk を開く</translation>
    </message>
    <message id="settingsTopEdge">
        <source>Top edge</source>
        <translation>画面の上端</translation>
    </message>
    <message id="settingsTopEdgeToggle">
        <source>Open pelk from the top edge</source>
        <translation>画面の上端に向かってスクロールして pelk を開く</translation>
    </message>
    <message id="settingsTopEdgeNote">
        <source>Scroll down with the pointer at the top of the screen to open the panel.</source>
        <translation>ポインタを画面の上端に置いて下にスクロールするとパネルが開きます。</translation>
    </message>
    <message id="settingsNativeWaylandNote">
        <source>pelk runs as a native Wayland program here, so the top edge cannot open the panel and global keys work only where the desktop binds them itself. Started with XWayland running and QT_QPA_PLATFORM unset, pelk runs through XWayland.</source>
        <translation>pelk はここではネイティブの Wayland プログラムとして動作しているため、画面の上端からパネルを開けず、グローバルキーはデスクトップ自身が割り当てる場合にのみ機能します。XWayland の動作中に QT_QPA_PLATFORM を設定せずに起動すると、pelk は XWayland を通して動作します。</translation>
    </message>
    <message id="settingsLoginItem">
        <source>Start at login</source>
        <translation>ログイン時に起動</translation>
    </message>
    <message id="onboardingRestart">
        <source>Show the guide again</source>
        <translation>ガイドをもう一度表示</translation>
    </message>
    <message id="onboardingRestartNote">
        <source>Walks you through pelk once more, with sample cards.</source>
        <translation>サンプルカードを使って pelk をもう一度案内します。</translation>
    </message>
    <message id="updatesSection">
        <source>Updates</source>
        <translation>アップデート</translation>
    </message>
    <message id="settingsVersion">
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message id="reportProblemButton">
        <source>Report a problem…</source>
        <translation>問題を報告…</translation>
    </message>
    <message id="reportProblemNote">
        <source>Or write to %@.</source>
        <translation>または %@ までご連絡ください。</translation>
    </message>
    <message id="reportProblemCopied">
        <source>No mail app opened the report, so it was copied. Please paste it into a mail to %@.</source>
        <translation>メールアプリで報告を開けなかったため、コピーしました。%@ 宛てのメールに貼り付けてください。</translation>
    </message>
    <message id="settingsTheme">
        <source>Theme</source>
        <translation>テーマ</translation>
    </message>
    <message id="settingsDrawPelkIn">
        <source>Draw pelk in</source>
        <translation>pelk の外観</translation>
    </message>
    <message id="themeLight">
        <source>Light</source>
        <translation>ライト</translation>
    </message>
    <message id="themeDark">
        <source>Dark</source>
        <translation>ダーク</translation>
    </message>
    <message id="settingsThemeNote">
        <source>Follow the system to switch with the desktop's dark mode.</source>
        <translation>システムに合わせると、デスクトップのダークモードに連動します。</translation>
    </message>
    <message id="settingsSize">
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message id="settingsInterfaceSize">
        <source>Interface size</source>
        <translation>インターフェイスのサイズ</translation>
    </message>
    <message id="settingsSizeNote">
        <source>Text and controls of every pelk window grow with it.</source>
        <translation>すべての pelk ウインドウの文字とコントロールが拡大します。</translation>
    </message>
    <message id="settingsLock">
        <source>App lock</source>
        <translation>アプリロック</translation>
    </message>
    <message id="settingsLockAfter">
        <source>Lock after</source>
        <translation>ロックまでの時間</translation>
    </message>
    <message id="settingsLockNote">
        <source>While locked, pelk asks for your login password before showing any card.</source>
        <translation>ロック中は、カードを表示する前にログインパスワードを求めます。</translation>
    </message>
    <message id="settingsClipboard">
        <source>Clipboard</source>
        <translation>クリップボード</translation>
    </message>
    <message id="settingsClipboardToggle">
        <source>Clear copied secrets</source>
        <translation>コピーした秘密を消去</translation>
    </message>
    <message id="settingsAfter">
        <source>After</source>
        <translation>経過後</translation>
    </message>
    <message id="seconds">
        <source>%lld seconds</source>
        <translation>%lld 秒</translation>
    </message>
    <message id="settingsClipboardNote">
        <source>Sensitive values leave the clipboard after this time, if nothing else was copied since.</source>
        <translation>その後ほかにコピーしていなければ、機密の値はこの時間後にクリップボードから消えます。</translation>
    </message>
    <message id="settingsRecentFiles">
        <source>Recent files</source>
        <translation>最近のファイル</translation>
    </message>
    <message id="settingsRecentFilesToggle">
        <source>List recent files in the panel</source>
        <translation>パネルに最近のファイルを表示</translation>
    </message>
    <message id="settingsRecentFilesWhere">
        <source>From</source>
        <translation>場所</translation>
    </message>
    <message id="settingsRecentFilesNote">
        <source>pelk only lists files; it never reads or uploads them.</source>
        <translation>pelk はファイルを一覧にするだけで、読み取りやアップロードはしません。</translation>
    </message>
    <message id="sourceDownloads">
        <source>Downloads</source>
        <translation>ダウンロード</translation>
    </message>
    <message id="recentFolderNeedsAuthorization">
        <source>pelk can no longer reach this folder.</source>
        <translation>pelk はこのフォルダにアクセスできなくなりました。</translation>
    </message>
    <message id="recentFolderReauthorize">
        <source>Choose Again…</source>
        <translation>もう一度選択…</translation>
    </message>
    <message id="settingsBackup">
        <source>Export and import</source>
        <translation>書き出しと読み込み</translation>
    </message>
    <message id="settingsExport">
        <source>Export…</source>
        <translation>書き出す…</translation>
    </message>
    <message id="settingsImport">
        <source>Import…</source>
        <translation>読み込む…</translation>
    </message>
    <message id="settingsBackupNote">
        <source>An export is one file, sealed with a password you choose.</source>
        <translation>書き出しは、選んだパスワードで封印された 1 つのファイルです。</translation>
    </message>
    <message id="settingsAutomaticBackup">
        <source>Automatic backups</source>
        <translation>自動バックアップ</translation>
    </message>
    <message id="settingsAutomaticBackupToggle">
        <source>Back up automatically</source>
        <translation>自動的にバックアップ</translation>
    </message>
    <message id="settingsAutomaticBackupNote">
        <source>Backups are sealed with the backup password and kept with their history.</source>
        <translation>バックアップはバックアップパスワードで封印され、履歴とともに保存されます。</translation>
    </message>
    <message id="syncBeta">
        <source>Beta</source>
        <translation>ベータ</translation>
    </message>
    <message id="syncTurnOnButton">
        <source>Turn On Sync…</source>
        <translation>同期をオンにする…</translation>
    </message>
    <message id="syncNote">
        <source>Keeps your cards the same on your computers through a shared folder.</source>
        <translation>共有フォルダを通じて、コンピュータ間でカードを同じに保ちます。</translation>
    </message>
    <message id="settingsRecordShortcut">
        <source>Record Shortcut</source>
        <translation>ショートカットを記録</translation>
    </message>
    <message id="settingsResetShortcut">
        <source>Reset to %@</source>
        <translation>%@ に戻す</translation>
    </message>
    <message id="settingsPressAShortcut">
        <source>Press a shortcut</source>
        <translation>ショートカットを押してください</translation>
    </message>
    <message id="settingsEscToCancel">
        <source>to cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="settingsDeleteToClear">
        <source>to clear</source>
        <translation>消去</translation>
    </message>
    <message id="settingsLockToggle">
        <source>Lock pelk</source>
        <translation>pelk をロック</translation>
    </message>
    <message id="settingsLoginItemToggle">
        <source>Open pelk at login</source>
        <translation>ログイン時に pelk を開く</translation>
    </message>
    <message id="settingsLoginItemApproval">
        <source>Your desktop has to allow pelk to start at login.</source>
        <translation>デスクトップで pelk のログイン時の起動を許可する必要があります。</translation>
    </message>
    <message id="settingsLoginItemOpenSettings">
        <source>Open Settings</source>
        <translation>設定を開く</translation>
    </message>
    <message id="settingsLoginItemFailed">
        <source>Could not change starting at login:</source>
        <translation>ログイン時の起動を変更できませんでした：</translation>
    </message>
    <message id="updatesCheckAutomatically">
        <source>Check for updates automatically</source>
        <translation>アップデートを自動的に確認</translation>
    </message>
    <message id="updatesDownloadAutomatically">
        <source>Download updates automatically</source>
        <translation>アップデートを自動的にダウンロード</translation>
    </message>
    <message id="updatesNote">
        <source>Updates are signed and installed when pelk next starts.</source>
        <translation>アップデートは署名済みで、次回 pelk の起動時にインストールされます。</translation>
    </message>
    <message id="backupNeedsPasswordWarning">
        <source>Choose a backup password to start backing up.</source>
        <translation>バックアップを始めるにはバックアップパスワードを選んでください。</translation>
    </message>
    <message id="chooseBackupPasswordButton">
        <source>Choose Backup Password…</source>
        <translation>バックアップパスワードを選択…</translation>
    </message>
    <message id="offsiteAdd">
        <source>Add Another Folder…</source>
        <translation>別のフォルダを追加…</translation>
    </message>
    <message id="backUpNowButton">
        <source>Back Up Now</source>
        <translation>今すぐバックアップ</translation>
    </message>
    <message id="changeBackupPasswordButton">
        <source>Change Password…</source>
        <translation>パスワードを変更…</translation>
    </message>
    <message id="restoreFromAutomaticButton">
        <source>Restore…</source>
        <translation>復元…</translation>
    </message>
    <message id="offsitePending">
        <source>%@ takes the new password when it is next connected.</source>
        <translation>%@ は次に接続されたときに新しいパスワードに切り替わります。</translation>
    </message>
    <message id="backupShowFolder">
        <source>Show Folder</source>
        <translation>フォルダを表示</translation>
    </message>
    <message id="offsiteDisconnected">
        <source>Not connected</source>
        <translation>未接続</translation>
    </message>
    <message id="offsiteStateNotFound">
        <source>Not found</source>
        <translation>見つかりません</translation>
    </message>
    <message id="backupStateFailed">
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
    <message id="backupStateUnresponsive">
        <source>Not responding</source>
        <translation>応答なし</translation>
    </message>
    <message id="backupStateFirst">
        <source>First backup…</source>
        <translation>最初のバックアップ…</translation>
    </message>
    <message id="backupStatusRunning">
        <source>Backing up…</source>
        <translation>バックアップ中…</translation>
    </message>
    <message id="backupStateChangingPassword">
        <source>Changing password…</source>
        <translation>パスワードを変更中…</translation>
    </message>
    <message id="offsiteStatePending">
        <source>Waiting for new password</source>
        <translation>新しいパスワード待ち</translation>
    </message>
    <message id="backupStateNever">
        <source>Not backed up yet</source>
        <translation>まだバックアップされていません</translation>
    </message>
    <message id="backupStateDone">
        <source>Backed up</source>
        <translation>バックアップ済み</translation>
    </message>
    <message id="offsiteDetailCopied">
        <source>%@ copied</source>
        <translation>%@ コピー済み</translation>
    </message>
    <message id="backupDetailLast">
        <source>last %@</source>
        <translation>前回 %@</translation>
    </message>
    <message id="backupDetailSize">
        <source>%@</source>
        <translation>%@</translation>
    </message>
    <message id="backupDetailChecked">
        <source>not fully checked yet</source>
        <translation>まだ完全には検証されていません</translation>
    </message>
    <message id="backupDetailChecked.2">
        <source>checked %@</source>
        <translation>検証 %@</translation>
    </message>
    <message id="backupDetailUnchecked">
        <source>%@ unchecked</source>
        <translation>%@ 未検証</translation>
    </message>
    <message id="offsiteDetailCloudOnly">
        <source>%lld files only in the cloud</source>
        <translation>%lld 個のファイルはクラウドのみ</translation>
    </message>
    <message id="offsiteDownloadFailed">
        <source>%lld files could not be downloaded from the cloud.</source>
        <translation>%lld 個のファイルをクラウドからダウンロードできませんでした。</translation>
    </message>
    <message id="backupStatusFailed">
        <source>The last backup failed: %@</source>
        <translation>前回のバックアップに失敗しました：%@</translation>
    </message>
    <message id="backupDegraded">
        <source>%lld attachments were missing or damaged in the last backup.</source>
        <translation>前回のバックアップで %lld 個の添付ファイルが見つからないか破損していました。</translation>
    </message>
    <message id="backupUnrepairable">
        <source>%lld stored files cannot be repaired.</source>
        <translation>%lld 個の保存ファイルを修復できません。</translation>
    </message>
    <message id="backupCleanupPaused">
        <source>Clean-up is paused: %lld snapshots cannot be read.</source>
        <translation>整理を一時停止しています：%lld 個のスナップショットを読み取れません。</translation>
    </message>
    <message id="allCardsFooter">
        <source>↩ open · ↑↓ select · Ctrl+Alt+↑↓ move</source>
        <translation>↩ 開く · ↑↓ 選択 · Ctrl+Alt+↑↓ 移動</translation>
    </message>
    <message id="templatesFooter">
        <source>↩ start a card · ↑↓ select</source>
        <translation>↩ カードを作成 · ↑↓ 選択</translation>
    </message>
    <message id="templateBlankDetail">
        <source>An empty card</source>
        <translation>空のカード</translation>
    </message>
    <message id="trashFooter">
        <source>↩ restore · Ctrl+Alt+Backspace delete · Ctrl+Shift+Backspace empty trash</source>
        <translation>↩ 復元 · Ctrl+Alt+Backspace 削除 · Ctrl+Shift+Backspace ゴミ箱を空にする</translation>
    </message>
    <message id="armedToPurge">
        <source>Press again to delete for good</source>
        <translation>もう一度押すと完全に削除</translation>
    </message>
    <message id="deletedAgo">
        <source>Deleted %@</source>
        <translation>%@に削除</translation>
    </message>
    <message id="cardFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · space preview · Ctrl+Backspace delete</source>
        <translation>↩ ファイルをコピー · Ctrl+O 開く · Alt+↩ クリップボードへ · space プレビュー · Ctrl+Backspace 削除</translation>
    </message>
    <message id="cardFooterFields">
        <source>↩ copy · Ctrl+E edit · Ctrl+Backspace delete</source>
        <translation>↩ コピー · Ctrl+E 編集 · Ctrl+Backspace 削除</translation>
    </message>
    <message id="cardFooterEmpty">
        <source>Ctrl+E edit · Ctrl+N add a field</source>
        <translation>Ctrl+E 編集 · Ctrl+N フィールドを追加</translation>
    </message>
    <message id="cardFooterOnOpenableField">
        <source>↩ copy · Ctrl+O %@ · Ctrl+E edit</source>
        <translation>↩ コピー · Ctrl+O %@ · Ctrl+E 編集</translation>
    </message>
    <message id="scratchFooterOnText">
        <source>↩ copy · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</source>
        <translation>↩ コピー · Ctrl+Alt+↑↓ 移動 · Ctrl+Backspace 削除</translation>
    </message>
    <message id="scratchFooterOnFile">
        <source>↩ copy file · Ctrl+O open · Alt+↩ put on clipboard · Ctrl+Alt+↑↓ move · Ctrl+Backspace delete</source>
        <translation>↩ ファイルをコピー · Ctrl+O 開く · Alt+↩ クリップボードへ · Ctrl+Alt+↑↓ 移動 · Ctrl+Backspace 削除</translation>
    </message>
    <message id="revealHint">
        <source>Ctrl+R show for %@ s</source>
        <translation>Ctrl+R %@ 秒間表示</translation>
    </message>
    <message id="syncOverwritten">
        <source>Replaced by sync: %@</source>
        <translation>同期で置き換え:%@</translation>
    </message>
    <message id="syncOverwrittenHidden">
        <source>Replaced by sync: a hidden value</source>
        <translation>同期で置き換え:非表示の値</translation>
    </message>
    <message id="syncOverwrittenRestore">
        <source>Restore</source>
        <translation>元に戻す</translation>
    </message>
    <message id="syncOverwrittenDismiss">
        <source>Dismiss</source>
        <translation>閉じる</translation>
    </message>
    <message id="dropOntoDraft">
        <source>Drop to add the files to this card</source>
        <translation>ドロップしてファイルをこのカードに追加</translation>
    </message>
    <message id="fileWaitsForSave">
        <source>%@ · saved with the card</source>
        <translation>%@ · カードと一緒に保存</translation>
    </message>
    <message id="accessibilityRemove">
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message id="scratchpadTitle">
        <source>SCRATCHPAD</source>
        <translation>スクラッチパッド</translation>
    </message>
    <message id="scratchpadNote">
        <source>Jot anything here. It is encrypted and saved as you type.</source>
        <translation>何でも書き留められます。入力しながら暗号化して保存されます。</translation>
    </message>
    <message id="scratchpadUnavailable">
        <source>The scratchpad can't be opened right now. Your text is safe; pelk will try again next time.</source>
        <translation>現在スクラッチパッドを開けません。テキストは無事です。次回もう一度試します。</translation>
    </message>
    <message id="scratchpadFooter">
        <source>Ctrl+S keep in a card · Ctrl+Shift+↩ put in Scratch · Ctrl+Alt+C copy · Ctrl+Shift+T pin · Ctrl+Shift+Backspace clear</source>
        <translation>Ctrl+S カードに保存 · Ctrl+Shift+↩ スクラッチに入れる · Ctrl+Alt+C コピー · Ctrl+Shift+T 固定 · Ctrl+Shift+Backspace 消去</translation>
    </message>
    <message id="scratchpadFooterShort">
        <source>Ctrl+S keep · Ctrl+Alt+C copy</source>
        <translation>Ctrl+S 保存 · Ctrl+Alt+C コピー</translation>
    </message>
    <message id="scratchpadSetAside">
        <source>The old scratchpad couldn't be read and was kept as “%1$@”</source>
        <translation>古いスクラッチパッドを読めなかったため「%1$@」として残しました</translation>
    </message>
    <message id="scratchpadCouldNotSave">
        <source>Couldn't save the scratchpad</source>
        <translation>スクラッチパッドを保存できませんでした</translation>
    </message>
    <message id="scratchpadNothing">
        <source>Nothing to take: the text is empty</source>
        <translation>取り出すテキストがありません</translation>
    </message>
    <message id="scratchpadPutInScratch">
        <source>Put in Scratch</source>
        <translation>スクラッチに入れました</translation>
    </message>
    <message id="scratchpadClearArmed">
        <source>Ctrl+Shift+Backspace again to clear the scratchpad</source>
        <translation>もう一度 Ctrl+Shift+Backspace でスクラッチパッドを消去</translation>
    </message>
    <message id="scratchpadCleared">
        <source>Cleared · Ctrl+Z brings it back</source>
        <translation>消去しました · Ctrl+Z で元に戻す</translation>
    </message>
    <message id="scratchpadPinned">
        <source>Pinned above other windows</source>
        <translation>他のウインドウの前面に固定しました</translation>
    </message>
    <message id="scratchpadUnpinned">
        <source>No longer pinned</source>
        <translation>固定を解除しました</translation>
    </message>
    <message id="popOutFooter">
        <source>Ctrl+Alt+C copy all · Ctrl+Shift+T pin</source>
        <translation>Ctrl+Alt+C すべてコピー · Ctrl+Shift+T 固定</translation>
    </message>
    <message id="findPlaceholder">
        <source>Find</source>
        <translation>検索</translation>
    </message>
    <message id="listSeparator">
        <source>, </source>
        <translation>、</translation>
    </message>
    <message id="syncAdoptMessage">
        <source>The sync password was changed on another device. Enter the new password to keep syncing.</source>
        <translation>同期パスワードが別のデバイスで変更されました。同期を続けるには新しいパスワードを入力してください。</translation>
    </message>
    <message id="syncDiagnosticsCopy">
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message id="syncDiagnosticsMessage">
        <source>This report holds no passwords or card contents. Copy it and send it to %@ if you need help.</source>
        <translation>このレポートにはパスワードやカードの内容は含まれません。サポートが必要な場合はコピーして %@ に送ってください。</translation>
    </message>
    <message id="syncDiagnosticsTitle">
        <source>Sync Diagnostics</source>
        <translation>同期の診断</translation>
    </message>
    <message id="syncFailed">
        <source>Sync could not continue: %@</source>
        <translation>同期を続行できませんでした：%@</translation>
    </message>
    <message id="syncFolderMissing">
        <source>The sync folder cannot be found.</source>
        <translation>同期フォルダが見つかりません。</translation>
    </message>
    <message id="syncFolderNotReady">
        <source>The sync folder is not ready yet. Wait until it has finished downloading, then try again.</source>
        <translation>同期フォルダの準備ができていません。ダウンロードが終わってからもう一度お試しください。</translation>
    </message>
    <message id="syncFolderNotResponding">
        <source>The sync folder is not responding.</source>
        <translation>同期フォルダが応答しません。</translation>
    </message>
    <message id="syncFolderNotWritable">
        <source>pelk cannot write to this folder.</source>
        <translation>pelk はこのフォルダに書き込めません。</translation>
    </message>
    <message id="syncFolderTimedOut">
        <source>The sync folder took too long to answer.</source>
        <translation>同期フォルダの応答に時間がかかりすぎました。</translation>
    </message>
    <message id="syncGroupMissing">
        <source>The sync group's file is missing from the sync folder, so this computer does not sync. It may still be arriving: wait until the folder has finished downloading. If it was removed, turn sync off here and set it up again in another folder to start a new group, then join it from your other computers.</source>
        <translation>同期フォルダに同期グループのファイルがないため、このコンピュータは同期していません。まだ届いていない可能性があるので、フォルダのダウンロードが終わるまでお待ちください。ファイルが削除された場合は、ここで同期をオフにし、別のフォルダでもう一度設定して新しいグループを作成してから、ほかのコンピュータからそのグループに参加してください。</translation>
    </message>
    <message id="syncGroupDamaged">
        <source>In the sync folder, the group file is damaged; pelk keeps syncing with what it knows of the group.</source>
        <translation>同期フォルダのグループファイルが破損しています。pelk は把握しているグループの情報で同期を続けます。</translation>
    </message>
    <message id="syncGroupFileDamaged">
        <source>The sync group’s file in this folder is damaged. A computer already in the group writes it again the next time it syncs; try again then. If no computer syncs in that group any more, set up sync in another folder to start a new group.</source>
        <translation>このフォルダにある同期グループのファイルが破損しています。グループに参加済みのコンピュータが次回の同期で書き直すので、そのあとでもう一度お試しください。そのグループで同期しているコンピュータがもうない場合は、別のフォルダで同期を設定して新しいグループを作成してください。</translation>
    </message>
    <message id="syncGroupFileMissing">
        <source>The sync group in this folder has no group file. It may still be arriving: wait until the folder has finished downloading, then try again. If it was removed, nobody can join that group and its computers no longer sync: on a computer that has the cards, turn sync off and set it up again in another folder to start a new group, then join it from the others.</source>
        <translation>このフォルダにある同期グループにはグループのファイルがありません。まだ届いていない可能性があるので、フォルダのダウンロードが終わってからもう一度お試しください。ファイルが削除された場合は、そのグループには参加できず、グループのコンピュータも同期できません。カードのあるコンピュータで同期をオフにし、別のフォルダでもう一度設定して新しいグループを作成してから、ほかのコンピュータからそのグループに参加してください。</translation>
    </message>
    <message id="syncJoinBesideDamaged" numerus="yes">
        <source>%lld other sync groups in this folder have a damaged file and are not offered. If your other computers sync in one of them, cancel and try again after one of them has synced: it writes the file again.</source>
        <translation>
            <numerusform>このフォルダにあるほかの同期グループ %lld 個はファイルが破損しているため、参加先になりません。ほかのコンピュータがそのグループで同期している場合は、キャンセルして、そのいずれかが同期したあとでもう一度お試しください。ファイルが書き直されます。</numerusform>
        </translation>
    </message>
    <message id="syncJoinBesideMissing" numerus="yes">
        <source>%lld other sync groups in this folder have no group file and are not offered: the files may still be arriving, or were removed. If your other computers sync in one of them, cancel and try again once the folder has finished downloading.</source>
        <translation>
            <numerusform>このフォルダにあるほかの同期グループ %lld 個はグループのファイルがないため、参加先になりません。ファイルがまだ届いていないか、削除された可能性があります。ほかのコンピュータがそのグループで同期している場合は、キャンセルして、フォルダのダウンロードが終わってからもう一度お試しください。</numerusform>
        </translation>
    </message>
    <message id="syncWaitingOnDamaged">
        <source>A file from %1$@ arrived damaged. pelk waits for that computer to write it again until %2$@, then goes on without it.</source>
        <translation>%1$@ からのファイルが破損した状態で届きました。pelk はそのコンピュータが書き直すのを %2$@ まで待ち、その後はそのファイルなしで続けます。</translation>
    </message>
    <message id="syncJoinHeldByDamage">
        <source>The description of %1$@ in the sync folder arrived damaged. This computer can join once that computer has written it again, or after %2$@.</source>
        <translation>同期フォルダにある %1$@ の説明ファイルが破損した状態で届きました。そのコンピュータが書き直すか、%2$@ を過ぎると、このコンピュータは参加できます。</translation>
    </message>
    <message id="syncLinkInFolder">
        <source>A link stands in place of a folder of this device in the sync folder; pelk writes nothing through it. Remove the link to go on syncing.</source>
        <translation>同期フォルダ内で、このデバイスのフォルダの代わりにリンクが置かれています。pelk はリンクを通して書き込みません。同期を続けるにはリンクを削除してください。</translation>
    </message>
    <message id="syncIdentityForked">
        <source>This device's sync identity was copied to another device.</source>
        <translation>このデバイスの同期IDが別のデバイスにコピーされました。</translation>
    </message>
    <message id="syncKeyMissing">
        <source>The sync key is missing. Turn sync off and on again.</source>
        <translation>同期キーがありません。同期をオフにしてから再びオンにしてください。</translation>
    </message>
    <message id="syncOldPasswordStillOpens">
        <source>The old sync password still opens the group on: %@</source>
        <translation>古い同期パスワードで次のデバイスのグループがまだ開けます：%@</translation>
    </message>
    <message id="syncOwnFilesMissing">
        <source>Some of this device's sync files are missing from the sync folder.</source>
        <translation>このデバイスの同期ファイルの一部が同期フォルダにありません。</translation>
    </message>
    <message id="syncPasswordRepeat">
        <source>Enter the password again.</source>
        <translation>パスワードをもう一度入力してください。</translation>
    </message>
    <message id="syncPasswordsDiffer">
        <source>The two passwords differ.</source>
        <translation>2つのパスワードが一致しません。</translation>
    </message>
    <message id="syncRestoreBackingUp">
        <source>Another device restored every device. Backing up this drawer first…</source>
        <translation>別のデバイスがすべてのデバイスを復元しました。先にこのドロワーをバックアップしています…</translation>
    </message>
    <message id="syncRestoreBackupFailed">
        <source>Another device restored every device, but the backup of this drawer did not finish.</source>
        <translation>別のデバイスがすべてのデバイスを復元しましたが、このドロワーのバックアップが完了しませんでした。</translation>
    </message>
    <message id="syncRestoreConflict">
        <source>A restore of every device conflicts with another one.</source>
        <translation>すべてのデバイスの復元が別の復元と競合しています。</translation>
    </message>
    <message id="syncRestoreNeedsBackup">
        <source>Another device restored every device. Turn on automatic backup to take it here.</source>
        <translation>別のデバイスがすべてのデバイスを復元しました。ここで適用するには自動バックアップをオンにしてください。</translation>
    </message>
    <message id="syncRestoreUnverified">
        <source>A restore of every device could not be verified.</source>
        <translation>すべてのデバイスの復元を検証できませんでした。</translation>
    </message>
    <message id="syncRestoredMessage">
        <source>Your cards were replaced by the restored ones. A backup of the earlier cards was made first.</source>
        <translation>カードは復元されたものに置き換えられました。以前のカードは先にバックアップされています。</translation>
    </message>
    <message id="syncTurnOffButton">
        <source>Turn Off</source>
        <translation>オフにする</translation>
    </message>
    <message id="syncTurnOffFailed">
        <source>Sync could not be turned off.</source>
        <translation>同期をオフにできませんでした。</translation>
    </message>
    <message id="syncTurnOffMessage">
        <source>Your cards stay on this device. The other devices keep syncing.</source>
        <translation>カードはこのデバイスに残ります。ほかのデバイスは同期を続けます。</translation>
    </message>
    <message id="syncTurnOffTitle">
        <source>Turn off sync on this device?</source>
        <translation>このデバイスで同期をオフにしますか？</translation>
    </message>
    <message id="syncUnknownDevice">
        <source>an unknown device</source>
        <translation>不明なデバイス</translation>
    </message>
    <message id="syncWrongGroup">
        <source>The sync folder holds another sync group.</source>
        <translation>同期フォルダには別の同期グループがあります。</translation>
    </message>
    <message id="syncWrongPassword">
        <source>The password does not open this sync group.</source>
        <translation>このパスワードではこの同期グループを開けません。</translation>
    </message>
    <message id="syncNewerGroup">
        <source>A newer sync group exists in the sync folder.</source>
        <translation>同期フォルダに新しい同期グループがあります。</translation>
    </message>
    <message id="syncNewerGroupUpdate">
        <source>A newer sync group exists in the sync folder. Update pelk to join it.</source>
        <translation>同期フォルダに新しい同期グループがあります。参加するには pelk をアップデートしてください。</translation>
    </message>
    <message id="syncBackupUnfinishedMessage">
        <source>The backup of this drawer did not finish. Merge its cards into the sync group anyway?</source>
        <translation>このドロワーのバックアップが完了しませんでした。それでもカードを同期グループに統合しますか？</translation>
    </message>
    <message id="syncCreateMessage">
        <source>Enter your backup password. It becomes the sync password of the new group.</source>
        <translation>バックアップパスワードを入力してください。新しいグループの同期パスワードになります。</translation>
    </message>
    <message id="syncCreateTitle">
        <source>Start syncing</source>
        <translation>同期を開始</translation>
    </message>
    <message id="syncJoinButton">
        <source>Join</source>
        <translation>参加</translation>
    </message>
    <message id="syncJoinMessage">
        <source>This folder already holds a sync group. Enter its sync password to join it.</source>
        <translation>このフォルダにはすでに同期グループがあります。参加するには同期パスワードを入力してください。</translation>
    </message>
    <message id="syncJoinTitle">
        <source>Join the sync group</source>
        <translation>同期グループに参加</translation>
    </message>
    <message id="syncMergeAnyway">
        <source>Merge Anyway</source>
        <translation>それでも統合</translation>
    </message>
    <message id="syncMergeWarning">
        <source>The cards on this computer will be merged with the cards of the sync group. A backup is made first.</source>
        <translation>このコンピュータのカードは同期グループのカードと統合されます。先にバックアップが作成されます。</translation>
    </message>
    <message id="syncNeedsBackup">
        <source>Turn on automatic backup first: its password is also the sync password.</source>
        <translation>先に自動バックアップをオンにしてください。そのパスワードが同期パスワードになります。</translation>
    </message>
    <message id="syncNotBackupPassword">
        <source>This is not your backup password. The sync password must be the backup password.</source>
        <translation>これはバックアップパスワードではありません。同期パスワードはバックアップパスワードと同じである必要があります。</translation>
    </message>
    <message id="syncOldPassword">
        <source>This is an old sync password. Enter the current one.</source>
        <translation>これは古い同期パスワードです。現在のパスワードを入力してください。</translation>
    </message>
    <message id="syncRejoinAfterRestore">
        <source>The sync group was restored on %@ since this computer last synced. Joining merges the cards on this computer into it. A backup is made first.</source>
        <translation>このコンピュータが最後に同期してから、同期グループは %@ に復元されました。参加するとこのコンピュータのカードが統合されます。先にバックアップが作成されます。</translation>
    </message>
    <message id="syncStateOff">
        <source>Off</source>
        <translation>オフ</translation>
    </message>
    <message id="syncStateSyncing">
        <source>Syncing…</source>
        <translation>同期中…</translation>
    </message>
    <message id="syncStateHeldBack">
        <source>Waiting for another computer’s files</source>
        <translation>別のコンピュータのファイルを待っています</translation>
    </message>
    <message id="syncStateDisconnected">
        <source>Folder not connected</source>
        <translation>フォルダが接続されていません</translation>
    </message>
    <message id="syncStateFailed">
        <source>Sync failed</source>
        <translation>同期に失敗しました</translation>
    </message>
    <message id="syncDevices" numerus="yes">
        <source>%lld computers</source>
        <translation>
            <numerusform>コンピュータ %lld 台</numerusform>
        </translation>
    </message>
    <message id="syncDownloads" numerus="yes">
        <source>%lld files to download</source>
        <translation>
            <numerusform>ダウンロード待ちのファイル %lld 個</numerusform>
        </translation>
    </message>
    <message id="syncDownloadsStuck">
        <source>Some files have been waiting to download for over an hour. Check that the other computers are on and that the sync folder is being kept up to date.</source>
        <translation>一部のファイルが1時間以上ダウンロードを待っています。ほかのコンピュータが起動していて、同期フォルダが最新の状態に保たれているか確認してください。</translation>
    </message>
    <message id="syncNeedsNewPassword">
        <source>The sync password was changed on another computer. Enter the new password to keep syncing.</source>
        <translation>同期パスワードがほかのコンピュータで変更されました。同期を続けるには新しいパスワードを入力してください。</translation>
    </message>
    <message id="syncSupportHint">
        <source>If this keeps happening, write to %@ and attach the diagnostics.</source>
        <translation>問題が続く場合は、診断情報を添えて %@ までご連絡ください。</translation>
    </message>
    <message id="syncAdoptButton">
        <source>Enter New Password…</source>
        <translation>新しいパスワードを入力…</translation>
    </message>
    <message id="syncNowButton">
        <source>Sync Now</source>
        <translation>今すぐ同期</translation>
    </message>
    <message id="syncDiagnosticsButton">
        <source>Diagnostics…</source>
        <translation>診断情報…</translation>
    </message>
    <message id="syncSetupTitle">
        <source>Setting Up Sync…</source>
        <translation>同期を設定しています…</translation>
    </message>
    <message id="editFooter">
        <source>Tab next · Ctrl+N add field · Ctrl+↩ save</source>
        <translation>Tab 次へ · Ctrl+N 項目を追加 · Ctrl+↩ 保存</translation>
    </message>
    <message id="editFooterOnField">
        <source>Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+D favorite · Ctrl+Alt+↑↓ move · Ctrl+Alt+Backspace delete field</source>
        <translation>Tab 次へ · Ctrl+Alt+T 種類 · Ctrl+Shift+M 隠す · Ctrl+D お気に入り · Ctrl+Alt+↑↓ 移動 · Ctrl+Alt+Backspace 項目を削除</translation>
    </message>
    <message id="editFooterOnValue">
        <source>↩ new line · Tab next · Ctrl+Alt+T type · Ctrl+Shift+M hide · Ctrl+Alt+Backspace delete field</source>
        <translation>↩ 改行 · Tab 次へ · Ctrl+Alt+T 種類 · Ctrl+Shift+M 隠す · Ctrl+Alt+Backspace 項目を削除</translation>
    </message>
    <message id="editFooterOnFile">
        <source>Ctrl+Backspace remove file · Tab next</source>
        <translation>Ctrl+Backspace ファイルを外す · Tab 次へ</translation>
    </message>
    <message id="fieldTitle">
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message id="fieldTitlePlaceholder">
        <source>Card title</source>
        <translation>カードのタイトル</translation>
    </message>
    <message id="fieldKeywords">
        <source>Keywords</source>
        <translation>キーワード</translation>
    </message>
    <message id="fieldKeywordsPlaceholder">
        <source>Other names, separated by commas</source>
        <translation>別名（カンマ区切り）</translation>
    </message>
    <message id="addFieldRow">
        <source>+ Add field</source>
        <translation>＋ 項目を追加</translation>
    </message>
    <message id="fieldNamePlaceholder">
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message id="fieldValuePlaceholder">
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message id="capturePlaceholder">
        <source>Type or paste anything: a login, an address, a note…</source>
        <translation>何でも入力または貼り付け：ログイン、住所、メモ…</translation>
    </message>
    <message id="scratchEditFooter">
        <source>Ctrl+↩ save · esc cancel</source>
        <translation>Ctrl+↩ 保存 · esc キャンセル</translation>
    </message>
    <message id="captureFooterEmpty">
        <source>Type or paste, then Ctrl+↩ save</source>
        <translation>入力または貼り付けて Ctrl+↩ 保存</translation>
    </message>
    <message id="captureFooter">
        <source>Ctrl+↩ save · Ctrl+E review</source>
        <translation>Ctrl+↩ 保存 · Ctrl+E 確認</translation>
    </message>
    <message id="captureFooterScratch">
        <source> · Ctrl+Shift+↩ to scratch</source>
        <translation> · Ctrl+Shift+↩ スクラッチへ</translation>
    </message>
    <message id="captureFooterOnDevice">
        <source> · Ctrl+Shift+E read on device</source>
        <translation> · Ctrl+Shift+E 端末で読み取る</translation>
    </message>
    <message id="keyringHasNoDefault">
        <source>Your desktop's keyring service is running but has no default keyring, so pelk has nowhere to keep the drawer's key. Choose Create Keyring: the keyring asks for a password for the new keyring (your login password lets it open when you log in). Or make one in Passwords and Keys (Seahorse) with File ▸ New ▸ Password Keyring and set it as the default, then try again.</source>
        <translation>デスクトップのキーリングのサービスは動いていますが、既定のキーリングがないため、pelk は引き出しの鍵を保管できません。「キーリングを作成」を選ぶと、キーリングが新しいキーリングのパスワードを尋ねます（ログインパスワードにすると、ログイン時に開きます）。または「パスワードと鍵」(Seahorse) の「ファイル ▸ 新規 ▸ パスワードキーリング」で作成して既定に設定し、もう一度お試しください。</translation>
    </message>
    <message id="createKeyringButton">
        <source>Create Keyring</source>
        <translation>キーリングを作成</translation>
    </message>
    <message id="scratchpadWindowTitle">
        <source>Scratchpad — pelk</source>
        <translation>スクラッチパッド — pelk</translation>
    </message>
    <message id="syncDiagnosticsWindowTitle">
        <source>Sync Diagnostics — pelk</source>
        <translation>同期の診断 — pelk</translation>
    </message>
    <message id="folderCannotWrite">
        <source>pelk can't write in its folder %@. Make the folder writable for your user.</source>
        <translation>pelk は自分のフォルダ %@ に書き込めません。このフォルダをあなたのユーザーで書き込めるようにしてください。</translation>
    </message>
    <message id="folderCannotCreate">
        <source>pelk can't create its folder %1$@ because your user can't write in %2$@. Make that folder writable for your user.</source>
        <translation>あなたのユーザーは %2$@ に書き込めないため、pelk は自分のフォルダ %1$@ を作成できません。そのフォルダをあなたのユーザーで書き込めるようにしてください。</translation>
    </message>
    <message id="folderReadOnlyDisk">
        <source>pelk can't write in %@ because the disk it is on is read-only. Make the disk writable.</source>
        <translation>%@ のあるディスクが読み取り専用のため、pelk は書き込めません。ディスクを書き込み可能にしてください。</translation>
    </message>
    <message id="folderDiskFull">
        <source>pelk can't write in %@ because the disk is full. Free some space on it.</source>
        <translation>ディスクがいっぱいのため、pelk は %@ に書き込めません。空き領域を増やしてください。</translation>
    </message>
    <message id="folderNotAFolder">
        <source>pelk needs a folder at %@, but a file stands there. Move the file elsewhere or rename it.</source>
        <translation>pelk は %@ にフォルダが必要ですが、そこにはファイルがあります。そのファイルを別の場所に移すか、名前を変更してください。</translation>
    </message>
    <message id="folderIsLink">
        <source>pelk needs a folder at %@, but a link stands there, and pelk doesn't follow links to its private folders. Move the link away; pelk makes a new folder.</source>
        <translation>pelk は %@ にフォルダが必要ですが、そこにはリンクがあります。pelk は自分の非公開フォルダへのリンクをたどりません。リンクを移動してください。pelk が新しいフォルダを作成します。</translation>
    </message>
    <message id="folderOtherOwner">
        <source>The folder %@ belongs to another user, so pelk can't keep its files there. Make your user its owner, or move the folder away.</source>
        <translation>フォルダ %@ は別のユーザーのものなので、pelk はそこにファイルを保管できません。所有者をあなたのユーザーにするか、フォルダを移動してください。</translation>
    </message>
    <message id="folderUnknown">
        <source>pelk can't use its folder %@. Check that it is a folder your user owns and can write in.</source>
        <translation>pelk は自分のフォルダ %@ を使えません。あなたのユーザーが所有し、書き込めるフォルダであることを確認してください。</translation>
    </message>
    <message id="folderStartAgain">
        <source>Then start pelk again.</source>
        <translation>それから pelk をもう一度起動してください。</translation>
    </message>
    <message id="folderTryAgain">
        <source>Then try again.</source>
        <translation>それからもう一度お試しください。</translation>
    </message>
    <message id="vaultOpenFailed">
        <source>pelk couldn't open the drawer. Try again; if it keeps failing, the system log has the details under “pelk”.</source>
        <translation>pelk は引き出しを開けませんでした。もう一度お試しください。失敗が続く場合は、システムログの「pelk」に詳細があります。</translation>
    </message>
    <message id="folderAndNext">
        <source>%1$@ %2$@</source>
        <translation>%1$@%2$@</translation>
    </message>
    <message id="folderOpenToOthers">
        <source>Other users can reach into the folder %@, where pelk keeps private files. Check that it holds nothing you didn't put there, then make it private for your user (chmod 700).</source>
        <translation>pelk が非公開のファイルを保管するフォルダ %@ に、ほかのユーザーがアクセスできます。身に覚えのないものが入っていないことを確認してから、あなたのユーザーだけがアクセスできるようにしてください (chmod 700)。</translation>
    </message>
    <message id="backupError.blobUnavailable">
        <source>An attachment couldn't be copied to the backup intact. pelk tries again at the next backup.</source>
        <translation>添付ファイルをバックアップに正しくコピーできませんでした。pelk は次回のバックアップで再試行します。</translation>
    </message>
    <message id="backupError.olderGeneration">
        <source>This backup folder uses a newer backup password. Enter the newest backup password, then try again.</source>
        <translation>このバックアップフォルダには新しいバックアップパスワードが使われています。最新のバックアップパスワードを入力してから、もう一度お試しください。</translation>
    </message>
    <message id="backupError.damagedIndex">
        <source>The backup folder's index can't be read. Choose the folder again, or back up to another folder.</source>
        <translation>バックアップフォルダの索引を読み取れません。フォルダを選び直すか、別のフォルダにバックアップしてください。</translation>
    </message>
    <message id="backupError.inconsistentSnapshot">
        <source>This backup is damaged. Choose another one.</source>
        <translation>このバックアップは破損しています。別のバックアップを選んでください。</translation>
    </message>
    <message id="backupError.cannotWrite">
        <source>pelk couldn't write the backup. Check that the backup folder is still there and that you may write to it, then try again.</source>
        <translation>pelk はバックアップを書き込めませんでした。バックアップフォルダがまだあり、書き込みが許可されていることを確認してから、もう一度お試しください。</translation>
    </message>
    <message id="backupError.notABackupFolder">
        <source>There are no pelk backups in this folder.</source>
        <translation>このフォルダには pelk のバックアップがありません。</translation>
    </message>
    <message id="backupError.cancelled">
        <source>The backup was cancelled.</source>
        <translation>バックアップはキャンセルされました。</translation>
    </message>
    <message id="backupError.attachmentsKeptChanging">
        <source>Attachments kept changing while the backup was being made. pelk tries again at the next backup.</source>
        <translation>バックアップの作成中に添付ファイルが変更され続けました。pelk は次回のバックアップで再試行します。</translation>
    </message>
    <message id="restoreBackupGone">
        <source>This backup was removed while it was being read: a newer backup took its place. Choose a backup again.</source>
        <translation>このバックアップは読み取り中に削除されました。新しいバックアップに置き換えられています。バックアップを選び直してください。</translation>
    </message>
    <message id="couldNotOpenFile.noOpener">
        <source>Couldn't open the file: nothing on this computer opens files for pelk. Install xdg-utils, then try again.</source>
        <translation>ファイルを開けませんでした: このコンピュータには pelk のためにファイルを開くプログラムがありません。xdg-utils をインストールしてから、もう一度お試しください。</translation>
    </message>
    <message id="couldNotOpenFile.noProgram">
        <source>Couldn't open the file: no program on this computer opens this kind of file.</source>
        <translation>ファイルを開けませんでした: このコンピュータにはこの種類のファイルを開くプログラムがありません。</translation>
    </message>
    <message id="previewPdfPagesUnavailable">
        <source>PDF pages can't be shown: pelk's PDF module is missing or from another version of pelk.</source>
        <translation>PDF のページを表示できません: pelk の PDF モジュールが見つからないか、別のバージョンの pelk のものです。</translation>
    </message>
</context>
</TS>
