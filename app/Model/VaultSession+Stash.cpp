#include "app/Model/VaultSession.h"

#include "app/Design/Strings.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/DecodingError.h"

namespace pelk {

void VaultSession::setOnStashMessage(std::function<void(const QString&)> handler)
{
    m_onStashMessage = std::move(handler);
    if (!m_onStashMessage)
        return;
    const QStringList pending = std::exchange(m_pendingStashMessages, {});
    for (const auto& text : pending)
        m_onStashMessage(text);
}

void VaultSession::stashMessage(const QString& text)
{
    if (m_onStashMessage)
        m_onStashMessage(text);
    else
        m_pendingStashMessages.push_back(text);
}

void VaultSession::stashWork(bool trackingPowerOff)
{
    if (!m_isUnlocked || !m_drafts)
        return;
    // Only paths the writes return are tracked, never a file that was there.
    std::vector<std::filesystem::path> written;
    bool wroteAll = false;
    if (auto items = m_onStash ? m_onStash() : Result<std::vector<Bytes>>(std::vector<Bytes>{})) {
        wroteAll = true;
        for (const auto& item : *items) {
            auto path = m_drafts->write(item);
            if (!path) {
                wroteAll = false;
                break;
            }
            written.push_back(std::move(*path));
        }
    }
    if (wroteAll) {
        withdrawPowerOffFiles();
    } else {
        m_stashFailed = true;
        // The earlier power-off copies may hold the only copy of the work:
        // they stay as ordinary stashed work.
        m_powerOffFiles.clear();
    }
    if (trackingPowerOff)
        m_powerOffFiles.insert(m_powerOffFiles.end(), written.begin(), written.end());
}

void VaultSession::withdrawPowerOffFiles()
{
    std::vector<std::filesystem::path> kept;
    for (const auto& path : m_powerOffFiles) {
        std::error_code ignored;
        // While locked, the files stay and come back as stashed work.
        if (!m_drafts || !std::filesystem::exists(path, ignored))
            continue;
        if (!m_drafts->consume(path)) {
            m_stashFailed = true;
            kept.push_back(path);
        }
    }
    m_powerOffFiles = std::move(kept);
}

void VaultSession::cancelPowerOffStash()
{
    withdrawPowerOffFiles();
    if (m_onCancelledPowerOff)
        m_onCancelledPowerOff();
}

void VaultSession::endRestoreRun()
{
    stashMessage(m_strings.say("draftReadUnavailable"));
    m_restoringDrafts = false;
}

void VaultSession::restoreStashedWork()
{
    if (!m_isUnlocked || m_restoringDrafts || !m_drafts || !m_onReadStash)
        return;
    m_restoringDrafts = true;
    auto files = m_drafts->files();
    if (!files) {
        endRestoreRun();
        return;
    }
    for (const auto& file : *files) {
        // The hook may lock the drawer under us.
        if (!m_drafts) {
            endRestoreRun();
            return;
        }
        Status handled = success();
        bool unreadable = false;
        if (auto item = m_drafts->read(file); !item) {
            // A sealed box that does not open is set aside; any other read
            // failure leaves the file for a later run.
            if (!item.error().find<CryptoError>()) {
                stashMessage(m_strings.say("draftReadUnavailable"));
                continue;
            }
            handled = std::move(item).error();
            unreadable = true;
        } else {
            auto taken = m_onReadStash(*item);
            if (!taken)
                handled = std::move(taken).error();
            else if (*taken && m_drafts)
                handled = m_drafts->consume(file);
            unreadable = !handled && handled.error().find<DecodingError>();
        }
        if (handled)
            continue;
        if (!unreadable || !m_drafts || !m_drafts->isolate(file)) {
            endRestoreRun();
            return;
        }
        stashMessage(m_strings.say("draftUnreadable"));
    }
    m_restoringDrafts = false;
}

} // namespace pelk
