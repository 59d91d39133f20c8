#pragma once

#include "core/Platform/Bytes.h"

#include <optional>

namespace pelk {

// Draws the two sample files a new drawer starts with; the application
// carries no sample resources. Declared here, below the model that seeds the
// files and the widgets that draw them with QtGui. Main thread only.
class SampleArtist {
public:
    virtual ~SampleArtist() = default;

    // A striped placeholder image of a passport scan, 900 by 620, as PNG;
    // none when drawing or encoding failed.
    virtual std::optional<Bytes> passportScan() = 0;
    // A one-page striped placeholder PDF of a company registration, 595 by
    // 842 points; none when the PDF cannot be made.
    virtual std::optional<Bytes> companyRegistration() = 0;
};

} // namespace pelk
