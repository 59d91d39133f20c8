#pragma once

#include <QString>

#include <string>

namespace pelk {

class Error;
class Strings;

// What a backup or restore failure tells the user, from the catalogue: a
// full disk (or quota) as the disk-full text whatever the failure it caused,
// each backup folder failure in words of its own, any other file failure as
// its file problem, and only past all of those the error's own description.
// Names no internal identifier.
QString backupFailureText(const Strings& strings, const Error& error);

// The same failure as it is kept: a kind of the application's own naming,
// fixed once stored ("diskFull", "cannotWrite", "fileDenied", ...; "other"
// for a failure with no words of its own), and the error's English
// description, which "other" is shown in.
struct BackupFailureKind {
    std::string kind;
    std::string detail;
    friend bool operator==(const BackupFailureKind&, const BackupFailureKind&) = default;
};
BackupFailureKind backupFailureKind(const Error& error);
// The words for a kept failure, in the language of `strings` now; a kind
// not known here (a later version's) in its description.
QString backupFailureText(const Strings& strings, const BackupFailureKind& failure);

} // namespace pelk
