#pragma once

#include <QMimeData>

#include <cstdint>
#include <memory>

namespace pelk {

// The desktop's general clipboard as the clipboard service sees it: one
// set of contents, replaced as a whole, and a change count of our own.
//
// The count moves on with every write through it (by exactly one) and with
// every change anyone else makes; a holder compares it to learn whether the
// contents are still the ones it wrote. Ownership says whether the
// clipboard still holds what was written through it last: a change that
// slipped past the count (a lost notification) still shows there. Main
// thread only.
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;

    virtual std::uint64_t changeCount() const = 0;
    // The clipboard holds what was written through this object last,
    // neither replaced nor cleared since.
    virtual bool ownsContents() const = 0;
    // Replaces the contents with `contents`: every format it holds, nothing
    // of what was there before.
    virtual void write(std::unique_ptr<QMimeData> contents) = 0;
    // Empties the clipboard; afterwards it is nobody's.
    virtual void clearContents() = 0;
};

} // namespace pelk
