/*
 * Compresses and expands raw DEFLATE data through zlib, feeding it bounded chunks and counting the
 * plain bytes against the caller's limit in both directions. A Deflater takes any number of
 * writes, collects the compressed bytes in a growing buffer and gives them up once in finish. An
 * Inflater walks over input it does not own and fills the caller's buffer on each read. Both keep
 * a failure and return it from later calls, since a zlib stream cannot be resumed after an error.
 * The whole-buffer functions at the end are built on these two.
 */
#include "core/Platform/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace pelk {

std::string DeflateError::description() const
{
    switch (code) {
    case Code::tooLarge:
        return "the data passes the limit of " + std::to_string(limit) + " bytes";
    case Code::damaged:
        return "the compressed data is damaged";
    case Code::truncated:
        return "the compressed data ends early";
    case Code::trailingBytes:
        return "bytes follow the end of the compressed data";
    case Code::failed:
        return "the compressor failed";
    }
    return "compression error";
}

namespace {

// Raw DEFLATE: a negative window size leaves out the zlib header and checksum.
constexpr int rawWindowBits = -15;
constexpr int memoryLevel = 8;
// zlib counts in 32-bit lengths; input is fed and output taken in chunks well
// below that.
constexpr std::size_t largestChunk = std::size_t{1} << 30;
// The least free room a deflate call is given, and the size of the first buffer when expanding.
constexpr std::size_t outputStep = std::size_t{1} << 16;

// The cast loses nothing, because the result is at most 2^30 and fits zlib's 32-bit count.
uInt chunkOf(std::size_t size) { return static_cast<uInt>(std::min(size, largestChunk)); }

} // namespace

// ---- Deflater ---------------------------------------------------------------

struct Deflater::Private {
    // zlib's internal state points back at this struct, so it must keep its address. It lives on
    // the heap behind `d`, which lets a Deflater be moved. The zeroed fields select zlib's default
    // allocator.
    z_stream stream{};
    // Set only after deflateInit2 succeeds, so the destructor does not end a stream that never
    // began.
    bool initialised = false;
    std::size_t limit = 0;
    // Plain bytes accepted so far, never more than `limit`, so that `limit - taken` cannot wrap.
    std::size_t taken = 0;
    Bytes out;
    // Bytes of `out` that hold compressed data; the rest of `out` is spare room.
    std::size_t used = 0;
    std::optional<Error> failure;

    ~Private()
    {
        if (initialised)
            deflateEnd(&stream);
    }

    // Room for the next output at the end of `out`, growing with what was
    // written so far.
    void makeRoom()
    {
        // An empty buffer grows to 65536 bytes. With 65000 of those used, only 536 are free, so it
        // doubles to 131072.
        if (out.size() - used < outputStep)
            out.resize(std::max(out.size() * 2, used + outputStep));
        // Set again before each deflate call, because the resize may have moved the buffer.
        stream.next_out = out.data() + used;
        stream.avail_out = chunkOf(out.size() - used);
    }

    // Calls deflate until the current input is used up, or, with Z_FINISH, until zlib reports the
    // end of the stream. After Z_NO_FLUSH zlib may still hold data back, which comes out in a
    // later call.
    Status run(int flush)
    {
        for (;;) {
            makeRoom();
            const uInt room = stream.avail_out;
            const int rc = ::deflate(&stream, flush);
            used += room - stream.avail_out;
            if (rc == Z_STREAM_END)
                return success();
            // Z_BUF_ERROR only means that this call could make no progress; the stream stays
            // usable and the loop goes on with fresh room.
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                return fail(DeflateError(DeflateError::Code::failed));
            if (flush == Z_NO_FLUSH && stream.avail_in == 0)
                return success();
        }
    }

    Status fail(Error error)
    {
        failure = error;
        return error;
    }
};

Deflater::Deflater() : d(std::make_unique<Private>()) { }
Deflater::Deflater(Deflater&&) noexcept = default;
Deflater& Deflater::operator=(Deflater&&) noexcept = default;
Deflater::~Deflater() = default;

Result<Deflater> Deflater::create(std::size_t limit, int level)
{
    Deflater deflater;
    if (deflateInit2(&deflater.d->stream, level, Z_DEFLATED, rawWindowBits, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return DeflateError(DeflateError::Code::failed);
    deflater.d->initialised = true;
    deflater.d->limit = limit;
    return deflater;
}

Status Deflater::write(ByteView data)
{
    if (d->failure)
        return *d->failure;
    // Written as a subtraction so that a huge size cannot overflow the sum. With a limit of 100
    // and 60 taken, 40 more bytes pass and 41 fail before zlib sees any of them.
    if (data.size() > d->limit - d->taken)
        return d->fail(DeflateError(DeflateError::Code::tooLarge, d->limit));
    d->taken += data.size();
    while (!data.empty()) {
        const uInt chunk = chunkOf(data.size());
        // zlib's interface is not const-correct; it never writes the input.
        d->stream.next_in = const_cast<Bytef*>(data.data());
        d->stream.avail_in = chunk;
        PELK_TRY(d->run(Z_NO_FLUSH));
        data = data.subspan(chunk);
    }
    return success();
}

Result<Bytes> Deflater::finish()
{
    if (d->failure)
        return *d->failure;
    d->stream.next_in = nullptr;
    d->stream.avail_in = 0;
    PELK_TRY(d->run(Z_FINISH));
    // Cuts off the spare room, leaving just the compressed bytes.
    d->out.resize(d->used);
    // Makes any later write or finish fail, since the stream has ended and the buffer is moved
    // away.
    d->failure = GenericError("the compressed stream was already handed over");
    return std::move(d->out);
}

// ---- Inflater ---------------------------------------------------------------

struct Inflater::Private {
    z_stream stream{};
    bool initialised = false;
    ByteView input;
    std::size_t fed = 0; // input bytes handed to zlib so far
    std::size_t limit = 0;
    std::size_t produced = 0;
    bool ended = false;
    std::optional<Error> failure;

    ~Private()
    {
        if (initialised)
            inflateEnd(&stream);
    }

    Result<std::size_t> fail(DeflateError::Code code)
    {
        failure = DeflateError(code, limit);
        return *failure;
    }

    // Unread input can be in two places: in the chunk zlib already has, or in the part not yet fed
    // to it.
    bool inputLeft() const { return stream.avail_in > 0 || fed < input.size(); }
};

Inflater::Inflater() : d(std::make_unique<Private>()) { }
Inflater::Inflater(Inflater&&) noexcept = default;
Inflater& Inflater::operator=(Inflater&&) noexcept = default;
Inflater::~Inflater() = default;

Result<Inflater> Inflater::create(ByteView compressed, std::size_t limit)
{
    Inflater inflater;
    if (inflateInit2(&inflater.d->stream, rawWindowBits) != Z_OK)
        return DeflateError(DeflateError::Code::failed);
    inflater.d->initialised = true;
    inflater.d->input = compressed;
    inflater.d->limit = limit;
    return inflater;
}

std::size_t Inflater::produced() const { return d->produced; }

Result<std::size_t> Inflater::read(std::uint8_t* out, std::size_t capacity)
{
    if (d->failure)
        return *d->failure;
    // A capacity of 0 also returns 0, so only a read with room in `out` tells the caller that the
    // stream has ended.
    if (d->ended || capacity == 0)
        return std::size_t{0};
    z_stream& s = d->stream;
    // One byte past the limit is enough to tell that the stream passes it.
    const std::size_t allowed = d->limit - d->produced + (d->limit < std::numeric_limits<std::size_t>::max() ? 1 : 0);
    s.next_out = out;
    // With a limit of 10 and 8 bytes produced, 3 are allowed; if all 3 arrive, the check below
    // sees 3 > 2 and fails with tooLarge.
    s.avail_out = chunkOf(std::min(capacity, allowed));
    const uInt room = s.avail_out;
    for (;;) {
        // The next chunk is handed over only once zlib has used up the last one, as next_in would
        // otherwise skip unread bytes.
        if (s.avail_in == 0 && d->fed < d->input.size()) {
            const uInt chunk = chunkOf(d->input.size() - d->fed);
            s.next_in = const_cast<Bytef*>(d->input.data() + d->fed);
            s.avail_in = chunk;
            d->fed += chunk;
        }
        // The counts before and after the call show whether it moved anything, which keeps the
        // loop from spinning on a stream that cannot go on.
        const uInt inBefore = s.avail_in;
        const uInt outBefore = s.avail_out;
        const int rc = ::inflate(&s, Z_NO_FLUSH);
        const bool progressed = s.avail_in != inBefore || s.avail_out != outBefore;
        if (rc == Z_STREAM_END) {
            d->ended = true;
            if (d->inputLeft())
                return d->fail(DeflateError::Code::trailingBytes);
        } else if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR) {
            return d->fail(DeflateError::Code::damaged);
        } else if (rc == Z_MEM_ERROR) {
            return d->fail(DeflateError::Code::failed);
        } else if (!progressed) {
            // Z_BUF_ERROR or a step that moved nothing: with input left the
            // stream is stuck, without it the stream was cut short.
            return d->fail(d->inputLeft() ? DeflateError::Code::damaged : DeflateError::Code::truncated);
        }
        const std::size_t produced = room - s.avail_out;
        if (produced > d->limit - d->produced)
            return d->fail(DeflateError::Code::tooLarge);
        // A call may consume input, such as a block header, without giving output. The loop then
        // goes on, because returning 0 would read as the end of the stream.
        if (produced > 0 || d->ended) {
            d->produced += produced;
            return produced;
        }
    }
}

// ---- Whole buffers ----------------------------------------------------------

namespace Deflate {

Result<Bytes> compress(ByteView data, std::size_t limit, int level)
{
    // The limit bounds the plain data, not the result: data that does not compress can come out
    // slightly longer than it went in.
    if (data.size() > limit)
        return DeflateError(DeflateError::Code::tooLarge, limit);
    PELK_TRY_ASSIGN(Deflater deflater, Deflater::create(limit, level));
    PELK_TRY(deflater.write(data));
    return deflater.finish();
}

Result<Bytes> expand(ByteView data, std::size_t limit)
{
    PELK_TRY_ASSIGN(Inflater inflater, Inflater::create(data, limit));
    Bytes out;
    std::size_t used = 0;
    for (;;) {
        // Never more than one byte past the limit: the inflater stops there.
        if (out.size() == used)
            out.resize(std::min(used + std::max(used, outputStep), std::max(limit, limit + 1)));
        // There is room on each call, so 0 can only mean the end. With a limit of 100000 the
        // buffer grows from 65536 to 100001 bytes, the last one there to expose an overrun. The
        // outer max covers the largest limit, where `limit + 1` wraps to 0.
        PELK_TRY_ASSIGN(const std::size_t n, inflater.read(out.data() + used, out.size() - used));
        if (n == 0)
            break;
        used += n;
    }
    out.resize(used);
    return out;
}

} // namespace Deflate

} // namespace pelk
