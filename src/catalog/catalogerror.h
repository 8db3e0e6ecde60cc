#pragma once

#include <QString>

#include <stdexcept>

// A failure of the catalog engine, carrying the engine's own text for it.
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
