#pragma once

#include <QString>

// Whether a file counts as a ZIP archive: its name's last three characters are "ZIP" in any case.
bool isArchiveName(const QString &fileName);
