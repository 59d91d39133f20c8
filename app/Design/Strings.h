#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <type_traits>

namespace pelk {

// Every text the user sees, by key, in the language in force.
class Strings {
public:
    // A count that chooses the plural form of a text.
    struct Count {
        std::int64_t value;
    };

    template <class... Args> static QString say(const char* key, const Args&... args)
    {
        return format(key, {argument(args)...});
    }

private:
    static QString format(const char* key, std::initializer_list<QString> args);

    static QString argument(const QString& text) { return text; }
    static QString argument(const char* text) { return QString::fromUtf8(text); }
    static QString argument(const std::string& text) { return QString::fromStdString(text); }
    template <class N>
        requires std::is_arithmetic_v<N>
    static QString argument(N number)
    {
        return QString::number(number);
    }
};

} // namespace pelk
