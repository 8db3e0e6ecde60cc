#pragma once

#include <QString>

#include <utility>

// A settings accessor with four settings: file name, section, key and value. Reading the value
// reads the entry the first three name; assigning the value writes it to the file at once. An
// accessor whose value is a path reads and writes it with PrivateProfile::readPath and writePath.
class IniAccessor final
{
public:
    IniAccessor() = default;
    explicit IniAccessor(QString section)
        : m_section(std::move(section))
    {}

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString section() const { return m_section; }
    void setSection(const QString &section) { m_section = section; }
    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    bool holdsPath() const { return m_holdsPath; }
    void setHoldsPath(bool holdsPath) { m_holdsPath = holdsPath; }

    QString value() const;
    bool setValue(const QString &value, QString *error = nullptr) const;

private:
    QString m_fileName;
    QString m_section;
    QString m_key;
    bool m_holdsPath = false;
};
