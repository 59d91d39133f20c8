#pragma once

#include "app/Platform/LanguageModelProvider.h"

namespace pelk {

// Linux desktops have no on-device language model the application can ask:
// this one reports the device as not eligible, and refuses every read.
class UnavailableLanguageModel final : public LanguageModelProvider {
public:
    Availability availability() const override { return Availability::deviceNotEligible; }
    Result<std::unique_ptr<Stream>> stream(const LanguageModelRequest& request) override;
    Result<GeneratedCard> card(std::string_view rawContent) const override;
};

} // namespace pelk
