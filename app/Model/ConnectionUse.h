#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace pelk {

// The gate in front of one unlocked stretch's database connection. Borrowers
// (attachment jobs, backup, sync) enter before they touch the database and
// leave when done; the lock's teardown closes the gate and waits for the
// borrowers already inside before the database is shut. Any thread.
class ConnectionUse : public std::enable_shared_from_this<ConnectionUse> {
public:
    // One entry: leaves the gate once, when dropped or at `leave()`.
    class Pass {
    public:
        Pass(Pass&& other) noexcept;
        Pass& operator=(Pass&& other) noexcept;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();

        void leave();

    private:
        friend class ConnectionUse;
        explicit Pass(std::shared_ptr<ConnectionUse> use) : m_use(std::move(use)) { }
        std::shared_ptr<ConnectionUse> m_use;
    };

    // Make it shared: passes keep the gate alive.
    static std::shared_ptr<ConnectionUse> make();

    // A pass, or none once the gate is closing.
    std::optional<Pass> enter();
    // Refuses every later entry, then waits without a time limit until every
    // pass has left. Teardown only: never on the main thread.
    void close();
    bool isClosing() const;
    int users() const;

private:
    ConnectionUse() = default;
    void leaveOnce();

    mutable std::mutex m_mutex;
    std::condition_variable m_left;
    bool m_closing = false;
    int m_users = 0;
};

} // namespace pelk
