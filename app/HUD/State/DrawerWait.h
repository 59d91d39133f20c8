#pragma once

namespace pelk {

// What the lock screen says while the launch's opening of the drawer has not
// landed: the drawer shut, but no app lock to unlock. `opening` while the
// opening runs as it should, `keyring` once the keyring has not answered it
// for a while; `none` otherwise, when the lock screen is the app lock's.
enum class DrawerWait { none, opening, keyring };

} // namespace pelk
