#pragma once

#include "core/Platform/MainQueue.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace pelk {

class AttachmentLease;
class SystemClipboard;

// The one writer of card values and attachment files to the clipboard.
//
// A sensitive value is marked concealed (and, under auto-clear, transient)
// for clipboard tools that honour the macOS markers, and carries KDE's
// password-manager hint for those on Linux; under auto-clear it leaves the
// clipboard after `autoClearSeconds` unless something else was copied
// meanwhile. A file goes out as a file URL and keeps its decrypted copy
// (the lease) alive exactly as long as the clipboard still offers it.
//
// Text and file exclude each other: each copy ends the other's state first.
// Nothing is ever written to the selection (PRIMARY). Main thread only.
class ClipboardService final : public QObject {
    Q_OBJECT
public:
    // The marker types, written with empty data, and the hint type, written
    // with "secret".
    static constexpr const char* concealedType = "org.nspasteboard.ConcealedType";
    static constexpr const char* transientType = "org.nspasteboard.TransientType";
    static constexpr const char* passwordManagerHintType = "x-kde-passwordManagerHint";
    // How often a copied file's presence on the clipboard is checked.
    static constexpr MainQueue::Seconds filePollInterval{1.0};

    // `systemClipboard` and `queue` must outlive the service.
    ClipboardService(SystemClipboard& systemClipboard, MainQueue& queue, QObject* parent = nullptr);
    // Pending clears and checks are dropped; the lease goes with the
    // service (released when nobody else holds it).
    ~ClipboardService() override;

    // The user's auto-clear settings. A change affects later copies only: a
    // running clear keeps its time.
    bool autoClearEnabled() const { return m_autoClearEnabled; }
    void setAutoClearEnabled(bool enabled) { m_autoClearEnabled = enabled; }
    double autoClearSeconds() const { return m_autoClearSeconds; }
    void setAutoClearSeconds(double seconds) { m_autoClearSeconds = seconds; }

    // Puts `text` on the clipboard; a sensitive value with its markers and,
    // under auto-clear, its clear.
    void copy(const QString& text, bool sensitive);
    // Puts the lease's file on the clipboard and holds the lease until the
    // clipboard stops offering it.
    void copyFile(std::shared_ptr<AttachmentLease> lease);
    // Puts a file of the user's own on the clipboard: its URL is then all the
    // clipboard holds, and no lease is kept.
    void copyFileURL(const std::filesystem::path& file);
    // Stops watching the copied file and releases its lease. Code that puts
    // a file on the clipboard itself calls this first.
    void releaseFile();
    // Clears a sensitive value awaiting its auto-clear at once, if it is
    // still what the clipboard holds.
    void purgeText();

    // A sensitive value awaits its auto-clear.
    bool guardsText() const { return m_guardedChangeCount.has_value(); }
    // Moves on with every write to the clipboard, ours or anyone else's: a
    // job that will write later compares it to learn whether someone wrote
    // meanwhile.
    std::uint64_t changeCount() const;

private:
    void writeFileURL(const std::filesystem::path& file);
    void clearIfUnchanged(std::uint64_t changeCount);
    void checkFile();
    void watchFile();
    void dropClearTimer();
    // The clipboard still holds what we wrote when its count was `changeCount`.
    bool stillHolds(std::uint64_t changeCount) const;

    bool m_autoClearEnabled = true;
    double m_autoClearSeconds = 60;
    SystemClipboard& m_systemClipboard;
    MainQueue& m_queue;
    MainQueue::Pending m_clearTimer;
    std::optional<std::uint64_t> m_guardedChangeCount;
    std::shared_ptr<AttachmentLease> m_fileLease;
    std::optional<std::uint64_t> m_fileChangeCount;
    MainQueue::Pending m_fileWatch;
};

} // namespace pelk
