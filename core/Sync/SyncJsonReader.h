#pragma once

#include "core/Model/SyncValue.h"
#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Sync/SyncPayload.h"
#include "core/Sync/SyncRegister.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// Reads a payload, or one register, from the events of the JSON library's
// event parser, building registers as their members arrive: a snapshot of
// half a million registers never becomes a JSON tree.
class SyncJsonReader {
public:
    enum class Top { payload, oneRegister };
    // `expected`: how many registers to make room for at once.
    explicit SyncJsonReader(Top top, std::size_t expected = 0) : m_top(top) { m_payload.registers.reserve(expected); }

    template <class Iterator> void parse(Iterator first, Iterator last)
    {
        try {
            m_parsed = Json::sax_parse(first, last, this);
        } catch (const std::exception& e) {
            fail(JsonError(e.what()));
        }
    }

    Result<SyncPayload> payload() &&;
    Result<SyncRegister> oneRegister() &&;

    // The event parser's interface.
    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(Json::binary_t& value);
    bool start_object(std::size_t elements);
    bool key(std::string& value);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e);

private:
    enum class Where { payload, registers, oneRegister, cursors };
    // What the next value is for.
    enum class Slot { none, skip, registers, cursors, backupCreated, entity, id, name, value, hlc, device, cursor };

    bool fail(Error error);
    bool mismatch(std::string expected);
    // A scalar where only a skipped member may take one.
    bool skippedOrMismatch();
    std::string expectedType() const;
    std::string currentKey() const;
    // Enters the register's value at its first event; true while inside it.
    bool inValue();
    bool valueStep(bool accepted);
    bool integer(std::int64_t value);
    bool beginRegister();
    bool endRegister();
    void done() { m_slot = Slot::none; }

    Top m_top;
    bool m_parsed = false;
    std::optional<Error> m_error;
    std::vector<Where> m_stack;
    Slot m_slot = Slot::none;
    std::string m_key;
    int m_skipDepth = 0;

    SyncPayload m_payload;
    unsigned m_payloadSeen = 0;

    // The register being read, in place at the end of the list (or the single
    // one), so it is never moved.
    SyncRegister* m_register = nullptr;
    unsigned m_registerSeen = 0;
    bool m_inValue = false;
    SyncValueReader m_value;
    SyncRegister m_single;
    bool m_readSingle = false;
};

} // namespace pelk
