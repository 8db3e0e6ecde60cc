#pragma once

#include <QList>
#include <QStringList>

#include <optional>

// Reads CSV text strictly as RFC 4180 writes it: records end with CRLF (the last one too), a
// field is either bare (no comma, quote, CR or LF) or quoted with its quotes doubled, and a quoted
// field may hold commas and line breaks. Nothing when the text breaks a rule.
inline std::optional<QList<QStringList>> readCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text.at(i) == u'"') {
            ++i;
            for (;;) {
                if (i >= n) {
                    return std::nullopt;
                }
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != u',' && text.at(i) != u'\r') {
                if (text.at(i) == u'"' || text.at(i) == u'\n') {
                    return std::nullopt;
                }
                field += text.at(i++);
            }
        }
        if (i < n && text.at(i) == u',') {
            record.append(field);
            field.clear();
            ++i;
        } else if (i + 1 < n && text.at(i) == u'\r' && text.at(i + 1) == u'\n') {
            record.append(field);
            field.clear();
            records.append(record);
            record.clear();
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    if (!record.isEmpty() || !field.isEmpty()) {
        return std::nullopt;
    }
    return records;
}
