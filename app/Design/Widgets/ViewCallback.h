#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace pelk {

// What a view calls back on a user's gesture. Such a call often reaches the
// controller, which fills the same view again and replaces its callbacks,
// the running one included; a call therefore holds its own reference to the
// function it runs, which a replacement cannot take from under it. Copies
// share the function, so a handler that calls more than one may copy them
// all first and act for the row it was pressed on.
template <class Signature> class ViewCallback;

template <class R, class... Args> class ViewCallback<R(Args...)> {
public:
    ViewCallback() = default;
    ViewCallback(std::nullptr_t) { }
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, ViewCallback> && std::is_invocable_r_v<R, F&, Args...>)
    ViewCallback(F&& function) // NOLINT(google-explicit-constructor): lambdas are assigned as to std::function
    {
        using Plain = std::remove_cvref_t<F>;
        // An empty std::function or a null function pointer is no callback.
        if constexpr (std::is_constructible_v<bool, const Plain&>) {
            if (!static_cast<bool>(function))
                return;
        }
        m_function = std::make_shared<const std::function<R(Args...)>>(std::forward<F>(function));
    }

    explicit operator bool() const { return m_function != nullptr; }

    R operator()(Args... args) const
    {
        // Held here, not read through `this`: the call may replace this very object.
        const std::shared_ptr<const std::function<R(Args...)>> held = m_function;
        if (!held)
            throw std::bad_function_call();
        return (*held)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const std::function<R(Args...)>> m_function;
};

} // namespace pelk
