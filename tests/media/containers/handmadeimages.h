#pragma once

#include <QByteArray>

// Images of the formats no Debian tool writes, laid out from a raw 720 KB or 1.44 MB diskette
// image as the formats' published descriptions have them; the tests cross-check their reader on
// floptool's reading of them, or on what floptool writes, where it can.

// Apple DiskCopy 4.2, its data's checksum made as the description says.
QByteArray diskCopy42Of(const QByteArray &raw);
// A plain Teledisk image (as dsktrans writes it) in its advanced, LZHUF-packed form.
QByteArray advancedTeledisk(const QByteArray &plain);
// D88, every sector good.
QByteArray d88Of(const QByteArray &raw);
// DMK: each track's bytes as an MFM controller reads them, gaps, marks and CRCs included.
QByteArray dmkOf(const QByteArray &raw);
