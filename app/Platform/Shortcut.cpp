#include "app/Platform/Shortcut.h"

namespace pelk {

QStringList hintClauses(const QString& text)
{
    QStringList clauses;
    for (const QString& piece : text.split(QStringLiteral(" \u00B7 "))) {
        QString clause = piece.trimmed();
        if (!clause.isEmpty())
            clauses.append(clause);
    }
    return clauses;
}

} // namespace pelk
