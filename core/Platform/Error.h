#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace pelk {

// The payload of a typed error: one struct per error enumeration of the
// system (`VaultError`, `ChunkedBlobError`, ...), each with its cases and the
// English description that logs and tests read.
class ErrorInfo {
public:
    virtual ~ErrorInfo() = default;
    virtual std::string description() const = 0;
};

// A typed error with an optional cause chain. Cheap to copy: the payload is
// shared and immutable.
class Error {
public:
    template <class E>
        requires std::derived_from<std::decay_t<E>, ErrorInfo>
    Error(E&& info) // NOLINT: implicit so `return VaultError{...};` reads naturally
        : m_info(std::make_shared<const std::decay_t<E>>(std::forward<E>(info)))
    {
    }

    template <class E>
        requires std::derived_from<std::decay_t<E>, ErrorInfo>
    Error(E&& info, Error cause)
        : m_info(std::make_shared<const std::decay_t<E>>(std::forward<E>(info)))
        , m_cause(std::make_shared<const Error>(std::move(cause)))
    {
    }

    std::string description() const { return m_info->description(); }
    const Error* cause() const { return m_cause.get(); }

    // The payload when this error is of type E, else null.
    template <class E> const E* as() const { return dynamic_cast<const E*>(m_info.get()); }
    template <class E> bool is() const { return as<E>() != nullptr; }
    template <class E> bool is(typename E::Code code) const
    {
        const E* e = as<E>();
        return e && e->code == code;
    }

    // The first error of type E along the cause chain, this one included.
    template <class E> const E* find() const
    {
        for (const Error* e = this; e; e = e->cause()) {
            if (const E* p = e->as<E>())
                return p;
        }
        return nullptr;
    }

    // A copy of this error with `cause` appended at the end of its chain.
    Error withCause(Error cause) const;

private:
    std::shared_ptr<const ErrorInfo> m_info;
    std::shared_ptr<const Error> m_cause;
};

// A generic error for conditions with nothing but a message (programming
// guard rails, third-party failures without a typed case).
struct GenericError final : ErrorInfo {
    std::string message;
    explicit GenericError(std::string m) : message(std::move(m)) { }
    std::string description() const override { return message; }
};

template <class T> class [[nodiscard]] Result {
public:
    using ValueType = T;

    template <class U = T>
        requires std::constructible_from<T, U&&>
                 && (!std::same_as<std::decay_t<U>, Error>) && (!std::same_as<std::decay_t<U>, Result>)
    Result(U&& value) // NOLINT: implicit, like Swift's `return value`
        : m_state(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) { } // NOLINT
    template <class E>
        requires std::derived_from<std::decay_t<E>, ErrorInfo>
    Result(E&& info) : m_state(std::in_place_index<1>, Error(std::forward<E>(info))) // NOLINT
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const& { return std::get<1>(m_state); }
    Error&& error() && { return std::get<1>(std::move(m_state)); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
    using ValueType = void;

    Result() = default;
    Result(Error error) : m_error(std::move(error)) { } // NOLINT
    template <class E>
        requires std::derived_from<std::decay_t<E>, ErrorInfo>
    Result(E&& info) : m_error(Error(std::forward<E>(info))) // NOLINT
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const& { return *m_error; }
    Error&& error() && { return std::move(*m_error); }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

inline Status success() { return {}; }

} // namespace pelk

#define PELK_CONCAT_INNER(a, b) a##b
#define PELK_CONCAT(a, b) PELK_CONCAT_INNER(a, b)

// Returns the error of a failed Result from the enclosing function.
#define PELK_TRY(expr)                                                                                                 \
    do {                                                                                                               \
        auto&& pelk_try_result_ = (expr);                                                                              \
        if (!pelk_try_result_)                                                                                         \
            return std::move(pelk_try_result_).error();                                                                \
    } while (0)

// `PELK_TRY_ASSIGN(auto x, f());` or `PELK_TRY_ASSIGN(x, f());`
#define PELK_TRY_ASSIGN(lhs, expr) PELK_TRY_ASSIGN_IMPL(PELK_CONCAT(pelk_try_, __LINE__), lhs, expr)
#define PELK_TRY_ASSIGN_IMPL(tmp, lhs, expr)                                                                           \
    auto tmp = (expr);                                                                                                 \
    if (!tmp)                                                                                                          \
        return std::move(tmp).error();                                                                                 \
    lhs = std::move(tmp).value()
