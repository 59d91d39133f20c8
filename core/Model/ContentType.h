#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// A file format, named by its uniform type identifier ("public.png",
// "com.adobe.pdf", ...). Types form a conformance graph: every image format
// conforms to "public.image", ordinary file formats to "public.data", and
// every type to "public.item".
//
// Only the types of our own table exist: an identifier the table does not
// know reads as "public.data", so a stored value from a newer version or
// another machine still names a usable (generic) type. Stored values are
// always identifiers, never MIME types or extensions.
class ContentType {
public:
    // The generic data type.
    ContentType();

    // The type for an identifier, compared exactly; unknown identifiers give
    // "public.data".
    static ContentType fromIdentifier(std::string_view identifier);
    // The type for an identifier the table knows, or none.
    static std::optional<ContentType> known(std::string_view identifier);

    // The type associated with a file-name extension (without its dot,
    // letter case ignored) among the types conforming to `conformingTo`
    // (by default the generic data type); none when the table associates none.
    static std::optional<ContentType> forExtension(std::string_view extension, const ContentType& conformingTo);
    static std::optional<ContentType> forExtension(std::string_view extension);
    // The type of a MIME type (parameters and letter case ignored), or none.
    static std::optional<ContentType> forMimeType(std::string_view mimeType);

    // Every type of the table, in table order.
    static std::vector<ContentType> all();

    // A few types callers name directly.
    static ContentType item();
    static ContentType content();
    static ContentType data();
    static ContentType text();
    static ContentType plainText();
    static ContentType image();
    static ContentType png();
    static ContentType jpeg();
    static ContentType pdf();
    static ContentType directory();
    static ContentType folder();

    std::string_view identifier() const;
    // The first of the type's extensions, when it has any ("public.jpeg"
    // prefers "jpeg"; "public.data" and "public.image" have none).
    std::optional<std::string_view> preferredFilenameExtension() const;
    std::optional<std::string_view> preferredMimeType() const;
    std::span<const std::string_view> filenameExtensions() const;
    std::span<const std::string_view> mimeTypes() const;

    // True when this type is `other` or descends from it through its parents.
    bool conforms(const ContentType& other) const;
    bool isImage() const { return conforms(image()); }

    friend bool operator==(const ContentType&, const ContentType&) = default;

private:
    explicit ContentType(std::uint16_t index) : m_index(index) { }
    friend struct std::hash<ContentType>;
    std::uint16_t m_index;
};

} // namespace pelk

template <> struct std::hash<pelk::ContentType> {
    std::size_t operator()(const pelk::ContentType& t) const noexcept { return t.m_index; }
};
