#include "platform/iniaccessor.h"

#include "platform/privateprofile.h"

QString IniAccessor::value() const
{
    return PrivateProfile::read(m_fileName, m_section, m_key);
}

bool IniAccessor::setValue(const QString &value, QString *error) const
{
    return PrivateProfile::write(m_fileName, m_section, m_key, value, error);
}
