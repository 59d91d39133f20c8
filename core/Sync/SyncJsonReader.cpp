/*
 * Turns the JSON parser's events into a SyncPayload or a single SyncRegister. key() sets m_slot to
 * say what the next value is for, the value events act on it and done() clears it, while m_stack
 * records which containers are open. Members with unknown names are passed over by counting depth,
 * and a register's "v" is handed event by event to m_value. A handler that returns false stops the
 * parser, and fail() keeps the first error. parse() has to run before payload() or oneRegister()
 * moves the result out.
 */
#include "core/Sync/SyncJsonReader.h"

#include "core/Platform/DecodingError.h"

#include <array>
#include <utility>

namespace pelk {

namespace {

// Bits of m_payloadSeen. All three catch a repeated member, but only registersSeen is also checked
// at the end of the payload, as the other two members may be missing.
constexpr unsigned registersSeen = 1, cursorsSeen = 2, backupCreatedSeen = 4;

// The six members of a register, in the order a missing one is reported.
constexpr std::array<std::pair<char, unsigned>, 6> registerMembers = {
    {{'e', 1}, {'i', 2}, {'n', 4}, {'v', 8}, {'h', 16}, {'d', 32}}};

// Gives 0 for a letter that is no register member, which key() turns into a skipped value.
unsigned registerBit(char letter)
{
    for (const auto& [name, bit] : registerMembers) {
        if (name == letter)
            return bit;
    }
    return 0;
}

} // namespace

// Returns false so that a handler can pass the result straight on and stop the parser. An error
// that is already set stays, so the first cause is the one reported.
bool SyncJsonReader::fail(Error error)
{
    if (!m_error)
        m_error = std::move(error);
    return false;
}

bool SyncJsonReader::mismatch(std::string expected)
{
    // A value where the top object or a register belongs is named by its place.
    if (m_stack.empty())
        return fail(DecodingError::typeMismatch({}, "an object"));
    if (m_stack.back() == Where::registers)
        return fail(DecodingError::typeMismatch("registers", "an object"));
    return fail(DecodingError::typeMismatch(currentKey(), std::move(expected)));
}

std::string SyncJsonReader::currentKey() const
{
    // Inside a register the key is known by its slot and not kept per member.
    if (m_stack.empty() || m_stack.back() != Where::oneRegister)
        return m_key;
    switch (m_slot) {
    case Slot::entity:
        return "e";
    case Slot::id:
        return "i";
    case Slot::name:
        return "n";
    case Slot::value:
        return "v";
    case Slot::hlc:
        return "h";
    case Slot::device:
        return "d";
    default:
        return {};
    }
}

std::string SyncJsonReader::expectedType() const
{
    switch (m_slot) {
    case Slot::registers:
        return "an array";
    case Slot::cursors:
        return "an object";
    case Slot::backupCreated:
    case Slot::cursor:
        return "a 64-bit integer";
    default:
        return "a string";
    }
}

bool SyncJsonReader::inValue()
{
    // Starting a value replaces m_value, so nothing is left over from the previous register's
    // value.
    if (!m_inValue && m_slot == Slot::value) {
        m_inValue = true;
        m_value = SyncValueReader();
    }
    return m_inValue;
}

bool SyncJsonReader::valueStep(bool accepted)
{
    if (!accepted)
        return fail(DecodingError::dataCorrupted("v", std::string(unsupportedRegisterValue)));
    // A value can take several events, as an array does. Until m_value reports that it is done,
    // m_inValue stays set and the following events come back here.
    if (m_value.done()) {
        m_register->value = m_value.take();
        m_inValue = false;
        done();
    }
    return true;
}

bool SyncJsonReader::integer(std::int64_t value)
{
    switch (m_slot) {
    case Slot::skip:
        break;
    case Slot::backupCreated:
        m_payload.backupCreated = value;
        break;
    // Slot::cursor is set only inside the cursors object, and start_object creates the map before
    // entering it, so the optional holds a map here.
    case Slot::cursor:
        (*m_payload.cursors)[m_key] = value;
        break;
    default:
        return mismatch(expectedType());
    }
    done();
    return true;
}

bool SyncJsonReader::beginRegister()
{
    // The pointer stays good only until the next emplace_back, which may move the list's storage.
    // That is enough, because registers do not nest and each one sets m_register anew.
    m_register = m_stack.empty() ? &m_single : &m_payload.registers.emplace_back();
    m_registerSeen = 0;
    m_stack.push_back(Where::oneRegister);
    return true;
}

bool SyncJsonReader::endRegister()
{
    // Walks the table in order, so with both "n" and "d" missing the error names "n".
    for (const auto& [name, bit] : registerMembers) {
        if ((m_registerSeen & bit) == 0)
            return fail(DecodingError::keyNotFound(std::string(1, name)));
    }
    // end_object has already taken this register off the stack. An empty stack therefore means the
    // single top-level register; one from a list still has the list and the payload beneath it.
    m_readSingle = m_stack.empty();
    return true;
}

// ---- Events -----------------------------------------------------------------

bool SyncJsonReader::skippedOrMismatch()
{
    if (m_slot != Slot::skip)
        return mismatch(expectedType());
    done();
    return true;
}

bool SyncJsonReader::null()
{
    if (m_skipDepth > 0)
        return true;
    if (inValue())
        return valueStep(m_value.null());
    // An optional member that is null is absent.
    if (m_slot == Slot::cursors || m_slot == Slot::backupCreated)
        m_slot = Slot::skip;
    // key() has already marked the member as seen, so a null "cursors" followed by a second
    // "cursors" is still refused as a duplicate.
    return skippedOrMismatch();
}

bool SyncJsonReader::boolean(bool value)
{
    if (m_skipDepth > 0)
        return true;
    return inValue() ? valueStep(m_value.boolean(value)) : skippedOrMismatch();
}

bool SyncJsonReader::number_integer(std::int64_t value)
{
    if (m_skipDepth > 0)
        return true;
    return inValue() ? valueStep(m_value.integer(value)) : integer(value);
}

bool SyncJsonReader::number_unsigned(std::uint64_t value)
{
    if (m_skipDepth > 0)
        return true;
    if (inValue())
        return valueStep(m_value.unsignedInteger(value));
    // The library reports integers without a minus sign as unsigned, so ordinary cursors and
    // backupCreated values come through here. A number for which exactInt64 gives nothing is
    // accepted only under a skipped member.
    const auto exact = JsonMember::exactInt64(value);
    return exact ? integer(*exact) : skippedOrMismatch();
}

bool SyncJsonReader::number_float(double value, const std::string&)
{
    if (m_skipDepth > 0)
        return true;
    return inValue() ? valueStep(m_value.floating(value)) : skippedOrMismatch();
}

bool SyncJsonReader::string(std::string& value)
{
    if (m_skipDepth > 0)
        return true;
    if (inValue())
        return valueStep(m_value.string(value));
    // Members are written straight into the register, so a later failure leaves it half filled.
    // The result methods look at m_error first and never hand such a register out.
    switch (m_slot) {
    case Slot::skip:
        break;
    case Slot::entity: {
        const auto entity = syncEntity(value);
        if (!entity)
            return fail(DecodingError::dataCorrupted("e", "not a register entity"));
        m_register->key.entity = *entity;
        break;
    }
    // Copied, not moved: the parser keeps its buffer for the next token.
    case Slot::id:
        m_register->key.id = value;
        break;
    case Slot::name:
        m_register->key.name = value;
        break;
    case Slot::hlc: {
        auto clock = SyncHLC::fromText(value, "h");
        if (!clock)
            return fail(std::move(clock).error());
        m_register->stamp.hlc = *clock;
        break;
    }
    case Slot::device: {
        const auto device = Uuid::parse(value);
        if (!device)
            return fail(DecodingError::dataCorrupted("d", "not a UUID"));
        m_register->stamp.device = *device;
        break;
    }
    default:
        return mismatch(expectedType());
    }
    done();
    return true;
}

bool SyncJsonReader::binary(Json::binary_t&) { return mismatch(expectedType()); }

bool SyncJsonReader::start_object(std::size_t)
{
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return true;
    }
    if (inValue())
        return valueStep(m_value.beginObject());
    // Nothing is open yet, so this is the outermost object, and m_top decides whether it is a
    // payload or a register.
    if (m_stack.empty()) {
        if (m_top == Top::oneRegister)
            return beginRegister();
        m_stack.push_back(Where::payload);
        return true;
    }
    if (m_stack.back() == Where::registers)
        return beginRegister();
    switch (m_slot) {
    case Slot::skip:
        // From here m_skipDepth counts the open containers of the skipped member, which never go
        // on m_stack. For {"a": [1]} it runs 1, 2, 1, 0, and the events between are ignored, so
        // neither keys nor types in there are checked.
        m_skipDepth = 1;
        break;
    case Slot::cursors:
        m_payload.cursors.emplace();
        m_stack.push_back(Where::cursors);
        break;
    default:
        return mismatch(expectedType());
    }
    done();
    return true;
}

bool SyncJsonReader::key(std::string& value)
{
    if (m_skipDepth > 0)
        return true;
    unsigned bit = 0;
    unsigned* seen = nullptr;
    switch (m_stack.back()) {
    case Where::payload:
        m_key = value;
        seen = &m_payloadSeen;
        if (value == "registers") {
            m_slot = Slot::registers;
            bit = registersSeen;
        } else if (value == "cursors") {
            m_slot = Slot::cursors;
            bit = cursorsSeen;
        } else if (value == "backupCreated") {
            m_slot = Slot::backupCreated;
            bit = backupCreatedSeen;
        } else {
            m_slot = Slot::skip;
        }
        break;
    case Where::oneRegister: {
        seen = &m_registerSeen;
        // Runs parallel to registerMembers and must keep its order: "v" has bit 8 at index 3, and
        // slots[3] is Slot::value.
        static constexpr std::array<Slot, 6> slots = {Slot::entity, Slot::id,  Slot::name,
                                                      Slot::value,  Slot::hlc, Slot::device};
        // The length test keeps a longer name such as "id" from being taken for "i". Bit 0 leaves
        // the slot at skip.
        bit = value.size() == 1 ? registerBit(value[0]) : 0;
        m_slot = Slot::skip;
        for (std::size_t i = 0; i < registerMembers.size(); ++i) {
            if (registerMembers[i].second == bit && bit != 0)
                m_slot = slots[i];
        }
        break;
    }
    case Where::cursors:
        m_key = value;
        // Cursor names are open-ended and have no bits, so the map itself shows a repeat. seen
        // stays null, which bypasses the bit check below.
        if (m_payload.cursors->count(value) != 0)
            return fail(DecodingError::dataCorrupted(value, "duplicate key"));
        m_slot = Slot::cursor;
        break;
    case Where::registers:
        return fail(JsonError("a key inside an array"));
    }
    // Unknown members have bit 0 and may repeat; only known ones are held to a single appearance.
    if (seen && bit != 0) {
        if ((*seen & bit) != 0)
            return fail(DecodingError::dataCorrupted(value, "duplicate key"));
        *seen |= bit;
    }
    return true;
}

bool SyncJsonReader::end_object()
{
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return true;
    }
    const Where where = m_stack.back();
    // The pop has to come before endRegister, which reads the stack to tell a single register from
    // a listed one.
    m_stack.pop_back();
    done();
    switch (where) {
    case Where::oneRegister:
        return endRegister();
    case Where::payload:
        if ((m_payloadSeen & registersSeen) == 0)
            return fail(DecodingError::keyNotFound("registers"));
        return true;
    default:
        return true;
    }
}

bool SyncJsonReader::start_array(std::size_t)
{
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return true;
    }
    if (inValue())
        return valueStep(m_value.beginArray());
    // Neither the outermost value nor an entry of the registers list may be an array.
    if (m_stack.empty() || m_stack.back() == Where::registers)
        return mismatch(expectedType());
    switch (m_slot) {
    case Slot::skip:
        m_skipDepth = 1;
        break;
    case Slot::registers:
        m_stack.push_back(Where::registers);
        break;
    default:
        return mismatch(expectedType());
    }
    done();
    return true;
}

bool SyncJsonReader::end_array()
{
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return true;
    }
    if (inValue())
        return valueStep(m_value.endArray());
    // Arrays inside a skipped member or a register's value have returned above, so the entry
    // removed here is the registers list.
    m_stack.pop_back();
    done();
    return true;
}

bool SyncJsonReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
{
    return fail(JsonError(e.what()));
}

// ---- Results ----------------------------------------------------------------

Result<SyncPayload> SyncJsonReader::payload() &&
{
    // The recorded error comes first because it says more than the general message below.
    if (m_error)
        return *m_error;
    if (!m_parsed)
        return JsonError("the text ended early");
    return std::move(m_payload);
}

Result<SyncRegister> SyncJsonReader::oneRegister() &&
{
    if (m_error)
        return *m_error;
    // m_readSingle also refuses a reader that was set up for a payload: its parse can succeed
    // while m_single was never filled.
    if (!m_parsed || !m_readSingle)
        return JsonError("the text ended early");
    return std::move(m_single);
}

} // namespace pelk
