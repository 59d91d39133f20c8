#pragma once

// The statements of the card repository, kept verbatim in one place: their
// text is part of the drawer format (other builds read and write the same
// rows), so changing one is a format change.

namespace pelk::CardRepositorySql {

// Reading whole cards: four statements however many cards there are. The
// load reads each table in its own order and orders the rows in memory; the
// ordered statements are for drawers whose positions the engine would order
// by rules of its own (values not stored as integers).
inline constexpr const char* selectCardsInTableOrder =
    "SELECT id, title, subtitle, isFavorite, createdAt, deletedAt, favoritePosition, position FROM card";
inline constexpr const char* selectFieldsInTableOrder =
    "SELECT cardId, id, name, value, type, isSensitive, isFavorite, sourceAttachmentId, favoritePosition, position\n"
    "FROM field";
inline constexpr const char* selectAttachmentsInTableOrder =
    "SELECT cardId, id, title, fileName, contentType, byteSize, position FROM attachment";
inline constexpr const char* selectAliasesInTableOrder = "SELECT cardId AS ownerId, alias, position FROM cardAlias";
// The same over one stretch of rowids, [?1, ?2], for a load spread over
// threads; a table scan and these yield the rows in the same order.
inline constexpr const char* selectCardsInRowRange =
    "SELECT id, title, subtitle, isFavorite, createdAt, deletedAt, favoritePosition, position FROM card\n"
    "WHERE rowid BETWEEN ?1 AND ?2";
inline constexpr const char* selectFieldsInRowRange =
    "SELECT cardId, id, name, value, type, isSensitive, isFavorite, sourceAttachmentId, favoritePosition, position\n"
    "FROM field WHERE rowid BETWEEN ?1 AND ?2";
inline constexpr const char* selectAttachmentsInRowRange =
    "SELECT cardId, id, title, fileName, contentType, byteSize, position FROM attachment\n"
    "WHERE rowid BETWEEN ?1 AND ?2";
inline constexpr const char* selectAliasesInRowRange =
    "SELECT cardId AS ownerId, alias, position FROM cardAlias WHERE rowid BETWEEN ?1 AND ?2";
// The lowest and highest rowid of cardAlias, field, attachment and card, each
// found through its table's tree rather than a scan.
inline constexpr const char* selectRowidBounds =
    "SELECT (SELECT min(rowid) FROM cardAlias), (SELECT max(rowid) FROM cardAlias),\n"
    "    (SELECT min(rowid) FROM field), (SELECT max(rowid) FROM field),\n"
    "    (SELECT min(rowid) FROM attachment), (SELECT max(rowid) FROM attachment),\n"
    "    (SELECT min(rowid) FROM card), (SELECT max(rowid) FROM card)";
inline constexpr const char* selectCards = "SELECT * FROM card ORDER BY position";
inline constexpr const char* selectFields = "SELECT * FROM field ORDER BY cardId, position";
inline constexpr const char* selectAttachments = "SELECT * FROM attachment ORDER BY cardId, position";
inline constexpr const char* selectAliases =
    "SELECT cardId AS ownerId, alias, position FROM cardAlias ORDER BY cardId, position";
// One card's rows, bound by the card's stored id text (the owned rows name
// it exactly as the card row does).
inline constexpr const char* selectCardRow = "SELECT * FROM card WHERE id = ?";
inline constexpr const char* selectFieldsOfCard = "SELECT * FROM field WHERE cardId = ? ORDER BY position";
inline constexpr const char* selectAttachmentsOfCard = "SELECT * FROM attachment WHERE cardId = ? ORDER BY position";
inline constexpr const char* selectAliasRowsOfCard =
    "SELECT cardId AS ownerId, alias, position FROM cardAlias WHERE cardId = ? ORDER BY position";
// A card's stored id text, whatever its letter case; the first, through the
// primary key, for the canonical text.
inline constexpr const char* selectCardIDTextExactly = "SELECT id FROM card WHERE id = ?";
inline constexpr const char* selectCardIDText = "SELECT id FROM card WHERE upper(id) = ?";

inline constexpr const char* selectRevision = "SELECT value FROM meta WHERE key = 'revision'";
inline constexpr const char* selectMeta = "SELECT value FROM meta WHERE key = ?";
inline constexpr const char* upsertMeta = "INSERT INTO meta (key, value) VALUES (?, ?)\n"
                                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
inline constexpr const char* upsertCardOpened =
    "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
inline constexpr const char* pageCache = "PRAGMA cache_size = -65536"; // KiB, so 64 MiB
inline constexpr const char* countCards = "SELECT count(*) FROM card";

// Position spaces.
inline constexpr const char* nextCardPosition = "SELECT COALESCE(MAX(position), -1) + 1 FROM card";
inline constexpr const char* nextFavoritePosition =
    "SELECT COALESCE(MAX(favoritePosition), -1) + 1 FROM (\n"
    "    SELECT favoritePosition FROM card UNION ALL SELECT favoritePosition FROM field\n"
    ")";
inline constexpr const char* nextItemPosition = "SELECT COALESCE(MAX(position), -1) + 1 FROM (\n"
                                                "    SELECT position FROM attachment WHERE cardId = ?1\n"
                                                "    UNION ALL SELECT position FROM field WHERE cardId = ?1\n"
                                                ")";

// Inserting.
inline constexpr const char* insertCard =
    "INSERT INTO card\n"
    "    (id, title, subtitle, isFavorite, position, favoritePosition, createdAt, updatedAt)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr const char* insertAlias = "INSERT INTO cardAlias (cardId, alias, position) VALUES (?, ?, ?)";
inline constexpr const char* insertField =
    "INSERT INTO field\n"
    "    (id, cardId, name, value, type, isSensitive, isFavorite,\n"
    "     sourceAttachmentId, position, favoritePosition, createdAt, updatedAt)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr const char* sumAttachmentBytes = "SELECT COALESCE(SUM(byteSize), 0) FROM attachment";
inline constexpr const char* insertAttachment = "INSERT INTO attachment\n"
                                                "    (id, cardId, title, fileName, contentType, byteSize, wrappedKey,\n"
                                                "     position, createdAt, updatedAt)\n"
                                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Rewriting a card.
inline constexpr const char* updateCard = "UPDATE card SET title = ?, subtitle = ?, isFavorite = ?,\n"
                                          "    favoritePosition = CASE WHEN ? THEN COALESCE(favoritePosition, ?) END,\n"
                                          "    updatedAt = ?\n"
                                          "WHERE id = ?";
inline constexpr const char* selectAliasesOfCard = "SELECT alias FROM cardAlias WHERE cardId = ? ORDER BY position";
inline constexpr const char* deleteAliasesOfCard = "DELETE FROM cardAlias WHERE cardId = ?";
inline constexpr const char* selectFieldIDsOfCard = "SELECT id FROM field WHERE cardId = ?";
inline constexpr const char* deleteFieldOfCard = "DELETE FROM field WHERE cardId = ? AND id = ?";
// The upsert only takes over a field of the same card: a colliding identifier
// of another card's field changes no row, which the writer reports instead
// of silently rewriting someone else's field.
inline constexpr const char* upsertField =
    "INSERT INTO field\n"
    "    (id, cardId, name, value, type, isSensitive, isFavorite,\n"
    "     sourceAttachmentId, position, favoritePosition, createdAt, updatedAt)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    name = excluded.name, value = excluded.value, type = excluded.type,\n"
    "    isSensitive = excluded.isSensitive, isFavorite = excluded.isFavorite,\n"
    "    position = excluded.position,\n"
    "    favoritePosition = CASE WHEN excluded.isFavorite\n"
    "        THEN COALESCE(field.favoritePosition, excluded.favoritePosition) END,\n"
    "    updatedAt = excluded.updatedAt\n"
    "WHERE field.cardId = excluded.cardId";

// Loads beside the cards.
inline constexpr const char* selectUsage = "SELECT * FROM fieldUsage";
inline constexpr const char* selectCardFavorites =
    "SELECT id, favoritePosition FROM card WHERE favoritePosition IS NOT NULL";
inline constexpr const char* selectFieldFavorites =
    "SELECT id, favoritePosition FROM field WHERE favoritePosition IS NOT NULL";
// One card's or field's favourite position, and those of a card's fields.
inline constexpr const char* selectCardFavoriteByID = "SELECT id, favoritePosition FROM card WHERE id = ?";
inline constexpr const char* selectFieldFavoriteByID = "SELECT id, favoritePosition FROM field WHERE id = ?";
inline constexpr const char* selectFieldFavoritesOfCard = "SELECT id, favoritePosition FROM field WHERE cardId = ?";
inline constexpr const char* selectScratchOrder =
    "SELECT id, position, createdAt FROM field WHERE cardId = ?1\n"
    "UNION ALL SELECT id, position, createdAt FROM attachment WHERE cardId = ?1\n"
    "ORDER BY position DESC, createdAt DESC";
inline constexpr const char* selectAttachmentIDs = "SELECT id FROM attachment";
inline constexpr const char* selectAttachmentDigests = "SELECT id, blobDigest FROM attachment";
inline constexpr const char* selectAttachmentsWithoutDigest =
    "SELECT id FROM attachment WHERE blobDigest IS NULL ORDER BY createdAt";
inline constexpr const char* selectWrappedKey = "SELECT wrappedKey FROM attachment WHERE id = ?";
inline constexpr const char* selectByteSize = "SELECT byteSize FROM attachment WHERE id = ?";
inline constexpr const char* updateBlobDigest = "UPDATE attachment SET blobDigest = ? WHERE id = ?";
inline constexpr const char* selectOverwritten =
    "SELECT id, name, value FROM syncOverwritten\n"
    "WHERE entity = 'field' AND name IN ('name', 'value') AND overwrittenAt >= ?\n"
    "ORDER BY overwrittenAt";
inline constexpr const char* deleteOverwritten =
    "DELETE FROM syncOverwritten WHERE entity = 'field' AND id = ? AND name = ?";

// Favourites and order.
inline constexpr const char* setCardFavorite =
    "UPDATE card SET isFavorite = ?,\n"
    "    favoritePosition = CASE WHEN ? THEN COALESCE(favoritePosition, ?) END,\n"
    "    updatedAt = ?\n"
    "WHERE id = ?";
inline constexpr const char* setFieldFavorite =
    "UPDATE field SET isFavorite = ?,\n"
    "    favoritePosition = CASE WHEN ? THEN COALESCE(favoritePosition, ?) END,\n"
    "    updatedAt = ?\n"
    "WHERE id = ?";
inline constexpr const char* selectFavorites =
    "SELECT id, favoritePosition FROM card WHERE favoritePosition IS NOT NULL\n"
    "UNION ALL\n"
    "SELECT id, favoritePosition FROM field WHERE favoritePosition IS NOT NULL\n"
    "ORDER BY favoritePosition";
inline constexpr const char* setCardFavoritePosition =
    "UPDATE card SET favoritePosition = ?, updatedAt = ? WHERE id = ?";
inline constexpr const char* setFieldFavoritePosition =
    "UPDATE field SET favoritePosition = ?, updatedAt = ? WHERE id = ?";
inline constexpr const char* setCardPosition = "UPDATE card SET position = ?, updatedAt = ? WHERE id = ?";
inline constexpr const char* selectCardOrder = "SELECT id FROM card ORDER BY position";

// Trash.
inline constexpr const char* trashCard = "UPDATE card SET deletedAt = ?, updatedAt = ? WHERE id = ?";
inline constexpr const char* restoreCard = "UPDATE card SET deletedAt = NULL, updatedAt = ? WHERE id = ?";
inline constexpr const char* deleteCard = "DELETE FROM card WHERE id = ?";
inline constexpr const char* selectTrashedIDs = "SELECT id FROM card WHERE deletedAt IS NOT NULL";
inline constexpr const char* deleteTrashed = "DELETE FROM card WHERE deletedAt IS NOT NULL";
inline constexpr const char* selectCardIsLive = "SELECT 1 FROM card WHERE id = ? AND deletedAt IS NULL";
inline constexpr const char* attachmentIDsOfCardsPrefix = "SELECT id FROM attachment WHERE cardId IN (";

// Usage.
inline constexpr const char* recordUse =
    "INSERT INTO fieldUsage (fieldId, count, lastUsed) VALUES (?, 1, ?)\n"
    "ON CONFLICT(fieldId) DO UPDATE SET count = count + 1, lastUsed = excluded.lastUsed";

// Attachment rows.
inline constexpr const char* moveAttachment =
    "UPDATE attachment SET cardId = ?, position = ?, updatedAt = ? WHERE id = ?";
inline constexpr const char* clearSourceAttachment =
    "UPDATE field SET sourceAttachmentId = NULL WHERE sourceAttachmentId = ?";
inline constexpr const char* deleteAttachment = "DELETE FROM attachment WHERE id = ?";

// Scratch card.
inline constexpr const char* insertScratchText =
    "INSERT INTO field\n"
    "    (id, cardId, name, value, type, isSensitive, isFavorite, position, createdAt, updatedAt)\n"
    "VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?, ?)";
inline constexpr const char* updateScratchText =
    "UPDATE field SET value = ?, type = ?, updatedAt = ? WHERE id = ? AND cardId = ?";
inline constexpr const char* deleteScratchText = "DELETE FROM field WHERE id = ? AND cardId = ?";
inline constexpr const char* setScratchFieldPosition =
    "UPDATE field SET position = ?, updatedAt = ? WHERE id = ? AND cardId = ?";
inline constexpr const char* setScratchAttachmentPosition =
    "UPDATE attachment SET position = ?, updatedAt = ? WHERE id = ? AND cardId = ?";

} // namespace pelk::CardRepositorySql
