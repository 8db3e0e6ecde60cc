/*
 * Matches the names listed now to catalogued rows through two hashes the constructor fills: rows
 * still listed under their exact name, and the others grouped by folded name. take() tries the
 * first, then uses up the second, so the order of its calls decides which name gets a row.
 */
#include "catalog/namematch.h"

NameMatch::NameMatch(const QList<Row> &rows, const QStringList &listed)
{
    const QSet<QString> listedNames(listed.cbegin(), listed.cend());
    for (const Row &row : rows) {
        if (!listedNames.contains(row.name)) {
            m_otherCase[row.name.toCaseFolded()].append(row.id);
        } else if (!m_exact.contains(row.name)) { // of several rows of one name, the first
            m_exact.insert(row.name, row.id);
        }
    }
}

std::optional<qint64> NameMatch::take(const QString &name)
{
    if (const auto exact = m_exact.constFind(name); exact != m_exact.cend()) {
        return *exact;
    }
    const auto rows = m_otherCase.find(name.toCaseFolded());
    // A key outlives its last row, since takeFirst() leaves an empty list behind.
    if (rows == m_otherCase.end() || rows->isEmpty()) {
        return std::nullopt;
    }
    return rows->takeFirst();
}

QStringList otherCases(const QString &name, const QStringList &catalogued, const QStringList &listed)
{
    const QString folded = name.toCaseFolded();
    QStringList names;
    for (const QString &other : catalogued) {
        if (other != name && !listed.contains(other) && other.toCaseFolded() == folded) {
            names.append(other);
        }
    }
    return names;
}
