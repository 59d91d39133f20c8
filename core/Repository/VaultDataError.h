#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <string>

namespace pelk {

// The card repository's failures over the data it finds in the drawer: a
// stored value it cannot read back, or a row an operation needs that is not
// there.
struct VaultDataError final : ErrorInfo {
    enum class Code {
        malformedUUID,
        unknownFieldType,
        missingScratchItem,
        missingCard,
        missingRevision,
        // A card write met a field identifier that another card's field
        // already holds; rewriting it would move or corrupt that field.
        fieldOfAnotherCard,
    };
    Code code;
    std::string table;  // malformedUUID
    std::string column; // malformedUUID
    std::string value;  // malformedUUID, unknownFieldType
    Uuid id;            // missingScratchItem, missingCard, fieldOfAnotherCard

    explicit VaultDataError(Code c) : code(c) { }

    static VaultDataError malformedUUID(std::string table, std::string column, std::string value);
    static VaultDataError unknownFieldType(std::string value);
    static VaultDataError missingScratchItem(Uuid id);
    static VaultDataError missingCard(Uuid id);
    static VaultDataError missingRevision() { return VaultDataError(Code::missingRevision); }
    static VaultDataError fieldOfAnotherCard(Uuid id);

    std::string description() const override;
};

} // namespace pelk
