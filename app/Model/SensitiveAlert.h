#pragma once

namespace pelk {

// An alert showing drawer content while it runs. The one that shows it
// registers it with the vault session for as long as it runs, and removes
// it afterwards; a lock or purge in between dismisses it. Main thread.
class SensitiveAlert {
public:
    virtual ~SensitiveAlert() = default;
    // Ends its modal run, hides it and empties its texts.
    virtual void dismiss() = 0;
};

} // namespace pelk
