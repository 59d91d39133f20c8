#include "core/Platform/Deflate.h"

#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace deflateTest {

using namespace pelk;
using pelk::test::patternBytes;

namespace {

bool failsWith(const Result<Bytes>& result, DeflateError::Code code)
{
    return !result && result.error().is<DeflateError>(code);
}

Bytes compressible(std::size_t size)
{
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>("pelk sync register "[i % 19]);
    return data;
}

} // namespace

TEST(DeflateTest, RoundTripsWholeBuffersAndChunks)
{
    for (const Bytes& data : {Bytes{}, toBytes("a"), patternBytes(300000), compressible(1 << 20)}) {
        SCOPED_TRACE(data.size());
        auto packed = Deflate::compress(data, data.size());
        ASSERT_OK(packed);
        auto back = Deflate::expand(*packed, data.size());
        ASSERT_OK(back);
        EXPECT_EQ(*back, data);

        // The same stream written in uneven chunks.
        auto deflater = Deflater::create(data.size());
        ASSERT_OK(deflater);
        for (std::size_t at = 0; at < data.size(); at += 7777)
            ASSERT_OK(deflater->write(ByteView(data).subspan(at, std::min<std::size_t>(7777, data.size() - at))));
        auto streamed = deflater->finish();
        ASSERT_OK(streamed);
        auto streamedBack = Deflate::expand(*streamed, data.size());
        ASSERT_OK(streamedBack);
        EXPECT_EQ(*streamedBack, data);
    }
}

// Raw DEFLATE carries no zlib header: the first byte of a stream of text is
// a block header, never the 0x78 of a zlib stream.
TEST(DeflateTest, WritesRawStreamsWithoutHeader)
{
    auto packed = Deflate::compress(compressible(1000), 1000);
    ASSERT_OK(packed);
    EXPECT_NE((*packed)[0], 0x78);
}

TEST(DeflateTest, CompressingPastTheLimitFails)
{
    EXPECT_TRUE(failsWith(Deflate::compress(compressible(1001), 1000), DeflateError::Code::tooLarge));
    EXPECT_OK(Deflate::compress(compressible(1000), 1000));

    auto deflater = Deflater::create(1000);
    ASSERT_OK(deflater);
    ASSERT_OK(deflater->write(compressible(600)));
    const Status over = deflater->write(compressible(401));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().description(), "the data passes the limit of 1000 bytes");
    // The failure stays: a stream with a chunk missing is never finished.
    EXPECT_TRUE(failsWith(deflater->finish(), DeflateError::Code::tooLarge));
}

TEST(DeflateTest, DamagedCutShortOrFollowedStreamsFail)
{
    const Bytes data = patternBytes(100000);
    const Bytes packed = Deflate::compress(data, data.size()).value();

    struct Case {
        const char* name;
        Bytes stream;
        DeflateError::Code code;
    };
    Bytes trailing = packed;
    trailing.push_back(0);
    Bytes cut(packed.begin(), packed.end() - 10);
    const Case cases[] = {
        {"empty", {}, DeflateError::Code::truncated},
        {"cut short", cut, DeflateError::Code::truncated},
        {"a byte after the end", trailing, DeflateError::Code::trailingBytes},
        // Block type 3 is reserved.
        {"not deflate", Bytes{0xff, 0xff, 0xff, 0xff}, DeflateError::Code::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(failsWith(Deflate::expand(c.stream, data.size()), c.code));
    }
}

TEST(DeflateTest, ExpandingStopsAtTheLimit)
{
    const Bytes data = compressible(1 << 20);
    const Bytes packed = Deflate::compress(data, data.size()).value();
    EXPECT_TRUE(failsWith(Deflate::expand(packed, data.size() - 1), DeflateError::Code::tooLarge));
    EXPECT_OK(Deflate::expand(packed, data.size()));

    // The limit holds across reads of any size, and the failure is given
    // again.
    auto inflater = Inflater::create(packed, 5000);
    ASSERT_OK(inflater);
    std::uint8_t buffer[3000];
    ASSERT_OK(inflater->read(buffer, sizeof buffer));
    auto second = inflater->read(buffer, sizeof buffer);
    ASSERT_FALSE(second.ok());
    EXPECT_TRUE(second.error().is<DeflateError>(DeflateError::Code::tooLarge));
    EXPECT_FALSE(inflater->read(buffer, sizeof buffer).ok());
}

// About a megabyte that expands to 256 MiB: expanding against a bound
// of 1 MiB takes about that much memory, never the whole.
TEST(DeflateTest, HostileStreamCostsNoMoreThanTheLimit)
{
    auto deflater = Deflater::create(std::size_t{256} << 20, 1);
    ASSERT_OK(deflater);
    const Bytes zeros(1 << 20, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_OK(deflater->write(zeros));
    const Bytes bomb = deflater->finish().value();
    ASSERT_LT(bomb.size(), std::size_t{2} << 20);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(failsWith(Deflate::expand(bomb, 1 << 20), DeflateError::Code::tooLarge));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is in KiB; the bound is 1 MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024);
}

} // namespace deflateTest
