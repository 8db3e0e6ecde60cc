#pragma once

#include <zip.h>

class QIODevice;

// A libzip source reading a seekable device that the caller keeps open for the source's life.
// Null when libzip cannot make one; error then says why.
zip_source_t *deviceSource(QIODevice &device, zip_error_t *error);
