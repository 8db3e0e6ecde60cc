#include "catalog/enginehandle.h"

SideConnection::Place SideConnection::Place::of(sqlite3 *catalogEngine)
{
    Place place;
    const char *file = sqlite3_db_filename(catalogEngine, "main");
    place.file = file ? QByteArray(file) : QByteArray();
    sqlite3_stmt *timeout = nullptr;
    if (sqlite3_prepare_v2(catalogEngine, "PRAGMA busy_timeout", -1, &timeout, nullptr) == SQLITE_OK &&
        sqlite3_step(timeout) == SQLITE_ROW) {
        place.busyTimeout = sqlite3_column_int(timeout, 0);
    }
    sqlite3_finalize(timeout);
    return place;
}

SideConnection::SideConnection(const Place &place)
{
    const int opened = sqlite3_open_v2(place.file.constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK || sqlite3_busy_timeout(m_handle, place.busyTimeout) != SQLITE_OK) {
        const QString text = QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(opened));
        sqlite3_close_v2(m_handle);
        throw CatalogError(text);
    }
}
