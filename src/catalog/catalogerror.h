#pragma once

#include <QString>

#include <stdexcept>

// A failure of the catalog engine, carrying the engine's own text for it; a catalog refused at
// opening carries two lines, what is wrong with the file and then the engine's text.
class CatalogError final : public std::runtime_error
{
public:
    explicit CatalogError(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {}

    QString text() const { return m_text; }

private:
    QString m_text;
};
