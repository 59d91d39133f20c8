#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace pelk {

class Strings;

// What one attachment intake did with its files, handed to its completion.
struct AttachmentIntakeResult {
    std::int64_t kept = 0; // files published into the card
    // Files the user cancelled, or whose card went away meanwhile.
    std::int64_t cancelled = 0;
    QStringList cancelledFiles{}; // their file names, in the order they settled
    // One message per failed file: refusals at admission first, then the
    // failures of the copies, each in the order it arose.
    QStringList failures{};

    // The first failure; else, when something was cancelled, the text that
    // says so; else none.
    std::optional<QString> message(const Strings& strings) const;

    friend bool operator==(const AttachmentIntakeResult&, const AttachmentIntakeResult&) = default;
};

} // namespace pelk
