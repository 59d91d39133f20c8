#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pelk {

// The platform's security-scoped access to a file or folder the user chose:
// reading it is allowed only between a start and a stop.
class SecurityScope {
public:
    virtual ~SecurityScope() = default;
    // True when access was granted.
    virtual bool startAccessing(const std::filesystem::path& url) = 0;
    virtual void stopAccessing(const std::filesystem::path& url) = 0;
};

// The platform's scope. Linux has no sandbox: every start is granted and
// stopping does nothing, but callers still count holders as they would under
// a sandbox.
std::shared_ptr<SecurityScope> systemSecurityScope();

class SecurityScopeRegistry;

// One holder's share of the access to a URL. Holders of equal URLs share one
// platform start; the platform's access stops when the last holder is gone.
// There is no stop operation: drop the object. Safe to make and release on
// any thread.
class SecurityScopedAccess {
public:
    ~SecurityScopedAccess();
    SecurityScopedAccess(const SecurityScopedAccess&) = delete;
    SecurityScopedAccess& operator=(const SecurityScopedAccess&) = delete;

    // The URL the access is held under: for a holder that joined an existing
    // share, the URL value the first holder started with.
    const std::filesystem::path& url() const { return m_url; }

    // Equal when the URLs are the same URL values (compared as given, without
    // resolving links or trailing slashes).
    friend bool operator==(const SecurityScopedAccess& a, const SecurityScopedAccess& b)
    {
        return a.m_url.native() == b.m_url.native();
    }

private:
    friend class SecurityScopeRegistry;
    SecurityScopedAccess(std::shared_ptr<SecurityScopeRegistry> registry, std::filesystem::path url)
        : m_registry(std::move(registry)), m_url(std::move(url))
    {
    }

    std::shared_ptr<SecurityScopeRegistry> m_registry;
    std::filesystem::path m_url;
};

// Two optional accesses are equal when both are absent or both are present
// with equal URLs.
bool sameAccess(const std::shared_ptr<const SecurityScopedAccess>& a,
                const std::shared_ptr<const SecurityScopedAccess>& b);

// The table of URLs under access and how many holders each has. The process
// has one, over the system scope, which the composition root owns and hands
// to whoever starts an access; tests make their own. Accesses keep their
// registry alive.
class SecurityScopeRegistry : public std::enable_shared_from_this<SecurityScopeRegistry> {
public:
    static std::shared_ptr<SecurityScopeRegistry> make(std::shared_ptr<SecurityScope> platform);

    // A new holder of `url`, or null when the platform refuses access. Only
    // the first holder of a URL calls the platform's start.
    std::shared_ptr<const SecurityScopedAccess> start(const std::filesystem::path& url);

    // The number of live holders of `url` (0 when none).
    std::int64_t holderCount(const std::filesystem::path& url) const;

private:
    friend class SecurityScopedAccess;
    struct Passkey { };

public:
    SecurityScopeRegistry(Passkey, std::shared_ptr<SecurityScope> platform) : m_platform(std::move(platform)) { }

private:
    void release(const std::filesystem::path& url);

    struct Entry {
        std::filesystem::path scopedURL;
        std::int64_t count = 0;
    };

    std::shared_ptr<SecurityScope> m_platform;
    // A leaf lock: the platform's start and stop run under it, so a start and
    // the stop of the same URL never interleave; nothing calls back in.
    mutable std::mutex m_lock;
    std::map<std::string, Entry> m_entries; // keyed by the URL exactly as given
};

} // namespace pelk
