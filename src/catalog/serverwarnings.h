#pragma once

// Keeps off standard error the warning the server's driver gives for each prepared statement it
// cannot free once the connection is lost: the server frees a session's statements with it, and
// the failure of the command that lost the connection says all there is to say. Every other
// message goes on to the handler installed before. Installed once, before the first connection to
// a server.
void quietLostStatements();
