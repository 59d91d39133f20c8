#pragma once

#include <QMimeData>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace pelk::test {

// A drag's data as its source hands it over, byte for byte: QMimeData's own
// setData parses an address list and hands the reader its re-encoding, so a
// hostile list would never reach the reader as sent.
class RawMimeData final : public QMimeData {
public:
    RawMimeData() = default;
    explicit RawMimeData(std::vector<std::pair<QString, QByteArray>> flavours) : m_flavours(std::move(flavours)) { }

    void offer(const QString& type, QByteArray bytes) { m_flavours.emplace_back(type, std::move(bytes)); }
    QStringList formats() const override
    {
        QStringList types;
        for (const auto& [type, bytes] : m_flavours)
            types.append(type);
        return types;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }
    // The bytes of the first of `types` offered.
    std::optional<QByteArray> offered(std::initializer_list<const char*> types) const
    {
        for (const char* type : types) {
            for (const auto& [offeredType, bytes] : m_flavours) {
                if (offeredType == QLatin1StringView(type))
                    return bytes;
            }
        }
        return std::nullopt;
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        for (const auto& [offeredType, bytes] : m_flavours) {
            if (offeredType == type)
                return bytes;
        }
        return {};
    }

private:
    std::vector<std::pair<QString, QByteArray>> m_flavours;
};

} // namespace pelk::test
