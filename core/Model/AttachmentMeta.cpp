#include "core/Model/AttachmentMeta.h"

#include "core/Platform/Unicode.h"

namespace pelk::AttachmentMeta {

namespace {

std::string groupThousands(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    std::string out;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

} // namespace

std::string_view fileNameExtension(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return last.substr(dot + 1);
}

std::string kindLabel(const ContentType& contentType, std::string_view fileName)
{
    if (auto preferred = contentType.preferredFilenameExtension())
        return Unicode::upperCase(*preferred);
    return Unicode::upperCase(fileNameExtension(fileName));
}

std::string label(std::string_view kind, std::int64_t byteSize)
{
    std::string out(kind);
    out += " \u00B7 ";
    out += formatByteCount(byteSize);
    return out;
}

std::string formatByteCount(std::int64_t byteCount)
{
    const std::string sign = byteCount < 0 ? "-" : "";
    // Magnitude as unsigned so the most negative count does not overflow.
    const std::uint64_t bytes =
        byteCount < 0 ? 0 - static_cast<std::uint64_t>(byteCount) : static_cast<std::uint64_t>(byteCount);
    // Bytes as bytes (a 30-byte file is no kilobyte); then kilobytes without
    // fraction digits; from what would round to 1,000 KB on, megabytes with
    // one fraction digit (dropped when it is zero).
    if (bytes < 1'000)
        return sign + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    if (bytes < 999'500) {
        const std::uint64_t kb = (bytes + 500) / 1'000;
        return sign + groupThousands(kb) + " KB";
    }
    const std::uint64_t tenths = (bytes + 50'000) / 100'000;
    std::string text = groupThousands(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return sign + text + " MB";
}

} // namespace pelk::AttachmentMeta
