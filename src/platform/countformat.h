#pragma once

#include <QString>

// "#,##0": a whole number with the system's thousands separator and no decimals (2048 -> "2,048").
QString formatCount(qint64 value);
