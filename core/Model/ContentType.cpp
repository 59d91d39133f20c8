/*
 * Answers questions about file types from one constant table: which type an identifier, extension
 * or MIME type names, and whether one type is a kind of another. A `ContentType` is no more than a
 * row position in that table, so its accessors read the row directly. Identifier look-ups and
 * conformance go through an index built from the table on first use, while extension and MIME
 * look-ups scan the rows in order. Table and index stay unchanged once built, so the views and
 * spans handed out remain valid while the program runs.
 */
#include "core/Model/ContentType.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelk {

namespace {

// One row of the table. The views own no characters, so a row must be written with string literals
// or other text that lives as long as the table.
struct TypeEntry {
    std::string_view identifier;
    // Direct parents only; `index()` works out the more distant ones. A type may have several, as
    // an image is both data and content.
    std::vector<std::string_view> parents;
    std::vector<std::string_view> extensions; // the first is the preferred one
    std::vector<std::string_view> mimeTypes;  // the first is the preferred one
};

// The types the system knows. Parents follow the platform's declarations so
// that conformance answers as users expect (a PNG is an image, a PDF is
// data, a Markdown file is plain text). Extensions and MIME types are lower
// case; look-ups fold letter case before comparing.
const std::vector<TypeEntry>& entries()
{
    // Row order has meaning: a type is known by its position, and a scan by extension or MIME type
    // stops at the first match. Inserting a row shifts the positions after it, so what is kept
    // beyond one run should be the identifier, not the position. Positions are held in 16 bits,
    // which limits the table to 65,536 rows.
    static const std::vector<TypeEntry> table = {
        // The roots of the graph.
        {"public.item", {}, {}, {}},
        {"public.content", {}, {}, {}},
        {"public.data", {"public.item"}, {}, {"application/octet-stream"}},
        {"public.composite-content", {"public.content"}, {}, {}},
        {"public.directory", {"public.item"}, {}, {}},
        {"public.folder", {"public.directory"}, {}, {}},
        {"public.symlink", {"public.item"}, {}, {}},
        {"public.archive", {"public.data"}, {}, {}},
        {"public.executable", {"public.item"}, {}, {}},

        // Text.
        {"public.text", {"public.data", "public.content"}, {}, {}},
        {"public.plain-text", {"public.text"}, {"txt", "text"}, {"text/plain"}},
        {"public.utf8-plain-text", {"public.plain-text"}, {}, {}},
        {"public.delimited-values-text", {"public.text"}, {}, {}},
        {"public.comma-separated-values-text", {"public.delimited-values-text"}, {"csv"}, {"text/csv"}},
        {"public.tab-separated-values-text", {"public.delimited-values-text"}, {"tsv"}, {"text/tab-separated-values"}},
        {"public.rtf", {"public.text"}, {"rtf"}, {"text/rtf", "application/rtf"}},
        {"public.html", {"public.text"}, {"html", "htm", "shtml"}, {"text/html"}},
        {"public.xml", {"public.text"}, {"xml"}, {"application/xml", "text/xml"}},
        {"public.json", {"public.text"}, {"json"}, {"application/json"}},
        {"public.yaml", {"public.text"}, {"yaml", "yml"}, {"application/x-yaml", "application/yaml"}},
        {"net.daringfireball.markdown", {"public.plain-text"}, {"md", "markdown", "mdown"}, {"text/markdown"}},
        {"public.log", {"public.plain-text"}, {"log"}, {}},
        {"public.vcard", {"public.text"}, {"vcf", "vcard"}, {"text/vcard", "text/x-vcard"}},
        {"public.calendar-event", {"public.content"}, {}, {}},
        {"com.apple.ical.ics", {"public.text", "public.calendar-event"}, {"ics"}, {"text/calendar"}},
        {"public.source-code", {"public.plain-text"}, {}, {}},
        {"public.c-source", {"public.source-code"}, {"c"}, {"text/x-c"}},
        {"public.c-header", {"public.source-code"}, {"h"}, {"text/x-chdr"}},
        {"public.c-plus-plus-source", {"public.source-code"}, {"cpp", "cc", "cxx", "c++"}, {"text/x-c++src"}},
        {"public.script", {"public.source-code"}, {}, {}},
        {"public.shell-script", {"public.script"}, {"sh", "command"}, {"application/x-sh"}},
        {"public.python-script", {"public.script"}, {"py"}, {"text/x-python"}},
        {"com.netscape.javascript-source",
         {"public.script"},
         {"js", "mjs"},
         {"text/javascript", "application/javascript"}},
        {"public.css", {"public.text"}, {"css"}, {"text/css"}},

        // Images.
        {"public.image", {"public.data", "public.content"}, {}, {}},
        {"public.png", {"public.image"}, {"png"}, {"image/png"}},
        {"public.jpeg", {"public.image"}, {"jpeg", "jpg", "jpe"}, {"image/jpeg"}},
        {"com.compuserve.gif", {"public.image"}, {"gif"}, {"image/gif"}},
        {"public.tiff", {"public.image"}, {"tiff", "tif"}, {"image/tiff"}},
        {"com.microsoft.bmp", {"public.image"}, {"bmp"}, {"image/bmp"}},
        {"com.microsoft.ico", {"public.image"}, {"ico"}, {"image/vnd.microsoft.icon", "image/x-icon"}},
        {"public.heif-standard", {"public.image"}, {}, {}},
        {"public.heic", {"public.heif-standard"}, {"heic"}, {"image/heic"}},
        {"public.heif", {"public.heif-standard"}, {"heif"}, {"image/heif"}},
        {"org.webmproject.webp", {"public.image"}, {"webp"}, {"image/webp"}},
        {"public.avif", {"public.image"}, {"avif"}, {"image/avif"}},
        {"public.svg-image", {"public.image"}, {"svg"}, {"image/svg+xml"}},
        {"com.adobe.photoshop-image", {"public.image"}, {"psd"}, {"image/vnd.adobe.photoshop"}},
        {"public.camera-raw-image", {"public.image"}, {}, {}},
        {"com.adobe.raw-image", {"public.camera-raw-image"}, {"dng"}, {"image/x-adobe-dng"}},

        // Documents.
        {"com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"}, {"application/pdf"}},
        {"public.spreadsheet", {"public.content"}, {}, {}},
        {"public.presentation", {"public.composite-content"}, {}, {}},
        {"com.microsoft.word.doc", {"public.data", "public.composite-content"}, {"doc"}, {"application/msword"}},
        {"com.microsoft.excel.xls", {"public.data", "public.spreadsheet"}, {"xls"}, {"application/vnd.ms-excel"}},
        {"com.microsoft.powerpoint.ppt",
         {"public.data", "public.presentation"},
         {"ppt"},
         {"application/vnd.ms-powerpoint"}},
        {"org.openxmlformats.wordprocessingml.document",
         {"public.data", "public.composite-content"},
         {"docx"},
         {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
        {"org.openxmlformats.spreadsheetml.sheet",
         {"public.data", "public.spreadsheet"},
         {"xlsx"},
         {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}},
        {"org.openxmlformats.presentationml.presentation",
         {"public.data", "public.presentation"},
         {"pptx"},
         {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}},
        {"org.oasis-open.opendocument.text",
         {"public.data", "public.composite-content"},
         {"odt"},
         {"application/vnd.oasis.opendocument.text"}},
        {"org.oasis-open.opendocument.spreadsheet",
         {"public.data", "public.spreadsheet"},
         {"ods"},
         {"application/vnd.oasis.opendocument.spreadsheet"}},
        {"org.oasis-open.opendocument.presentation",
         {"public.data", "public.presentation"},
         {"odp"},
         {"application/vnd.oasis.opendocument.presentation"}},
        {"org.idpf.epub-container", {"public.data", "public.composite-content"}, {"epub"}, {"application/epub+zip"}},

        // Audio and video.
        {"public.audiovisual-content", {"public.data", "public.content"}, {}, {}},
        {"public.audio", {"public.audiovisual-content"}, {}, {}},
        {"public.mp3", {"public.audio"}, {"mp3"}, {"audio/mpeg"}},
        {"public.mpeg-4-audio", {"public.audio"}, {"m4a"}, {"audio/mp4", "audio/x-m4a"}},
        {"com.microsoft.waveform-audio", {"public.audio"}, {"wav", "wave"}, {"audio/wav", "audio/x-wav"}},
        {"public.aiff-audio", {"public.audio"}, {"aiff", "aif"}, {"audio/aiff", "audio/x-aiff"}},
        {"org.xiph.flac", {"public.audio"}, {"flac"}, {"audio/flac"}},
        {"org.xiph.ogg-audio", {"public.audio"}, {"ogg", "oga"}, {"audio/ogg"}},
        {"public.movie", {"public.audiovisual-content"}, {}, {}},
        {"public.video", {"public.movie"}, {}, {}},
        {"public.mpeg-4", {"public.movie"}, {"mp4", "mpeg4"}, {"video/mp4"}},
        {"com.apple.quicktime-movie", {"public.movie"}, {"mov", "qt"}, {"video/quicktime"}},
        {"public.avi", {"public.movie"}, {"avi"}, {"video/x-msvideo", "video/avi"}},
        {"org.webmproject.webm", {"public.movie"}, {"webm"}, {"video/webm"}},
        {"org.matroska.mkv", {"public.movie"}, {"mkv"}, {"video/x-matroska"}},

        // Archives.
        {"com.pkware.zip-archive", {"public.archive"}, {"zip"}, {"application/zip"}},
        {"org.gnu.gnu-zip-archive", {"public.archive"}, {"gz", "gzip"}, {"application/gzip", "application/x-gzip"}},
        {"public.tar-archive", {"public.archive"}, {"tar"}, {"application/x-tar"}},
        {"org.gnu.gnu-zip-tar-archive", {"org.gnu.gnu-zip-archive"}, {"tgz"}, {}},
        {"public.bzip2-archive", {"public.archive"}, {"bz2", "bzip2"}, {"application/x-bzip2"}},
        {"org.tukaani.xz-archive", {"public.archive"}, {"xz"}, {"application/x-xz"}},
        {"org.7-zip.7-zip-archive", {"public.archive"}, {"7z"}, {"application/x-7z-compressed"}},
        {"public.disk-image", {"public.data"}, {"img"}, {"application/x-raw-disk-image"}},
        {"public.iso-image", {"public.disk-image"}, {"iso"}, {"application/x-cd-image", "application/x-iso9660-image"}},
        {"com.apple.disk-image-udif",
         {"public.archive", "public.disk-image"},
         {"dmg"},
         {"application/x-apple-diskimage"}},

        // Programs and pointers to other things: a recent-files list leaves
        // them out. A desktop entry launches a program (or opens a link), so
        // it counts as an application.
        {"com.apple.application",
         {"public.data", "public.executable"},
         {"desktop", "appimage"},
         {"application/x-desktop", "application/vnd.appimage", "application/x-iso9660-appimage"}},
        {"com.apple.application-bundle", {"com.apple.application"}, {"app"}, {}},
        {"public.unix-executable",
         {"public.data", "public.executable"},
         {},
         {"application/x-executable", "application/x-pie-executable", "application/x-sharedlib"}},
        {"com.microsoft.windows-executable",
         {"public.data", "public.executable"},
         {"exe"},
         {"application/x-msdos-program", "application/x-ms-dos-executable"}},
        {"com.apple.alias-file", {"public.data"}, {}, {}},
        {"com.microsoft.internet-shortcut", {"public.data"}, {"url"}, {"application/x-mswinurl"}},

        // Keys and certificates, which people keep beside their cards.
        {"public.x509-certificate", {"public.data"}, {"cer", "crt", "der"}, {"application/pkix-cert"}},
        {"public.pem-file", {"public.data"}, {"pem"}, {"application/x-pem-file"}},
        {"com.rsa.pkcs-12", {"public.data"}, {"p12", "pfx"}, {"application/x-pkcs12"}},
    };
    return table;
}

// What is derived from the table once, so that finding an identifier takes one hash look-up and a
// conformance test needs no walk through the parents.
struct Index {
    // The keys are views of the identifiers in the table, which outlives every use of them here.
    std::unordered_map<std::string_view, std::uint16_t> byIdentifier;
    // Per type, every type it conforms to (itself included), as a sorted list.
    std::vector<std::vector<std::uint16_t>> ancestors;
};

// Folds A to Z only and leaves other bytes alone, so the result depends on no locale and UTF-8
// text stays intact. Just the text looked up is folded: a table entry written with a capital would
// never be found.
std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const Index& index()
{
    // A local static is built on the first call, by one thread while others wait, so the order in
    // which static objects are initialised elsewhere does not matter. The builder must not call
    // `index()` or `indexOf()`, which would enter this same initialisation again.
    static const Index built = [] {
        Index idx;
        const auto& table = entries();
        // Every identifier is entered before any parent is resolved, so a row may name a parent
        // that stands further down. `emplace` keeps the first row if an identifier is given twice.
        for (std::size_t i = 0; i < table.size(); ++i)
            idx.byIdentifier.emplace(table[i].identifier, static_cast<std::uint16_t>(i));
        idx.ancestors.resize(table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            std::vector<std::uint16_t> found;
            // Walks from the type up to the roots with a stack. Markdown is row 20: it leads to
            // plain text (10), then text (9), then content (1) and data (2), and data leads to
            // item (0). Sorted, its list is 0, 1, 2, 9, 10, 20.
            std::vector<std::uint16_t> pending{static_cast<std::uint16_t>(i)};
            while (!pending.empty()) {
                const std::uint16_t t = pending.back();
                pending.pop_back();
                // A type can be reached by two paths: a calendar file gets to `public.content`
                // through both text and calendar event. Skipping the second visit keeps the list
                // free of duplicates, and would also end the walk if parents ever formed a circle.
                if (std::find(found.begin(), found.end(), t) != found.end())
                    continue;
                found.push_back(t);
                for (std::string_view parent : table[t].parents) {
                    // A parent without a row of its own is passed over silently, so a misspelt
                    // name costs the type that conformance without any error.
                    auto it = idx.byIdentifier.find(parent);
                    if (it != idx.byIdentifier.end())
                        pending.push_back(it->second);
                }
            }
            // `conforms` searches this list by bisection, which needs it in ascending order.
            std::sort(found.begin(), found.end());
            idx.ancestors[i] = std::move(found);
        }
        return idx;
    }();
    return built;
}

// An unknown identifier becomes `public.data`, the general type for a file. That row must
// therefore stay in the table: without it `at` throws, even for a default-constructed
// `ContentType`. Letter case counts here, unlike in the extension and MIME look-ups.
std::uint16_t indexOf(std::string_view identifier)
{
    const auto& map = index().byIdentifier;
    auto it = map.find(identifier);
    return it == map.end() ? map.at("public.data") : it->second;
}

} // namespace

ContentType::ContentType() : m_index(indexOf("public.data")) { }

// Cannot report failure: an unknown identifier gives the same result as "public.data" itself. Use
// `known` where the two must be told apart.
ContentType ContentType::fromIdentifier(std::string_view identifier) { return ContentType(indexOf(identifier)); }

std::optional<ContentType> ContentType::known(std::string_view identifier)
{
    const auto& map = index().byIdentifier;
    auto it = map.find(identifier);
    if (it == map.end())
        return std::nullopt;
    return ContentType(it->second);
}

// The first row in table order that lists the extension and conforms to `conformingTo` wins. "PNG"
// with `image()` gives `public.png`; with `text()` it gives nothing, since a PNG is no text. The
// extension comes without its dot: ".png" matches no row.
std::optional<ContentType> ContentType::forExtension(std::string_view extension, const ContentType& conformingTo)
{
    if (extension.empty())
        return std::nullopt;
    const std::string wanted = asciiLower(extension);
    const auto& table = entries();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& exts = table[i].extensions;
        if (std::find(exts.begin(), exts.end(), wanted) == exts.end())
            continue;
        const ContentType candidate(static_cast<std::uint16_t>(i));
        // A row that has the extension but fails the constraint does not end the search, so a
        // later row sharing the extension still gets its chance.
        if (candidate.conforms(conformingTo))
            return candidate;
    }
    return std::nullopt;
}

// Every row that now lists an extension descends from `public.data`, so this constraint drops none
// of them. A row with an extension outside that branch, a kind of folder say, would be found only
// through the two-argument form.
std::optional<ContentType> ContentType::forExtension(std::string_view extension)
{
    return forExtension(extension, data());
}

// Matches preferred names and aliases alike: "image/x-icon" finds `com.microsoft.ico`, whose
// preferred MIME type is then "image/vnd.microsoft.icon". So a type found this way may give back
// another name than the one asked for.
std::optional<ContentType> ContentType::forMimeType(std::string_view mimeType)
{
    // Parameters are cut off first: "Text/HTML ; charset=utf-8" becomes "Text/HTML ", loses its
    // last space below and is then folded to "text/html". Without a semicolon `find` returns
    // `npos`, and `substr` keeps the whole text.
    std::string_view bare = mimeType.substr(0, mimeType.find(';'));
    while (!bare.empty() && bare.back() == ' ')
        bare.remove_suffix(1);
    // Text that is empty, or holds nothing but spaces before its parameters, names no type.
    if (bare.empty())
        return std::nullopt;
    const std::string wanted = asciiLower(bare);
    const auto& table = entries();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& mimes = table[i].mimeTypes;
        if (std::find(mimes.begin(), mimes.end(), wanted) != mimes.end())
            return ContentType(static_cast<std::uint16_t>(i));
    }
    return std::nullopt;
}

// In table order, with the general types such as `public.image` included, which have neither
// extension nor MIME type.
std::vector<ContentType> ContentType::all()
{
    std::vector<ContentType> out;
    for (std::size_t i = 0; i < entries().size(); ++i)
        out.push_back(ContentType(static_cast<std::uint16_t>(i)));
    return out;
}

ContentType ContentType::item() { return fromIdentifier("public.item"); }
ContentType ContentType::content() { return fromIdentifier("public.content"); }
// The default constructor already yields `public.data`, so this equals looking that identifier up.
ContentType ContentType::data() { return ContentType(); }
ContentType ContentType::text() { return fromIdentifier("public.text"); }
ContentType ContentType::plainText() { return fromIdentifier("public.plain-text"); }
ContentType ContentType::image() { return fromIdentifier("public.image"); }
ContentType ContentType::png() { return fromIdentifier("public.png"); }
ContentType ContentType::jpeg() { return fromIdentifier("public.jpeg"); }
ContentType ContentType::pdf() { return fromIdentifier("com.adobe.pdf"); }
ContentType ContentType::directory() { return fromIdentifier("public.directory"); }
ContentType ContentType::folder() { return fromIdentifier("public.folder"); }

std::string_view ContentType::identifier() const { return entries()[m_index].identifier; }

// Empty for general types such as `public.data`; `AttachmentMeta::kindLabel` then falls back on
// the file name's own extension. The view points into the table, so it may outlive this object.
std::optional<std::string_view> ContentType::preferredFilenameExtension() const
{
    const auto& exts = entries()[m_index].extensions;
    if (exts.empty())
        return std::nullopt;
    return exts.front();
}

std::optional<std::string_view> ContentType::preferredMimeType() const
{
    const auto& mimes = entries()[m_index].mimeTypes;
    if (mimes.empty())
        return std::nullopt;
    return mimes.front();
}

// A span over the row's own list, preferred extension first; nothing is copied, and the span is
// empty for a type without extensions.
std::span<const std::string_view> ContentType::filenameExtensions() const { return entries()[m_index].extensions; }

std::span<const std::string_view> ContentType::mimeTypes() const { return entries()[m_index].mimeTypes; }

// True for the type itself and for everything above it, but not the other way round: `png()`
// conforms to `image()`, while `image()` does not conform to `png()`.
bool ContentType::conforms(const ContentType& other) const
{
    const auto& mine = index().ancestors[m_index];
    return std::binary_search(mine.begin(), mine.end(), other.m_index);
}

} // namespace pelk
