#pragma once

#include "app/Model/Store.h"

#include "core/Model/ContentType.h"
#include "core/Model/StashCard.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

class AttachmentStore;
class CardRepository;
class SampleArtist;

// The sample files a new drawer starts with, drawn at run time.
namespace SampleAssets {

struct Blob {
    Bytes data;
    std::string fileName;
    ContentType contentType;
    std::string title;
};

// The names of the two files, without their bytes.
const Blob& passportScanFile();
const Blob& companyRegistrationFile();

// Each file drawn by `artist`; none when it could not be drawn.
std::optional<Blob> passportScan(SampleArtist& artist);
std::optional<Blob> companyRegistrationPDF(SampleArtist& artist);

} // namespace SampleAssets

// The three sample cards of a new drawer: a company with its registration
// document, a bank account, and a passport with its scan. The one definition
// of them: seeding writes it, and recognising samples the user left alone
// compares against it, so none of it may change from build to build.
namespace SampleCards {

// The placeholders: plainly fictional, and fixed.
inline constexpr std::string_view companyName = "Example Trading Co., Ltd.";
inline constexpr std::string_view companyAlias = "example"; // one word of the name
inline constexpr std::string_view companyPhone = "02-0000-0000";
inline constexpr std::string_view companyAddress = "No. 0, Example Road\nSample District, Example City 00000";
inline constexpr std::string_view bankName = "Example Bank";
inline constexpr std::string_view bankCode = "000";
inline constexpr std::string_view bankBIC = "EXMPXXXX";
inline constexpr std::string_view holderName = "EXAMPLE JANE"; // family name first

// The cards Company, Bank Account and Passport, with fresh ids, made at
// `createdAt`. The company card carries `registration` when given; the
// passport card carries `scan` when given, and its fields then link to it.
std::vector<StashCard> make(const std::optional<StashAttachment>& registration,
                            const std::optional<StashAttachment>& scan, Date createdAt);

// Draws and keeps the two files, then inserts the three cards in one write.
// A file that cannot be drawn or kept is left out; when the insert fails,
// the kept files are forgotten and its error returned.
[[nodiscard]] Result<Store::Seeded> seed(CardRepository& repository, AttachmentStore& attachments, SampleArtist& artist,
                                         const Clock& clock);

// `seed` as the store's seeding step; `artist` and `clock` outlive it.
Store::Seeding seeding(SampleArtist& artist, const Clock& clock);

} // namespace SampleCards

} // namespace pelk
