#include "core/Database/Database.h"

#include "tests/doubles/TestSupport.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace drawerPageFormatTest {

using namespace pelk;
using pelk::test::TempDir;

namespace {

// SQLCipher 4's page format with its default settings, written out with
// OpenSSL's one-shot calls as SQLCipher's stock provider makes them, so a
// drawer's file can be read and written here without the engine. Each 4 KiB
// page: the encrypted data (page 1 after the 16-byte salt, which replaces the
// plain header's magic), a 16-byte IV, and an HMAC-SHA512 of the encrypted
// data and IV followed by the page number (little-endian).
class StockPageFormat {
public:
    static constexpr std::size_t pageBytes = 4096;
    static constexpr std::size_t saltBytes = 16;
    static constexpr std::size_t ivBytes = 16;
    static constexpr std::size_t macBytes = 64;
    static constexpr std::size_t reserveBytes = ivBytes + macBytes;

    StockPageFormat(const SecretBytes& passphrase, const std::uint8_t* salt) : m_salt(salt, salt + saltBytes)
    {
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(passphrase.data()), static_cast<int>(passphrase.size()),
                          m_salt.data(), saltBytes, 256'000, EVP_sha512(), 32, m_key.data());
        Bytes macSalt = m_salt;
        for (auto& b : macSalt)
            b ^= 0x3a;
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(m_key.data()), 32, macSalt.data(), saltBytes, 2, EVP_sha512(),
                          32, m_macKey.data());
    }

    // The plain database, or nullopt at the first page whose HMAC fails.
    std::optional<Bytes> decrypt(const Bytes& file) const
    {
        if (file.size() % pageBytes != 0)
            return std::nullopt;
        Bytes plain(file.size());
        for (std::size_t at = 0; at < file.size(); at += pageBytes) {
            const std::uint32_t number = static_cast<std::uint32_t>(at / pageBytes + 1);
            const std::size_t offset = number == 1 ? saltBytes : 0;
            const std::uint8_t* page = file.data() + at;
            const std::size_t dataBytes = pageBytes - reserveBytes - offset;
            const std::uint8_t* data = page + offset;
            const std::uint8_t* iv = data + dataBytes;
            if (mac(data, dataBytes + ivBytes, number) != Bytes(iv + ivBytes, iv + ivBytes + macBytes))
                return std::nullopt;
            const Bytes clear = cipher(false, iv, data, dataBytes);
            if (number == 1)
                std::memcpy(plain.data(), "SQLite format 3", 16);
            std::memcpy(plain.data() + at + offset, clear.data(), dataBytes);
            std::memcpy(plain.data() + at + offset + dataBytes, iv, reserveBytes);
        }
        return plain;
    }

    Bytes encrypt(const Bytes& plain) const
    {
        Bytes file(plain.size());
        for (std::size_t at = 0; at < plain.size(); at += pageBytes) {
            const std::uint32_t number = static_cast<std::uint32_t>(at / pageBytes + 1);
            const std::size_t offset = number == 1 ? saltBytes : 0;
            const std::size_t dataBytes = pageBytes - reserveBytes - offset;
            std::uint8_t* page = file.data() + at;
            if (number == 1)
                std::memcpy(page, m_salt.data(), saltBytes);
            std::uint8_t* data = page + offset;
            std::uint8_t* iv = data + dataBytes;
            RAND_bytes(iv, static_cast<int>(reserveBytes));
            const Bytes sealed = cipher(true, iv, plain.data() + at + offset, dataBytes);
            std::memcpy(data, sealed.data(), dataBytes);
            const Bytes tag = mac(data, dataBytes + ivBytes, number);
            std::memcpy(iv + ivBytes, tag.data(), macBytes);
        }
        return file;
    }

private:
    Bytes mac(const std::uint8_t* data, std::size_t size, std::uint32_t number) const
    {
        Bytes joined(data, data + size);
        for (int i = 0; i < 4; ++i)
            joined.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
        Bytes out(macBytes);
        unsigned int outBytes = 0;
        HMAC(EVP_sha512(), m_macKey.data(), 32, joined.data(), joined.size(), out.data(), &outBytes);
        return out;
    }

    Bytes cipher(bool encrypt, const std::uint8_t* iv, const std::uint8_t* in, std::size_t size) const
    {
        Bytes out(size);
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0, last = 0;
        EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, m_key.data(), iv, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_CipherUpdate(context, out.data(), &written, in, static_cast<int>(size));
        EVP_CipherFinal_ex(context, out.data() + written, &last);
        EVP_CIPHER_CTX_free(context);
        return out;
    }

    Bytes m_salt;
    std::array<std::uint8_t, 32> m_key{};
    std::array<std::uint8_t, 32> m_macKey{};
};

void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using Rows = std::vector<std::pair<std::int64_t, std::string>>;

Rows readRows(Database& db)
{
    Rows rows;
    EXPECT_OK(db.query("SELECT id, text FROM note ORDER BY id",
                       [&](Row& row) { rows.emplace_back(row.int64(0), row.text(1)); }));
    return rows;
}

// Short rows on shared pages, and texts that spill onto overflow pages.
std::string noteText(std::int64_t id)
{
    return std::string(id % 10 == 0 ? 5000 : 40, static_cast<char>('a' + id % 26)) + std::to_string(id);
}

} // namespace

// A drawer file must stay readable by standard SQLCipher 4 and the other way
// round, whatever computes its pages' crypto: the pages the engine writes
// are checked and read by the stock format above, and pages that format
// writes, changed behind the engine's back, are read by the engine.
TEST(DrawerPageFormatTest, PagesReadAndWriteAsStandardSqlCipherDoes)
{
    TempDir dir;
    const auto drawer = dir / "drawer.sqlite";
    const SecretBytes passphrase(toBytes("a passphrase of the drawer"));
    Rows written;
    {
        auto db = Database::open(drawer, DatabaseConfiguration::drawer(passphrase));
        ASSERT_OK(db);
        ASSERT_OK(db.value()->execute("CREATE TABLE note (id INTEGER PRIMARY KEY, text TEXT)"));
        ASSERT_OK(db.value()->transaction([&](Database& d) -> Status {
            for (std::int64_t id = 1; id <= 300; ++id) {
                PELK_TRY(d.execute("INSERT INTO note VALUES (?, ?)", id, noteText(id)));
                written.emplace_back(id, noteText(id));
            }
            return success();
        }));
    } // the last connection's close moves the log into the file

    const Bytes file = test::readBytes(drawer);
    ASSERT_GT(file.size(), 20 * StockPageFormat::pageBytes);
    const StockPageFormat format(passphrase, file.data());
    const auto plain = format.decrypt(file);
    ASSERT_TRUE(plain) << "a page's HMAC does not match";
    const auto plainPath = dir / "plain.sqlite";
    writeBytes(plainPath, *plain);
    Rows changed;
    {
        auto db = Database::open(plainPath);
        ASSERT_OK(db);
        EXPECT_EQ(readRows(*db.value()), written);
        ASSERT_OK(db.value()->execute("UPDATE note SET text = text || ' changed' WHERE id % 7 = 0"));
        ASSERT_OK(db.value()->execute("DELETE FROM note WHERE id % 5 = 1"));
        ASSERT_OK(db.value()->execute("INSERT INTO note VALUES (1000, ?)", noteText(1000)));
        changed = readRows(*db.value());
    }

    std::filesystem::remove(drawer);
    writeBytes(drawer, format.encrypt(test::readBytes(plainPath)));
    auto db = Database::open(drawer, DatabaseConfiguration::drawer(passphrase));
    ASSERT_OK(db);
    EXPECT_EQ(readRows(*db.value()), changed);
    auto check = db.value()->scalarText("PRAGMA cipher_integrity_check");
    ASSERT_OK(check);
    EXPECT_EQ(check.value(), std::nullopt);
}

} // namespace drawerPageFormatTest
