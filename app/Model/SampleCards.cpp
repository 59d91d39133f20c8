/*
 * Builds the sample content of a new drawer: files are drawn, kept as attachments, tied to freshly
 * made cards and inserted through the repository. `seed` runs the steps in that order, because
 * `make` needs the kept attachments for its lists and links, and the insert needs their wrapped
 * keys. Drawing or keeping a file may yield nothing, and the cards are then built without it. Only
 * a failed insert makes seeding fail, and it undoes the files kept so far.
 */
#include "app/Model/SampleCards.h"

#include "app/Design/SampleArtist.h"

#include "core/Attachments/AttachmentStore.h"
#include "core/Repository/CardRepository.h"

namespace pelk {

namespace SampleAssets {

const Blob& passportScanFile()
{
    // Built once, on the first call, and shared afterwards; `data` stays empty here, and the drawn
    // bytes go into a copy.
    static const Blob file{
        .data = {}, .fileName = "Passport scan.png", .contentType = ContentType::png(), .title = "Passport scan"};
    return file;
}

const Blob& companyRegistrationFile()
{
    static const Blob file{.data = {},
                           .fileName = "Company registration.pdf",
                           .contentType = ContentType::pdf(),
                           .title = "Company registration"};
    return file;
}

namespace {

std::optional<Blob> drawn(const Blob& file, std::optional<Bytes> data)
{
    if (!data)
        return std::nullopt;
    // Copied, because the template is one shared const object; only the copy receives the bytes.
    Blob blob = file;
    blob.data = std::move(*data);
    return blob;
}

} // namespace

std::optional<Blob> passportScan(SampleArtist& artist) { return drawn(passportScanFile(), artist.passportScan()); }

std::optional<Blob> companyRegistrationPDF(SampleArtist& artist)
{
    return drawn(companyRegistrationFile(), artist.companyRegistration());
}

} // namespace SampleAssets

namespace SampleCards {

namespace {

StashField field(std::string_view name, std::string_view value, FieldType type, bool sensitive = false,
                 std::optional<Uuid> link = std::nullopt)
{
    return StashField{.id = Uuid::random(),
                      .name = std::string(name),
                      .value = std::string(value),
                      .type = type,
                      .isSensitive = sensitive,
                      .isFavorite = false,
                      .sourceAttachmentID = link};
}

template <class T> std::vector<T> present(const std::optional<T>& item)
{
    // Zero or one element, so an absent file gives its card an empty attachment list.
    return item ? std::vector<T>{*item} : std::vector<T>{};
}

} // namespace

std::vector<StashCard> make(const std::optional<StashAttachment>& registration,
                            const std::optional<StashAttachment>& scan, Date createdAt)
{
    // Without a scan this is none, and the three passport fields then carry no link to an
    // attachment.
    const std::optional<Uuid> scanID = scan ? std::optional<Uuid>(scan->id) : std::nullopt;
    StashCard company{
        .id = Uuid::random(),
        .title = "Company",
        .subtitle = std::string(companyName),
        .isFavorite = true,
        .aliases = {"公司", "公司資料", "company", std::string(companyAlias), "統編", "統一編號", "公司英文名",
                    "公司地址", "公司電話"},
        .fields = {field("Tax ID", "12345678", FieldType::identifier),
                   field("English Name", companyName, FieldType::text), field("Phone", companyPhone, FieldType::phone),
                   field("Address", companyAddress, FieldType::multilineText)},
        .attachments = present(registration),
        .createdAt = createdAt,
    };
    StashCard bank{
        .id = Uuid::random(),
        .title = "Bank Account",
        .subtitle = std::string(bankName),
        .isFavorite = false,
        .aliases = {"銀行", "帳號", "匯款", "bank", "remittance", "銀行代碼", "銀行帳號", "戶名", "swift"},
        .fields = {field("Bank Code", bankCode, FieldType::identifier),
                   field("Account", "012345678912", FieldType::accountNumber, true),
                   field("Account Name", holderName, FieldType::text), field("SWIFT", bankBIC, FieldType::identifier)},
        .attachments = {},
        .createdAt = createdAt,
    };
    StashCard passport{
        .id = Uuid::random(),
        .title = "Passport",
        .subtitle = std::nullopt,
        .isFavorite = false,
        .aliases = {"護照", "證件", "出國", "travel", "passport", "護照號碼", "英文姓名", "到期日"},
        .fields = {field("Passport No.", "123456789", FieldType::identifier, true, scanID),
                   field("English Name", holderName, FieldType::text, false, scanID),
                   field("Expiration", "2032/04/17", FieldType::date, false, scanID)},
        .attachments = present(scan),
        .createdAt = createdAt,
    };
    // `seed` reports the card ids in this order: company, bank, passport.
    return {std::move(company), std::move(bank), std::move(passport)};
}

Result<Store::Seeded> seed(CardRepository& repository, AttachmentStore& attachments, SampleArtist& artist,
                           const Clock& clock)
{
    // Filled together by `keep`: each file that was kept has its wrapped key here under its id,
    // and its id in `files`.
    CardRepository::WrappedKeys keys;
    std::vector<Uuid> files;
    // A file that cannot be drawn or kept is simply absent.
    const auto keep = [&](const std::optional<SampleAssets::Blob>& blob) -> std::optional<StashAttachment> {
        if (!blob)
            return std::nullopt;
        auto kept = attachments.keep(blob->data, blob->fileName, blob->contentType, blob->title);
        if (!kept)
            return std::nullopt;
        keys[kept->attachment.id] = kept->wrappedKey;
        files.push_back(kept->attachment.id);
        return kept->attachment;
    };
    const std::optional<StashAttachment> scan = keep(SampleAssets::passportScan(artist));
    const std::optional<StashAttachment> registration = keep(SampleAssets::companyRegistrationPDF(artist));

    const std::vector<StashCard> cards = make(registration, scan, clock.now());
    if (Status inserted = repository.insert(cards, keys); !inserted) {
        // The files were kept before the cards were written, so a failed insert would leave them
        // with no card; they are forgotten by the ids noted in `files`.
        for (const Uuid& id : files)
            attachments.forget(id);
        return inserted.error();
    }
    // `files` is moved only now, since the failure branch above still reads it. With both files
    // kept it holds two ids, the scan's first.
    Store::Seeded seeded{.cardIDs = {}, .fileIDs = std::move(files)};
    for (const auto& card : cards)
        seeded.cardIDs.push_back(card.id);
    return seeded;
}

Store::Seeding seeding(SampleArtist& artist, const Clock& clock)
{
    // Captures by reference, so the closure owns neither object; each run of it makes cards with
    // new ids.
    return [&artist, &clock](CardRepository& repository, AttachmentStore& attachments) {
        return seed(repository, attachments, artist, clock);
    };
}

} // namespace SampleCards

} // namespace pelk
