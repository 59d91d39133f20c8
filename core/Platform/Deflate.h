#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pelk {

// Failures of raw DEFLATE (RFC 1951: no zlib header, no checksum).
struct DeflateError final : ErrorInfo {
    enum class Code {
        tooLarge,      // the data, compressed or expanded, passes the caller's bound
        damaged,       // not DEFLATE data
        truncated,     // the stream stops before its final block ends
        trailingBytes, // bytes follow the end of the stream
        failed,        // the library could not start or ran out of memory
    };
    Code code;
    std::size_t limit = 0; // tooLarge

    explicit DeflateError(Code c, std::size_t l = 0) : code(c), limit(l) { }
    std::string description() const override;
};

namespace Deflate {

// zlib's levels 0 to 9.
constexpr int defaultLevel = 6;

// Compresses `data`; more than `limit` bytes fail with tooLarge before any
// work is spent.
Result<Bytes> compress(ByteView data, std::size_t limit, int level = defaultLevel);
// Expands one whole stream. The output grows with what was expanded, never
// sized from the input, and expanding stops with tooLarge as soon as it
// passes `limit` bytes, so a small hostile stream cannot claim much memory.
Result<Bytes> expand(ByteView data, std::size_t limit);

} // namespace Deflate

// Compression of a text written in chunks, so its whole plain form never has
// to be held at once. The compressed bytes collect in memory.
class Deflater {
public:
    // Refuses, with tooLarge, input beyond `limit` bytes in total.
    static Result<Deflater> create(std::size_t limit, int level = Deflate::defaultLevel);
    Deflater(Deflater&&) noexcept;
    Deflater& operator=(Deflater&&) noexcept;
    ~Deflater();

    Status write(ByteView data);
    // Ends the stream and hands over the compressed bytes; a failed write
    // fails here again.
    Result<Bytes> finish();

private:
    Deflater();
    struct Private;
    std::unique_ptr<Private> d;
};

// Expansion of one stream held in memory, read in chunks so a reader can
// consume the output as it comes.
class Inflater {
public:
    // `compressed` must outlive the inflater.
    static Result<Inflater> create(ByteView compressed, std::size_t limit);
    Inflater(Inflater&&) noexcept;
    Inflater& operator=(Inflater&&) noexcept;
    ~Inflater();

    // Up to `capacity` bytes into `out`; 0 once the stream has ended exactly
    // at the end of the input. The first failure is kept and given again.
    Result<std::size_t> read(std::uint8_t* out, std::size_t capacity);
    std::size_t produced() const;

private:
    Inflater();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pelk
