/*
 * Loads and saves the record as JSON bytes through the key manager, and answers from the
 * remembered copy once a load or save has succeeded.
 */
#include "core/Sync/SyncKeychainWriter.h"

#include <string>

namespace pelk {

Result<std::optional<SyncWriterRecord>> SyncKeychainWriter::load()
{
    if (m_remembered)
        return *m_remembered;
    PELK_TRY_ASSIGN(auto data, m_keys.storedData());
    if (!data) {
        // The outer optional says that the item was read, the inner one whether it held a record,
        // so an absent item is remembered too.
        m_remembered.emplace();
        return std::optional<SyncWriterRecord>();
    }
    std::string text(reinterpret_cast<const char*>(data->data()), data->size());
    PELK_TRY_ASSIGN(auto record, SyncWriterRecord::decode(text));
    m_remembered.emplace(record);
    return std::optional<SyncWriterRecord>(std::move(record));
}

Status SyncKeychainWriter::save(const SyncWriterRecord& record)
{
    m_remembered.reset();
    std::string json = record.json();
    PELK_TRY(m_keys.storeData(ByteView(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())));
    m_remembered.emplace(record);
    return success();
}

} // namespace pelk
