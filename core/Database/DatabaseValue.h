#pragma once

#include "core/Platform/Bytes.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace pelk {

// One SQL value as bound to a statement or read from a row: NULL, a 64-bit
// integer, a double, UTF-8 text or a blob. Booleans are stored as 0 or 1.
class DatabaseValue {
public:
    enum class Type { null, integer, real, text, blob };

    DatabaseValue() = default;
    DatabaseValue(std::nullptr_t) { } // NOLINT: implicit, values are written inline
    DatabaseValue(std::nullopt_t) { } // NOLINT
    template <std::integral I> DatabaseValue(I value) : m_value(static_cast<std::int64_t>(value)) // NOLINT
    {
    }
    template <std::floating_point F> DatabaseValue(F value) : m_value(static_cast<double>(value)) // NOLINT
    {
    }
    DatabaseValue(std::string text) : m_value(std::move(text)) { }              // NOLINT
    DatabaseValue(std::string_view text) : m_value(std::string(text)) { }       // NOLINT
    DatabaseValue(const char* text) : m_value(std::string(text)) { }            // NOLINT
    DatabaseValue(Bytes blob) : m_value(std::move(blob)) { }                    // NOLINT
    DatabaseValue(ByteView blob) : m_value(Bytes(blob.begin(), blob.end())) { } // NOLINT
    template <class T> DatabaseValue(const std::optional<T>& value)             // NOLINT
    {
        if (value)
            *this = DatabaseValue(*value);
    }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::null; }

    // The value converted on request: NULL reads as 0, "" or an empty blob;
    // a text read as a number yields its leading decimal number (0 if none).
    std::int64_t int64() const;
    double real() const;
    std::string text() const;
    Bytes blob() const;

    friend bool operator==(const DatabaseValue&, const DatabaseValue&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Bytes> m_value;
};

using Arguments = std::vector<DatabaseValue>;

namespace detail {

inline void appendArgument(Arguments& out, const Arguments& more) { out.insert(out.end(), more.begin(), more.end()); }

template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, Arguments>)
void appendArgument(Arguments& out, T&& value)
{
    out.emplace_back(std::forward<T>(value));
}

// Arguments given inline; an `Arguments` list among them is spliced in, so a
// caller can pass a dynamic list (an IN list) next to fixed values.
template <class... A> Arguments makeArguments(A&&... args)
{
    Arguments out;
    out.reserve(sizeof...(A));
    (appendArgument(out, std::forward<A>(args)), ...);
    return out;
}

} // namespace detail

} // namespace pelk
