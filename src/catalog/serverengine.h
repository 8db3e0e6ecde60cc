#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CatalogEngine;
class QSqlDatabase;
class QSqlDriver;

// A catalog kept in a database on a PostgreSQL server, reached through Qt's QPSQL driver. The
// catalog's path is the server's URL, postgresql://user@host:port/dbname: the password is never
// part of it, libpq reads it from ~/.pgpass or PGPASSWORD itself, and failing those the program
// asks for it (setServerPasswordPrompt). Several programs use one server catalog at once: the
// counters are the server's sequences, an update holds its disk with an advisory lock, and each
// connection names its program and user (application_name) so that a refusal can say who holds
// a disk.

std::unique_ptr<CatalogEngine> makeServerEngine();

// Asks the user for the password of the server of url; nothing when the user gives none. The
// password typed is kept in the connection alone, never written anywhere.
using ServerPasswordPrompt = std::function<std::optional<QString>(const QString &url)>;
void setServerPasswordPrompt(ServerPasswordPrompt prompt);

// The server's connection of this driver, as libpq knows it; null for a catalog file's.
struct pg_conn;
pg_conn *serverConnection(const QSqlDriver *driver);
// Whether the server's connection of this driver was lost (the server went away or ended it).
bool connectionLost(const QSqlDriver *driver);
// What a statement that failed on a lost connection tells the user, before the engine's text.
QString lostConnectionText(const QString &engineText);
// Connects again when the server's connection was lost; nothing for a catalog file.
void reconnectIfLost(const QSqlDatabase &db);
