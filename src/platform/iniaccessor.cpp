/*
 * Reads and writes one settings entry through PrivateProfile; m_holdsPath picks the path functions
 * or the plain ones, and both directions follow the same flag.
 */
#include "platform/iniaccessor.h"

#include "platform/privateprofile.h"

QString IniAccessor::value() const
{
    return m_holdsPath ? PrivateProfile::readPath(m_fileName, m_section, m_key)
                       : PrivateProfile::read(m_fileName, m_section, m_key);
}

bool IniAccessor::setValue(const QString &value, QString *error) const
{
    return m_holdsPath ? PrivateProfile::writePath(m_fileName, m_section, m_key, value, error)
                       : PrivateProfile::write(m_fileName, m_section, m_key, value, error);
}
