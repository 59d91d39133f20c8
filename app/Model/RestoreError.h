#pragma once

#include "core/Platform/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pelk {

class Strings;

// Why a restore that got as far as replacing the drawer did not end with
// the new drawer open.
struct RestoreError final : ErrorInfo {
    enum class Code {
        // The new drawer is in place but does not open; the old one lies at
        // `replaced` when it was kept.
        committedButNotOpened,
        // The replacement failed and the old drawer is back.
        rolledBack,
    };
    Code code;
    std::optional<std::filesystem::path> replaced;
    // What kept the new drawer from opening.
    std::optional<Error> underlying;

    // The sentence is written in the language of `strings` when the error
    // is made.
    static RestoreError committedButNotOpened(const Strings& strings, std::optional<std::filesystem::path> replaced,
                                              Error underlying);
    static RestoreError rolledBack(const Strings& strings);

    std::string description() const override;

private:
    RestoreError(Code c, std::string sentence) : code(c), m_sentence(std::move(sentence)) { }

    std::string m_sentence;
};

} // namespace pelk
