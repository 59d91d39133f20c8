#pragma once

#include <QString>

namespace pelk {

class Error;
class Strings;

// What a backup or restore failure tells the user, from the catalogue: a
// full disk (or quota) as the disk-full text whatever the failure it caused,
// each backup folder failure in words of its own, any other file failure as
// its file problem, and only past all of those the error's own description.
// Names no internal identifier.
QString backupFailureText(const Strings& strings, const Error& error);

} // namespace pelk
