#pragma once

class QWidget;
class Session;

// The print command: asks for the listing in ListSel, then for the printer, and prints the
// listing as one job. Does nothing while the catalog holds no disk.
void PrintListings(Session &session, QWidget *parent);
