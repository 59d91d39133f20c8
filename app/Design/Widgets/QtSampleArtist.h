#pragma once

#include "app/Design/SampleArtist.h"

namespace pelk {

// The sample files drawn with QtGui: the scan with QPainter on a QImage,
// encoded as PNG; the registration with QPainter on a QPdfWriter. Needs a
// QGuiApplication (fonts).
class QtSampleArtist final : public SampleArtist {
public:
    std::optional<Bytes> passportScan() override;
    std::optional<Bytes> companyRegistration() override;
};

} // namespace pelk
