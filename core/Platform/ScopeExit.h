#pragma once

#include <utility>

namespace pelk {

// Runs a callable when the scope ends, however it ends: for giving back what
// a function took (reopening admissions, say) on every way out.
template <class F> class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) { }
    ~ScopeExit() { m_f(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_f;
};

} // namespace pelk
