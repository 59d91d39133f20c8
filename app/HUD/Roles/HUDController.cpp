#include "app/HUD/Roles/HUDController.h"

#include "app/Design/Strings.h"
#include "app/HUD/Roles/DroppedItems.h"
#include "app/HUD/Roles/FooterReset.h"
#include "app/HUD/Roles/QueryReplay.h"
#include "app/HUD/Roles/HUDCallbacks.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Model/VaultSession.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/ShortcutHotKey.h"
#include "app/Services/QuickLookBridge.h"
#include "app/Services/RecentFiles.h"

#include "core/Platform/Log.h"

#include <QApplication>

#include <algorithm>

namespace pelk {

namespace {

QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

template <class List> bool isEmpty(const List& list) { return !list || list->empty(); }

const std::vector<RecentFile>& noFiles()
{
    static const std::vector<RecentFile> none;
    return none;
}

} // namespace

HUDController::HUDController(Store& store, AppLock& lock, Onboarding* onboarding, Environment environment,
                             QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lock(lock)
    , m_env(std::move(environment))
    , m_state(std::make_unique<HUDState>(m_env.queue, HUDState::Presentation::current(m_env.preferences)))
    , m_footerReset(std::make_unique<FooterReset>(m_env.queue))
{
    if (!m_env.log)
        m_env.log = [](std::string_view line) { logWithDesktopKeys(line); };
    // The roles, each after those it asks.
    TopEdgeWatch::Panel& panel = *this;
    m_watch = std::make_unique<TopEdgeWatch>(panel, *this, m_lock, m_env.queue, m_env.clock, m_env.preferences,
                                             m_env.screens, m_env.pointer, m_env.focus, m_env.dropPanels, m_env.log);
    m_drops = std::make_unique<DropController>(
        m_store, m_lock, *m_state,
        DropController::Desktop{m_env.queue, m_env.clock, m_env.preferences, m_env.window, m_env.screens,
                                m_env.securityScopes, m_env.recentFiles, m_env.dropPanels, m_env.log},
        *this, *m_watch, *this);
    EditController::Panel& editHost = *this;
    m_edit = std::make_unique<EditController>(
        m_store, m_lock, onboarding, *m_state,
        EditController::Desktop{m_env.queue, m_env.clock, m_env.window, m_env.securityScopes, m_env.recentFiles,
                                m_env.session,
                                m_env.languageModel},
        *this, *m_watch, *m_drops, editHost);
    m_list = std::make_unique<ListController>(
        store, *m_state, lock, onboarding, m_env.queue, m_env.preferences,
        ListController::Services{m_env.securityScopes, m_env.recentFiles, m_env.activities, m_env.quickLook, m_env.clipboard,
                                 m_env.session},
        ListController::Roles{*this, *m_watch, *this, *m_edit, *m_drops, *this});
    OnboardingController::Panel& lessonsHost = *this;
    m_lessons = std::make_unique<OnboardingController>(onboarding, m_store, *m_state, m_lock, m_env.queue,
                                                       m_env.preferences, *this, lessonsHost);
    wire();
}

HUDController::~HUDController() { m_footerReset->cancel(); }

// --- Wiring

void HUDController::wire()
{
    QPointer<HUDController> self = this;
    MainQueue& queue = m_env.queue;
    Preferences& preferences = m_env.preferences;
    auto nextTurn = [self, &queue](std::function<void(HUDController&)> work) {
        queue.post([self, work = std::move(work)] {
            if (self)
                work(*self);
        });
    };

    connect(&m_store, &Store::reloadedAfterSync, this, &HUDController::refreshAfterSync);

    m_lessons->wire();

    m_state->setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    m_state->normalizeSelection(1);
    m_state->setUiScale(preferences.uiScale());

    slide(false, 0, HUDWindow::Timing::linear, nullptr);

    m_hotKey = std::make_unique<ShortcutHotKey>(
        m_env.hotKeys, preferences, queue, ShortcutPolicy::Target::panel,
        [self](const QString& activationToken) {
            if (self)
                self->toggleFromHotKey(activationToken);
        },
        [self](std::string_view line) {
            if (self)
                self->logLine(std::string(line));
        });
    m_state->setShortcutHint(preferences.shortcutHint());
    connect(m_hotKey.get(), &ShortcutHotKey::applied, this,
            [this] { m_state->setShortcutHint(m_env.preferences.shortcutHint()); });

    connect(&m_env.screens, &Screens::changed, this, &HUDController::screensChanged);

    if (m_env.recentFiles) {
        connect(m_env.recentFiles, &RecentFiles::settingsChanged, this, [this] {
            updateRecentFiles(std::nullopt);
            refreshDefaultList();
        });
        connect(m_env.recentFiles, &RecentFiles::filesChanged, this, [this] { refreshDefaultList(); });
    }

    connect(&m_lock, &AppLock::isLockedChanged, this, [nextTurn](bool locked) {
        nextTurn([locked](HUDController& hud) {
            if (hud.m_lock.isLocked() == locked)
                hud.lockChanged(locked);
        });
    });
    connect(&preferences, &Preferences::uiScaleChanged, this,
            [nextTurn] { nextTurn([](HUDController& hud) { hud.applyInterfaceSize(); }); });
    connect(&preferences, &Preferences::languageChanged, this, [nextTurn] {
        nextTurn([](HUDController& hud) {
            hud.m_state->setLanguage(Strings::language());
            hud.m_state->setShortcutHint(hud.m_env.preferences.shortcutHint());
            hud.updateFrame();
        });
    });
    m_env.window.applyTheme(preferences.theme());
    connect(&preferences, &Preferences::themeChanged, this,
            [this](AppTheme theme) { m_env.window.applyTheme(theme); });

    m_drops->wire();
    // After the catcher: its window is made before the top edge's strips.
    m_watch->wire();
    // Outside clicks, heard after the watch, which ends its carry on the
    // left button's release first.
    connect(&m_env.pointer, &PointerMonitor::buttonPressed, this, [this](PointerPress press) {
        if (press.button != PointerButton::left && clickMayClose(press))
            outsideClick(press.position);
    });
    connect(&m_env.pointer, &PointerMonitor::buttonReleased, this, [this](PointerPress press) {
        if (press.button == PointerButton::left && clickMayClose(press))
            outsideClick(press.position);
    });
    warmUpPanel();

    // Every distinct query, the current one at once.
    auto delivered = std::make_shared<std::optional<QString>>();
    auto deliver = [this, delivered] {
        if (*delivered == m_state->query())
            return;
        *delivered = m_state->query();
        queryChanged(m_state->query());
    };
    connect(m_state.get(), &HUDState::queryChanged, this, deliver);
    deliver();
}

void HUDController::lockChanged(bool locked)
{
    if (!locked) {
        if (m_isShown && m_state->screen() == HUDScreen::locked)
            configureForOpening();
        return;
    }
    if (m_env.recentFiles)
        m_env.recentFiles->stop();
    if (m_isShown)
        showLocked();
    else
        m_state->setScreen(HUDScreen::idle);
}

const std::vector<RecentFile>& HUDController::recentFiles() const
{
    return m_env.recentFiles ? m_env.recentFiles->files() : noFiles();
}

void HUDController::logLine(const std::string& line) const { m_env.log(line); }

double HUDController::scale() const { return m_state->uiScale(); }

// --- Opening, resume, the lock screen

void HUDController::showSearch(bool automatic)
{
    if (!m_isShown || m_watch->openedByHover())
        m_lessons->panelOpened(true, automatic);
    m_watch->openedOnPurpose();
    m_watch->stopHoverWatch();
    configureForOpening();
    present(true);
    if (m_lock.isLocked()) {
        beginUnlock();
        return;
    }
    announceIntakeFailures();
}

void HUDController::configureForOpening()
{
    if (m_lock.isLocked()) {
        m_closedOn.reset();
        m_closedAt.reset();
        showLocked();
        return;
    }
    if (resumePoint() != HUDScreen::drop && m_env.session)
        m_env.session->restoreStashedWork();
    bool resumed = false;
    if (const auto point = resumePoint())
        resumed = resume(*point);
    m_closedOn.reset();
    m_closedAt.reset();
    if (!resumed)
        configureForSearch();
}

std::optional<HUDScreen> HUDController::resumePoint() const
{
    if (!m_closedOn || !m_closedAt)
        return std::nullopt;
    switch (*m_closedOn) {
    case HUDScreen::drop:
    case HUDScreen::edit:
    case HUDScreen::capture:
        return m_closedOn;
    default:
        break;
    }
    if (m_env.clock.now().secondsSince(*m_closedAt) < resumeSeconds)
        return m_closedOn;
    return std::nullopt;
}

bool HUDController::resume(HUDScreen screen)
{
    switch (screen) {
    case HUDScreen::search:
        m_state->setRows(searchRows());
        break;
    case HUDScreen::allCards:
        if (isEmpty(m_store.cards()))
            return false;
        m_state->setRows(HUDRowList(m_store.allCardRows()));
        break;
    case HUDScreen::card: {
        const SharedCard card = openCard();
        if (!card)
            return false;
        m_state->setRows(HUDRowList(m_store.rows(*card)));
        break;
    }
    case HUDScreen::drop:
        if (!m_state->pendingDrop() || m_state->pendingDrop()->isSaving)
            return false;
        break;
    case HUDScreen::edit:
        if (!m_state->draft())
            return false;
        break;
    case HUDScreen::capture:
        if (m_state->capture().isEmpty() && m_state->capturePending().empty())
            return false;
        break;
    case HUDScreen::trash:
        if (isEmpty(m_store.trashed()))
            return false;
        m_state->setRows(HUDRowList(m_store.trashRows()));
        break;
    case HUDScreen::idle:
    case HUDScreen::locked:
    case HUDScreen::templates:
        return false;
    }
    m_state->setScreen(screen);
    m_state->setFooterMessage(std::nullopt);
    m_state->normalizeSelection(1);
    return true;
}

void HUDController::configureForSearch()
{
    m_state->setScreen(HUDScreen::search);
    m_state->setOpenCardID(std::nullopt);
    m_state->setPendingDrop(std::nullopt);
    m_state->setCardCameFrom(std::nullopt);
    m_state->setFooterMessage(std::nullopt);
    m_state->setQuery(QString());
    m_state->setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    m_state->setSelectedIndex(0);
    m_state->disarm();
    m_state->normalizeSelection(1);
    updateRecentFiles(std::nullopt);
}

void HUDController::present(bool takeFocus)
{
    // Shown for the warm-up, the panel may hold the keyboard already (a
    // desktop may focus a window it maps); hidden, it cannot, whatever a
    // notice not yet delivered says.
    const bool mapped = m_isWarmingUp;
    if (m_isWarmingUp) {
        m_isWarmingUp = false;
        slide(false, 0, HUDWindow::Timing::linear, nullptr);
        m_env.window.setOpacity(1);
    }
    if (!m_isShown) {
        m_previousApp.reset();
        if (const auto active = m_env.focus.activeWindow())
            m_previousApp = PreviousApp{*active, m_env.focus.windowPid(*active)};
        if (!m_activeScreen)
            m_activeScreen = screenUnderPointer();
        m_isShown = true;
        m_hadKeyboard = mapped && m_env.window.isKey();
    }
    ++m_dismissGeneration;
    updateFrame();
    m_env.window.orderFront();
    refreshDefaultList();
    updateRecentFiles(std::nullopt);
    m_watch->updatePointerWatch();
    if (takeFocus)
        claimKeyboardFocus();
    if (!m_state->isPanelRevealed())
        slide(true, slideInSeconds, HUDWindow::Timing::easeOut, nullptr);
}

void HUDController::claimKeyboardFocus()
{
    m_env.window.makeKey();
    m_env.window.orderFront();
    focusQueryFieldIfNeeded();
    QPointer<HUDController> self = this;
    m_env.queue.post([self] {
        if (!self || !self->m_isShown || self->m_env.window.isKey())
            return;
        self->m_env.window.makeKey();
        self->m_env.window.orderFront();
        self->focusQueryFieldIfNeeded();
    });
}

void HUDController::focusQueryFieldIfNeeded()
{
    QPointer<HUDController> self = this;
    m_env.queue.post([self] {
        if (!self)
            return;
        switch (self->m_state->screen()) {
        case HUDScreen::edit:
        case HUDScreen::capture:
            return;
        case HUDScreen::search:
            self->m_env.window.focusFirstTextField();
            return;
        default:
            self->m_env.window.clearFocus();
        }
    });
}

void HUDController::showLocked()
{
    m_state->setScreen(HUDScreen::locked);
    m_state->setQuery(QString());
    m_state->setRows(HUDRowList());
    m_state->setSelectedIndex(0);
    m_state->setOpenCardID(std::nullopt);
    m_state->setFooterMessage(std::nullopt);
    m_state->disarm();
}

void HUDController::beginUnlock()
{
    if (!m_lock.isLocked() || m_lock.isAuthenticating())
        return;
    QPointer<HUDController> self = this;
    m_lock.unlock(
        [self] {
            if (self && self->m_isShown && !self->m_lock.failure())
                self->dismiss(true, false);
        },
        [self](bool success) {
            if (!self || !success || !self->m_isShown)
                return;
            self->m_lessons->unlocked();
            self->configureForOpening();
            self->claimKeyboardFocus();
            self->announceIntakeFailures();
        });
}

void HUDController::recoverFromLockScreen()
{
    // The restore flow plugs in here; until then the lock screen stays.
}

void HUDController::lockNow()
{
    if (m_lock.authenticationAvailability() == AuthenticationAvailability::noPassword) {
        m_lock.announce(AppLock::ShutCause::byHand);
        if (!m_isShown)
            showSearch(false);
        flash(Strings::say("lockUnavailable"), false, 4);
        return;
    }
    dismiss(true, false);
    m_lock.lock(AppLock::ShutCause::byHand);
}

void HUDController::announceIntakeFailures()
{
    if (!m_draftMessages.empty()) {
        QStringList parts(m_draftMessages.begin(), m_draftMessages.end());
        m_draftMessages.clear();
        flash(parts.join(QStringLiteral("  \u00B7  ")), true, 0);
    }
    if (!m_deferredIntakeFailures.empty()) {
        QStringList parts(m_deferredIntakeFailures.begin(), m_deferredIntakeFailures.end());
        m_deferredIntakeFailures.clear();
        flash(Strings::say("deferredIntakeFailures", parts.join(QStringLiteral(" \u00B7 "))), false, 6);
    }
}

void HUDController::openOverwritten()
{
    if (m_isShown && (m_state->screen() == HUDScreen::edit || m_state->screen() == HUDScreen::capture)) {
        present(true);
        return;
    }
    showSearch(false);
    if (m_lock.isLocked() || m_state->screen() == HUDScreen::edit || m_state->screen() == HUDScreen::capture)
        return;
    if (const SharedCard card = m_store.cardWithOverwritten())
        open(*card);
}

void HUDController::queryChanged(const QString& query)
{
    if (!query.isEmpty()) {
        m_watch->noteActivity();
        m_watch->noteUserInteraction();
    }
    if (m_state->screen() != HUDScreen::search)
        return;
    if (trimmedOfSpacesAndTabs(query).isEmpty())
        m_state->setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    else
        m_state->setRows(m_store.rows(query));
    m_state->setSelectedIndex(0);
    m_state->disarm();
    m_state->normalizeSelection(1);
    updateRecentFiles(query);
}

HUDRowList HUDController::searchRows() const
{
    if (trimmedOfSpacesAndTabs(m_state->query()).isEmpty())
        return HUDRowList(m_store.defaultRows(recentFiles()));
    return m_store.rows(m_state->query());
}

void HUDController::updateRecentFiles(const std::optional<QString>& query)
{
    if (!m_env.recentFiles)
        return;
    const QString text = trimmedOfSpacesAndTabs(query.value_or(m_state->query()));
    if (!m_lock.isLocked() && m_isShown && m_state->screen() == HUDScreen::search && text.isEmpty())
        m_env.recentFiles->start();
    else
        m_env.recentFiles->stop();
}

void HUDController::refreshDefaultList()
{
    if (m_state->screen() != HUDScreen::search || !trimmedOfSpacesAndTabs(m_state->query()).isEmpty())
        return;
    m_list->replaceRowsKeepingIndex(HUDRowList(m_store.defaultRows(recentFiles())));
}

void HUDController::open(const StashCard& card)
{
    m_store.recordOpened(card.id);
    rememberWhereThisCameFrom();
    m_state->setOpenCardID(card.id);
    m_state->setScreen(HUDScreen::card);
    m_state->disarm();
    m_state->setRows(HUDRowList(m_store.rows(card)));
    const HUDRowList& rows = m_state->rows();
    int first = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.kindAt(i) == HUDRowList::kindOf<HUDRow::Field>()) {
            first = static_cast<int>(i);
            break;
        }
    }
    m_state->setSelectedIndex(first);
    m_state->normalizeSelection(1);
    m_state->setFooterMessage(std::nullopt);
    m_env.window.clearFocus();
}

void HUDController::rememberWhereThisCameFrom()
{
    const std::optional<HUDRow> row = m_list->selectedRow();
    const std::optional<QString> rowID = row ? std::optional(row->id()) : std::nullopt;
    switch (m_state->screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        m_state->setCardCameFrom(ListOrigin{HUDScreen::search, rowID});
        return;
    case HUDScreen::allCards:
        m_state->setCardCameFrom(ListOrigin{HUDScreen::allCards, rowID});
        return;
    case HUDScreen::card:
    case HUDScreen::edit:
        // A card opened from a card keeps the first card's origin.
        return;
    case HUDScreen::locked:
    case HUDScreen::drop:
    case HUDScreen::capture:
    case HUDScreen::trash:
    case HUDScreen::templates:
        m_state->setCardCameFrom(std::nullopt);
        return;
    }
}

void HUDController::keepScratchItem(PendingDrop::ScratchItem item) { m_drops->keepScratchItem(std::move(item)); }

void HUDController::putInScratch(const std::vector<PendingAttachment>& files, const QString& name,
                                 std::function<void()> then)
{
    m_drops->putInScratch(files, name, std::move(then));
}

void HUDController::setSelectionAfterRebuild(const std::optional<QString>& rowID)
{
    if (rowID) {
        if (const auto index = m_state->rows().indexOf(*rowID))
            m_state->setSelectedIndex(static_cast<int>(*index));
    }
    m_state->normalizeSelection(1);
}

void HUDController::leaveCard()
{
    const std::optional<ListOrigin> origin = m_state->cardCameFrom();
    m_state->setCardCameFrom(std::nullopt);
    std::optional<QString> cardRow;
    if (const SharedCard card = openCard())
        cardRow = HUDRow{HUDRow::Card{card}}.id();
    const std::optional<QString> originRow = origin ? origin->rowID : std::nullopt;
    if (origin && origin->screen == HUDScreen::allCards && !isEmpty(m_store.cards())) {
        showAllCards(originRow, cardRow);
        return;
    }
    backToSearch(originRow, cardRow);
}

void HUDController::standOn(const std::optional<QString>& first, const std::optional<QString>& second)
{
    int index = 0;
    for (const auto& id : {first, second}) {
        if (!id)
            continue;
        if (const auto found = m_state->rows().indexOf(*id)) {
            index = static_cast<int>(*found);
            break;
        }
    }
    m_state->setSelectedIndex(index);
    m_state->disarm();
    m_state->normalizeSelection(1);
}

void HUDController::showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn)
{
    m_watch->noteInteraction();
    if (!m_store.cards() || m_store.cards()->empty()) {
        flash(Strings::say("nothingKeptYet"), false, flashSeconds);
        return;
    }
    m_state->setScreen(HUDScreen::allCards);
    m_state->setOpenCardID(std::nullopt);
    m_state->setRows(HUDRowList(m_store.allCardRows()));
    m_state->setFooterMessage(std::nullopt);
    standOn(standingOn, orOn);
    m_env.window.clearFocus();
}

void HUDController::backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn)
{
    m_state->setScreen(HUDScreen::search);
    m_state->setOpenCardID(std::nullopt);
    m_state->setRows(searchRows());
    standOn(standingOn, orOn);
    focusQueryFieldIfNeeded();
}

// --- Slide, sizing, closing

std::optional<ScreenInfo> HUDController::screenUnderPointer() const
{
    return ScreenQueries::screenUnderCursor(m_env.screens.screens(), m_env.screens.pointer());
}

std::optional<ScreenInfo> HUDController::panelScreen() const
{
    if (m_activeScreen)
        return m_activeScreen;
    return screenUnderPointer();
}

double HUDController::windowHeight() const
{
    const auto screen = panelScreen();
    const double wanted = 30 + 720 * scale() + 60;
    if (!screen)
        return wanted;
    return std::min(static_cast<double>(screen->geometry.height()), wanted);
}

QRectF HUDController::visiblePanelRect() const
{
    const auto screen = panelScreen();
    if (!screen)
        return {};
    const double s = scale();
    const QRectF frame(screen->geometry);
    return QRectF(frame.center().x() - 260 * s - 26 * s, frame.top(), 520 * s + 2 * 26 * s, m_panelContentHeight);
}

double HUDController::hiddenOffset() const
{
    const double s = scale();
    return 12 * s + 26 * s + std::max(m_panelContentHeight, 320 * s);
}

void HUDController::updateFrame()
{
    const auto screen = panelScreen();
    // No notch on this desktop's screens.
    m_state->setNotchWidth(0);
    const double s = scale();
    const double body = windowHeight() - 60 - 36 * s - 38 * s - m_lessons->onboardingHeight();
    // A short screen with the lessons' row would leave less than nothing.
    const double maxBody = std::max(0.0, body);
    if (m_state->maxBodyHeight() != maxBody)
        m_state->setMaxBodyHeight(maxBody);
    if (!screen)
        return;
    const QRect frame(screen->geometry.left(), screen->geometry.top(), screen->geometry.width(),
                      static_cast<int>(windowHeight()));
    if (m_env.window.frame() != frame)
        m_env.window.setFrame(frame);
    updateDrawnBlock();
}

void HUDController::updateDrawnBlock()
{
    // Only the block takes the pointer: the rest of the strip passes clicks
    // through to the windows below.
    const QRect frame = m_env.window.frame();
    const QRect block = visiblePanelRect().translated(-frame.topLeft()).toAlignedRect();
    if (!block.isEmpty())
        m_env.window.setDrawnBlock(block);
    m_drops->placeDropCatcher();
}

void HUDController::setPanelContentHeight(double height)
{
    m_panelContentHeight = height;
    updateDrawnBlock();
    if (!m_state->isPanelRevealed() && !m_env.window.isSliding())
        slide(false, 0, HUDWindow::Timing::linear, nullptr);
}

void HUDController::slide(bool revealed, double seconds, HUDWindow::Timing timing, std::function<void()> completion)
{
    if (m_state->isPanelRevealed() != revealed)
        m_state->setPanelRevealed(revealed);
    m_env.window.slide(revealed, hiddenOffset(), seconds, timing, std::move(completion));
}

void HUDController::applyInterfaceSize()
{
    const double wanted = m_env.preferences.uiScale();
    if (wanted == m_state->uiScale())
        return;
    // The views are built anew at the new scale: the typing in progress
    // must find its caret where it was.
    const std::optional<HUDWindow::TextSelection> selection = m_env.window.focusedTextSelection();
    const HUDScreen screen = m_state->screen();
    const std::optional<EditDraft>& draft = m_state->draft();
    const std::optional<EditFocus> draftFocus = draft ? std::optional(draft->focus) : std::nullopt;
    const std::optional<Uuid> draftCard = draft ? draft->cardID : std::nullopt;
    const std::uint64_t generation = m_dismissGeneration;
    const bool wasKey = m_env.window.isKey();

    m_state->setUiScale(wanted);
    updateFrame();
    m_env.window.layoutAndDraw();
    if (!wasKey || !selection)
        return;
    QPointer<HUDController> self = this;
    m_env.queue.post([self, selection, screen, draftFocus, draftCard, generation, wanted] {
        if (!self || !self->m_env.window.isKey() || !self->m_isShown || self->m_dismissGeneration != generation ||
            self->m_state->uiScale() != wanted || self->m_state->screen() != screen)
            return;
        const std::optional<EditDraft>& now = self->m_state->draft();
        if ((now ? std::optional(now->focus) : std::nullopt) != draftFocus ||
            (now ? now->cardID : std::nullopt) != draftCard)
            return;
        if (screen == HUDScreen::search)
            self->m_env.window.focusFirstTextField();
        self->m_env.window.selectInFocusedText(*selection);
    });
}

void HUDController::screensChanged()
{
    if (m_isShown) {
        const auto match = ScreenQueries::screenNamed(
            m_env.screens.screens(), m_activeScreen ? ScreenQueries::displayNumber(*m_activeScreen) : std::nullopt);
        m_activeScreen = match ? match : screenUnderPointer();
    }
    updateFrame();
}

void HUDController::warmUpPanel()
{
    if (m_isShown || m_isWarmingUp)
        return;
    const auto kept = m_activeScreen;
    const auto screens = m_env.screens.screens();
    if (!screens.empty())
        m_activeScreen = screens.front();
    updateFrame();
    m_activeScreen = kept;
    m_isWarmingUp = true;
    m_env.window.setOpacity(0);
    slide(true, 0, HUDWindow::Timing::linear, nullptr);
    m_env.window.orderFront();
    QPointer<HUDController> self = this;
    m_env.queue.post([self] {
        if (!self || !self->m_isWarmingUp)
            return;
        self->m_env.window.layoutAndDraw();
        if (self->m_env.recentFiles)
            self->m_env.recentFiles->warmUp();
        self->m_env.queue.post([self] {
            if (!self || !self->m_isWarmingUp)
                return;
            self->m_isWarmingUp = false;
            self->slide(false, 0, HUDWindow::Timing::linear, nullptr);
            self->m_env.window.orderOut();
            self->m_env.window.setOpacity(1);
        });
    });
}

void HUDController::dismiss(bool restoreFocus, bool preservePendingDrop)
{
    m_list->cancelPendingLease();
    m_edit->stopModelRead();
    if (m_env.activities)
        m_env.activities->releasePrepared();
    if (!m_isShown)
        return;
    m_lessons->panelClosed();
    m_watch->panelClosing();
    m_footerReset->cancel();
    m_isShown = false;

    const HUDScreen screen = m_state->screen();
    const bool keepDrop = preservePendingDrop && screen == HUDScreen::drop && m_state->pendingDrop() &&
                          !m_state->pendingDrop()->isSaving;
    std::optional<HUDScreen> closedOn = screen;
    if (screen == HUDScreen::drop && !keepDrop)
        closedOn = m_drops->dropResumePoint();
    if (closedOn == HUDScreen::templates && m_state->templatesCameFrom() == HUDScreen::capture &&
        !m_state->capturePending().empty())
        closedOn = HUDScreen::capture;
    m_closedOn = closedOn;
    if (!keepDrop)
        m_drops->forgetDropResumePoint();
    m_closedAt = m_env.clock.now();

    if (m_env.quickLook)
        m_env.quickLook->dismiss();
    m_state->disarm();
    m_state->concealAll();
    const std::uint64_t generation = ++m_dismissGeneration;

    if (!m_state->isPanelRevealed()) {
        finishDismiss(generation, restoreFocus, keepDrop);
        return;
    }
    QPointer<HUDController> self = this;
    auto once = std::make_shared<bool>(false);
    auto finish = [self, once, generation, restoreFocus, keepDrop] {
        if (*once || !self)
            return;
        *once = true;
        self->finishDismiss(generation, restoreFocus, keepDrop);
    };
    slide(false, slideOutSeconds, HUDWindow::Timing::easeIn, finish);
    m_env.queue.postAfter(MainQueue::Seconds(closeFallbackSeconds), finish);
}

void HUDController::finishDismiss(std::uint64_t generation, bool restoreFocus, bool keepDrop)
{
    if (generation != m_dismissGeneration || m_isShown)
        return;
    if (m_env.recentFiles)
        m_env.recentFiles->stop();
    if (!keepDrop)
        m_state->setPendingDrop(std::nullopt);
    m_state->setScreen(HUDScreen::idle);
    slide(false, 0, HUDWindow::Timing::linear, nullptr);
    m_state->setFooterMessage(std::nullopt);
    m_env.window.orderOut();
    m_drops->panelClosed();
    m_watch->panelClosed();
    m_activeScreen.reset();
    if (restoreFocus)
        returnKeyboard();
    m_previousApp.reset();
    m_watch->updatePointerWatch();
}

void HUDController::returnKeyboard()
{
    const std::vector<ScreenQueries::OwnWindow> own =
        m_env.ownWindows ? m_env.ownWindows() : std::vector<ScreenQueries::OwnWindow>();
    const std::vector<ClientWindow> clients = m_env.focus.clients();
    if (const auto window = ScreenQueries::windowToFocusAfterDismiss(own, clients, m_env.focus.currentDesktop())) {
        m_env.focus.activate(*window);
        return;
    }
    if (!m_previousApp)
        return;
    // Never one of our own windows: the panel itself may have been active.
    const bool ours = std::any_of(own.begin(), own.end(),
                                  [&](const ScreenQueries::OwnWindow& w) { return w.id == m_previousApp->window; });
    if (ours || (m_previousApp->pid && *m_previousApp->pid == m_env.ownPid))
        return;
    m_env.focus.activate(m_previousApp->window);
}

bool HUDController::canAutoDismiss() const
{
    const HUDScreen screen = m_state->screen();
    return m_isShown && !m_isPinned && !m_list->previewIsVisible() && !m_list->isDraggingOut() &&
           !(m_env.screens.pressedButtons() & Qt::LeftButton) && !(screen == HUDScreen::drop && !m_state->pendingDrop()) &&
           screen != HUDScreen::edit && screen != HUDScreen::capture && !m_lock.isAuthenticating();
}

void HUDController::keyboardGained()
{
    if (m_isShown)
        m_hadKeyboard = true;
}

void HUDController::focusLost(bool whateverTheKey)
{
    QPointer<HUDController> self = this;
    m_env.queue.post([self, whateverTheKey] {
        if (!self || !self->canAutoDismiss() || !(whateverTheKey || self->m_hadKeyboard))
            return;
        if (whateverTheKey || !self->m_env.window.isKey())
            self->dismiss(false, false);
    });
}

bool HUDController::pointerNearPanel(QPoint pointer) const
{
    // Edges count as inside: the strips are closed ranges.
    auto within = [](const QRectF& r, QPointF p) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    if (const auto screen = panelScreen(); screen && within(TopEdgeWatch::triggerZone(*screen), pointer))
        return true;
    return within(visiblePanelRect().adjusted(-8, -8, 8, 8), pointer);
}

bool HUDController::clickMayClose(const PointerPress& press) const
{
    // The panel's strip counts as our own window even where it lets clicks
    // through; the margin around the block decides there.
    return m_isShown && (!press.overOwnWindow || m_env.window.frame().contains(press.position));
}

void HUDController::outsideClick(QPoint position)
{
    if (!canAutoDismiss())
        return;
    if (!pointerNearPanel(position))
        dismiss(false, false);
}

void HUDController::flash(const QString& text, bool sticky, double seconds)
{
    if (m_state->armedFooter() != text)
        m_state->disarm();
    m_state->setFooterMessage(text);
    m_footerReset->cancel();
    if (!sticky)
        m_footerReset->start(actions(), seconds);
}

void HUDController::clearFooterMessage() { m_state->setFooterMessage(std::nullopt); }

void HUDController::closeAfterCopy(double delay) { HUDCallbacks::closeAfter(actions(), m_env.queue, delay); }

// --- What the top edge asks of the panel

void HUDController::openAtTopEdge(const ScreenInfo& screen)
{
    m_activeScreen = screen;
    m_lessons->panelOpened(false, false);
    configureForOpening();
    present(true);
    if (!m_lock.isLocked())
        announceIntakeFailures();
}

void HUDController::droppedAtTopEdge(const DroppedItems& items, const ScreenInfo& screen)
{
    m_drops->prepareForDrop(screen);
    m_drops->receiveDrop(items);
}

void HUDController::carryEnded()
{
    m_drops->carryEnded();
}

// --- What drops the panel takes now

bool HUDController::takesFilesIntoDraft() const
{
    if (!m_isShown || m_lock.isLocked() || m_list->isDraggingOut())
        return false;
    const HUDScreen screen = m_state->screen();
    return (screen == HUDScreen::capture && !m_state->scratchEdit() && !m_state->isModelReading()) ||
           (screen == HUDScreen::edit && m_state->draft());
}

void HUDController::stashRestored(std::optional<HUDScreen> screen)
{
    if (screen)
        m_closedOn = *screen;
    m_closedAt = m_env.clock.now();
}

// --- The hot key

void HUDController::toggleFromHotKey(const QString& activationToken)
{
    if (m_isShown && m_state->screen() != HUDScreen::idle) {
        dismiss(true, false);
        return;
    }
    // The desktop's permission to take the focus, spent on this opening.
    if (!activationToken.isEmpty())
        m_env.window.acceptActivation(activationToken);
    showSearch(false);
}

// --- Releasing and refreshing

void HUDController::releasePlaintext()
{
    m_edit->stopModelRead();
    m_deferredIntakeFailures.clear();
    m_draftMessages.clear();
    m_drops->releasePlaintext();
    m_list->cancelPendingLease();
    m_list->releaseHeldFiles();
    m_state->concealAll();
    m_footerReset->cancel();
    m_state->setRows(HUDRowList());
    m_state->setQuery(QString());
    m_state->setSelectedIndex(0);
    m_state->setOpenCardID(std::nullopt);
    m_state->setCardCameFrom(std::nullopt);
    m_state->setDraft(std::nullopt);
    m_state->setCapture(QString());
    m_state->setCapturePending({});
    m_state->setScratchEdit(std::nullopt);
    m_state->setPendingDrop(std::nullopt);
    m_state->setFileDragOverDraft(false);
    m_state->setFooterMessage(std::nullopt);
    m_state->disarm();
    m_closedOn.reset();
    m_closedAt.reset();
    m_state->setScreen(HUDScreen::idle);
}

void HUDController::refreshAfterSync()
{
    const std::optional<HUDRow> selected = m_list->selectedRow();
    const std::optional<QString> selectedID = selected ? std::optional(selected->id()) : std::nullopt;
    switch (m_state->screen()) {
    case HUDScreen::search:
        m_state->setRows(searchRows());
        break;
    case HUDScreen::allCards:
        m_state->setRows(HUDRowList(m_store.allCardRows()));
        break;
    case HUDScreen::card: {
        const SharedCard card = openCard();
        if (!card) {
            backToSearch(std::nullopt, std::nullopt);
            return;
        }
        m_state->setRows(HUDRowList(m_store.rows(*card)));
        break;
    }
    case HUDScreen::trash:
        m_state->setRows(HUDRowList(m_store.trashRows()));
        break;
    default:
        return;
    }
    // What an armed confirmation counted or named may have changed under it:
    // the second press must not act on a list the warning never showed.
    m_state->disarm();
    setSelectionAfterRebuild(selectedID);
}

KeymapSection HUDController::keymapSection() const
{
    if (m_lock.isLocked())
        return KeymapSection::lock;
    switch (m_state->screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        return KeymapSection::list;
    case HUDScreen::allCards:
        return KeymapSection::allCards;
    case HUDScreen::card: {
        const auto& id = m_state->openCardID();
        return id && *id == StashCard::scratchID() ? KeymapSection::scratch : KeymapSection::card;
    }
    case HUDScreen::drop:
        return KeymapSection::drop;
    case HUDScreen::edit:
        return KeymapSection::edit;
    case HUDScreen::capture:
        return m_state->scratchEdit() ? KeymapSection::stashEdit : KeymapSection::capture;
    case HUDScreen::trash:
        return KeymapSection::trash;
    case HUDScreen::templates:
        return KeymapSection::templates;
    case HUDScreen::locked:
        return KeymapSection::lock;
    }
    return KeymapSection::list;
}

void HUDController::openSettings()
{
    m_watch->noteInteraction();
    if (m_onOpenSettings)
        m_onOpenSettings();
}

void HUDController::openKeymap()
{
    m_watch->noteInteraction();
    if (m_onOpenKeymap)
        m_onOpenKeymap(keymapSection());
}

void HUDController::openBackupSettings()
{
    if (m_onOpenBackupSettings)
        m_onOpenBackupSettings();
}

void HUDController::openScratchpad()
{
    if (m_onOpenScratchpad)
        m_onOpenScratchpad();
}

// --- HUDActions: reads

HUDScreen HUDController::screen() const { return m_state->screen(); }
QString HUDController::query() const { return m_state->query(); }
bool HUDController::isLocked() const { return m_lock.isLocked(); }

HUDScreen HUDController::templatesCameFrom() const { return m_state->templatesCameFrom(); }

SharedCard HUDController::openCard() const
{
    const auto& id = m_state->openCardID();
    return id ? m_store.card(*id) : SharedCard();
}

// --- HUDActions: writes

void HUDController::setScreen(HUDScreen screen) { m_state->setScreen(screen); }

void HUDController::setQuery(const QString& query) { m_state->setQuery(query); }
void HUDController::clearOpenCard() { m_state->setOpenCardID(std::nullopt); }

void HUDController::resetSearchRows()
{
    m_state->setRows(searchRows());
    m_state->setSelectedIndex(0);
    m_state->disarm();
    m_state->normalizeSelection(1);
}

bool HUDController::handleKeyDown(const KeyPress& key) { return m_keys.keyDown && m_keys.keyDown(key); }
bool HUDController::handleKeyEquivalent(const KeyPress& key)
{
    return m_keys.keyEquivalent && m_keys.keyEquivalent(key);
}
bool HUDController::handleQueryFieldCommand(const FieldCommand& command)
{
    return m_keys.queryFieldCommand && m_keys.queryFieldCommand(command);
}
bool HUDController::handleDropFieldCommand(const FieldCommand& command)
{
    return m_keys.dropFieldCommand && m_keys.dropFieldCommand(command);
}

void HUDController::beginTypingInQueryField(const std::optional<KeyPress>& key)
{
    m_state->setScreen(HUDScreen::search);
    m_state->setOpenCardID(std::nullopt);
    // The search's rows with the selection at the top, then the field and
    // the key that began the typing, which was taken here.
    QueryReplay::begin(actions(), m_env.queue, key);
}

void HUDController::beep() { QApplication::beep(); }

} // namespace pelk
