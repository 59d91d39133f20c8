#include "app/Services/Updater.h"

namespace pelk {

void Updater::willShowUpdate(const QString& displayVersion, bool userInitiated)
{
    // A check the user started shows its result at once: nothing is left
    // waiting for them.
    setPendingVersion(userInitiated ? std::nullopt : std::optional<QString>(displayVersion));
}

void Updater::didGiveUserAttention() { setPendingVersion(std::nullopt); }

void Updater::willFinishUpdateSession() { setPendingVersion(std::nullopt); }

void Updater::setPendingVersion(std::optional<QString> version)
{
    if (version == m_pendingVersion)
        return;
    m_pendingVersion = std::move(version);
    Q_EMIT pendingVersionChanged(m_pendingVersion);
}

} // namespace pelk
