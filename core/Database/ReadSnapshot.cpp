#include "core/Database/ReadSnapshot.h"

#include "core/Database/DatabasePrivate.h"

// third_party/sqlcipher/SqlCipher.c: the derived key of a connection's main
// database as a raw keyspec.
extern "C" int pelk_sqlcipher_keyspec(sqlite3* db, unsigned char* out, int capacity);

namespace pelk {

namespace {

// x'<32-byte key><16-byte salt>' in hex is 99 bytes; room for larger
// settings of the cipher.
constexpr int keyspecCapacity = 256;

} // namespace

class ReadSnapshot::Private {
public:
    std::filesystem::path path;
    // Empty for a database without a cipher.
    SecretBytes keyspec;
    // None when the first connection reads the database file alone: its
    // write-ahead log holds no frame (the engine then has no snapshot to
    // give), or there is no log.
    sqlite3_snapshot* snapshot = nullptr;

    Private() = default;
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
    ~Private()
    {
        if (snapshot)
            sqlite3_snapshot_free(snapshot);
    }
};

ReadSnapshot::ReadSnapshot(std::unique_ptr<Private> p) : d(std::move(p)) { }
ReadSnapshot::~ReadSnapshot() = default;

Result<std::unique_ptr<Database>> ReadSnapshot::openReader() const
{
    DatabaseConfiguration configuration;
    configuration.readOnly = true;
    // Its thread is its caller's; the engine's lock would only cost.
    configuration.connectionMutex = false;
    if (!d->keyspec.empty())
        configuration.passphrase = d->keyspec;
    // Readers scan: no page is wanted twice, so a few hundred kilobytes of
    // cache serve as well as the engine's 2 MB, which several readers at
    // once would hold beside the first connection's.
    configuration.setupStatements = {"PRAGMA cache_size = -256"};
    PELK_TRY_ASSIGN(std::unique_ptr<Database> reader, Database::open(d->path, std::move(configuration)));
    // A first read opens the log, without which the engine cannot open a
    // snapshot; it also checks the key.
    PELK_TRY(reader->execute("PRAGMA schema_version"));
    PELK_TRY(reader->execute("BEGIN DEFERRED TRANSACTION"));
    sqlite3* handle = reader->d->db;
    if (d->snapshot) {
        const int rc = sqlite3_snapshot_open(handle, "main", d->snapshot);
        if (rc != SQLITE_OK)
            return databaseError(handle, rc, "sqlite3_snapshot_open");
        return reader;
    }
    // The first connection reads the file alone, which its read lock keeps
    // from being checkpointed into meanwhile: a reader that finds the log
    // still without a frame reads that same file. Anything committed since
    // put frames in the log, and the engine then has a snapshot to give.
    sqlite3_snapshot* newer = nullptr;
    const int rc = sqlite3_snapshot_get(handle, "main", &newer);
    if (rc == SQLITE_OK) {
        sqlite3_snapshot_free(newer);
        return DatabaseError(DatabaseError::Code::error, SQLITE_ERROR_SNAPSHOT,
                             "the database changed since the snapshot was taken", "sqlite3_snapshot_open");
    }
    if (sqlite3_txn_state(handle, "main") != SQLITE_TXN_READ)
        return databaseError(handle, rc, "sqlite3_snapshot_get");
    return reader;
}

Result<std::unique_ptr<ReadSnapshot>> Database::readSnapshot()
{
    if (!d->db)
        return closedDatabaseError("sqlite3_snapshot_get");
    auto p = std::make_unique<ReadSnapshot::Private>();
    p->path = d->path;
    // Starts the read transaction when nothing has read yet, which also
    // derives the key. The engine gives no snapshot of a log without a
    // frame (nor without a log); the state read is then the file's.
    const int rc = sqlite3_snapshot_get(d->db, "main", &p->snapshot);
    if (rc != SQLITE_OK) {
        p->snapshot = nullptr;
        if (rc != SQLITE_ERROR || sqlite3_txn_state(d->db, "main") != SQLITE_TXN_READ)
            return databaseError(d->db, rc, "sqlite3_snapshot_get");
    }
    SecretBytes buffer(static_cast<std::size_t>(keyspecCapacity));
    const int length = pelk_sqlcipher_keyspec(d->db, buffer.data(), keyspecCapacity);
    if (length > 0)
        p->keyspec = SecretBytes(ByteView(buffer.data(), static_cast<std::size_t>(length)));
    return std::unique_ptr<ReadSnapshot>(new ReadSnapshot(std::move(p)));
}

} // namespace pelk
