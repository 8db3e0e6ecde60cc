#include "platform/countformat.h"

#include <QLocale>

QString formatCount(qint64 value)
{
    QLocale locale;
    // The C locale leaves out group separators unless told otherwise.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}
