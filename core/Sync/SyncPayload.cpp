#include "core/Sync/SyncPayload.h"

#include "core/Platform/Deflate.h"
#include "core/Sync/SyncJsonReader.h"

#include <algorithm>
#include <iterator>

namespace pelk {

std::string SyncPayloadLimitError::description() const
{
    return "more than " + std::to_string(limit) + " registers in one sync file";
}

Status SyncPayload::write(const Sink& sink, std::size_t chunk) const
{
    std::string out;
    out.reserve(chunk + 4096);
    out += '{';
    if (backupCreated) {
        out += "\"backupCreated\":";
        out += std::to_string(*backupCreated);
        out += ',';
    }
    if (cursors) {
        out += "\"cursors\":{";
        bool first = true;
        // std::map orders the devices as the JSON writer sorts keys.
        for (const auto& [device, seq] : *cursors) {
            if (!first)
                out += ',';
            first = false;
            SyncValue::appendJsonString(out, device);
            out += ':';
            out += std::to_string(seq);
        }
        out += "},";
    }
    out += "\"registers\":[";
    bool first = true;
    for (const SyncRegister& reg : registers) {
        if (!first)
            out += ',';
        first = false;
        reg.appendJson(out);
        if (out.size() >= chunk) {
            PELK_TRY(sink(out));
            out.clear();
        }
    }
    out += "]}";
    return sink(out);
}

std::string SyncPayload::json() const
{
    std::string text;
    (void)write(
        [&text](std::string_view chunk) {
            text += chunk;
            return success();
        },
        std::size_t{1} << 16);
    return text;
}

namespace {

// The shortest text a register can have: a 36-character device, a 16-digit
// clock, a 4-letter entity, an empty id and name and a one-digit value.
constexpr std::size_t shortestRegister = 98;

// Counts, in one quick pass, the objects that open directly inside an array
// of the top object: the registers, and the objects of any unknown array
// member. Knowing the count up front, the reader places each register once
// instead of moving the whole list every time it outgrows its room.
class RegisterCount {
public:
    void scan(std::string_view text)
    {
        m_bytes += text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (m_inString) {
                if (m_escaped)
                    m_escaped = false;
                else if (c == '\\')
                    m_escaped = true;
                else if (c == '"')
                    m_inString = false;
                continue;
            }
            switch (c) {
            case '"':
                m_inString = true;
                break;
            case '{':
                if (m_depth == 2)
                    ++m_count;
                ++m_depth;
                break;
            case '[':
                ++m_depth;
                break;
            case '}':
            case ']':
                --m_depth;
                break;
            default:
                break;
            }
        }
    }
    // Never more than a text of this size could hold, whatever it says.
    std::size_t estimate() const { return std::min(m_count, m_bytes / shortestRegister); }
    std::size_t count() const { return m_count; }

private:
    std::size_t m_bytes = 0;
    std::size_t m_count = 0;
    long m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};

// The inflater's output as characters for the event parser, a chunk at a
// time.
class InflatedText {
public:
    InflatedText(ByteView deflated, std::size_t limit) : m_buffer(std::size_t{1} << 16)
    {
        auto inflater = Inflater::create(deflated, limit);
        if (!inflater) {
            m_failure = std::move(inflater).error();
            return;
        }
        m_inflater = std::move(*inflater);
        refill();
    }

    const std::optional<Error>& failure() const { return m_failure; }

    // Hands every chunk to `f`, to the end; false when the stream fails.
    template <class F> bool each(F f)
    {
        while (m_size > 0) {
            f(std::string_view(m_buffer.data(), m_size));
            refill();
        }
        return !m_failure;
    }

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iterator() = default;
        explicit Iterator(InflatedText* source) : m_source(source) { }
        const char& operator*() const { return m_source->m_buffer[m_source->m_position]; }
        Iterator& operator++()
        {
            if (++m_source->m_position == m_source->m_size)
                m_source->refill();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return atEnd() == other.atEnd(); }

    private:
        bool atEnd() const { return !m_source || m_source->m_position >= m_source->m_size; }
        InflatedText* m_source = nullptr;
    };

    Iterator begin() { return Iterator(this); }
    static Iterator end() { return Iterator(); }

private:
    void refill()
    {
        m_position = 0;
        m_size = 0;
        if (m_failure || !m_inflater)
            return;
        auto read = m_inflater->read(reinterpret_cast<std::uint8_t*>(m_buffer.data()), m_buffer.size());
        if (!read)
            m_failure = std::move(read).error();
        else
            m_size = *read;
    }

    std::optional<Inflater> m_inflater;
    std::vector<char> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_size = 0;
    std::optional<Error> m_failure;
};

} // namespace

Result<SyncPayload> SyncPayload::decode(std::string_view text)
{
    RegisterCount count;
    count.scan(text);
    SyncJsonReader reader(SyncJsonReader::Top::payload, count.estimate());
    reader.parse(text.begin(), text.end());
    return std::move(reader).payload();
}

Result<SyncPayload> SyncPayload::inflate(ByteView deflated, std::size_t limit, std::size_t registers)
{
    // Expanding twice costs less than growing the list: the first pass only
    // counts, the second reads.
    RegisterCount count;
    InflatedText counting(deflated, limit);
    if (!counting.each([&count](std::string_view chunk) { count.scan(chunk); }))
        return *counting.failure();
    if (count.count() > registers)
        return SyncPayloadLimitError(registers);

    InflatedText text(deflated, limit);
    SyncJsonReader reader(SyncJsonReader::Top::payload, count.estimate());
    reader.parse(text.begin(), InflatedText::end());
    if (text.failure())
        return *text.failure();
    return std::move(reader).payload();
}

} // namespace pelk
