#pragma once

namespace pelk {

// What the vault session asks of the clipboard when plaintext must go: the
// clipboard service meets it. Main thread.
class PlaintextClipboard {
public:
    virtual ~PlaintextClipboard() = default;
    // Lets go of a decrypted file offered on the clipboard.
    virtual void releaseFile() = 0;
    // Clears a copied value that pelk still owns.
    virtual void purgeText() = 0;
};

} // namespace pelk
