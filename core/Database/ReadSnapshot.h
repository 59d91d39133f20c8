#pragma once

#include "core/Database/Database.h"
#include "core/Platform/Error.h"

#include <memory>

namespace pelk {

// The committed state one connection's read transaction sees, for reading it
// on other threads beside that connection: each reader is a connection of
// its own, held at the same snapshot, so it reads what the first connection
// reads whatever has been committed since. A reader is keyed with the key
// SQLCipher already derived for the first connection, so opening one costs
// no key derivation. Made by `Database::readSnapshot`.
class ReadSnapshot {
public:
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // A read-only connection inside a read transaction at the snapshot, for
    // one thread at a time. Any thread, several at once. Fails when the
    // snapshot is gone: the first connection must keep its read transaction
    // open while readers are opened.
    Result<std::unique_ptr<Database>> openReader() const;

    class Private;

private:
    friend class Database;
    explicit ReadSnapshot(std::unique_ptr<Private> d);

    std::unique_ptr<Private> d;
};

} // namespace pelk
