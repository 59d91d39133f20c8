#include "app/Design/Strings.h"

namespace pelk {

QString Strings::format(const char* key, std::initializer_list<QString>) { return QString::fromUtf8(key); }

} // namespace pelk
