#!/usr/bin/env bash
# Installs the Debian 12 packages Voldex needs to build, run and test.
# Runs as root, or through sudo for an ordinary user. Packages already present are left alone.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-multimedia-dev qt6-svg-dev
    libsimpleini-dev libsqlite3-dev libarchive-dev liblzma-dev libpq-dev
    # The files' checksums (OpenSSL's EVP MD5 and SHA-1, zlib's CRC-32) and their types (libmagic)
    libssl-dev zlib1g-dev libmagic-dev
    fonts-liberation2
)
for option in "$@"; do
    case "$option" in
    # Only the tests need these: a headless X server for the screenshot check, sqlite3 to inspect
    # catalogs, pdftotext (poppler-utils) to read back a listing printed into a PDF file, Info-ZIP zip
    # and zipinfo (in unzip) as an independent maker and reader of archives, mtools and mkfs.fat
    # (dosfstools) to build diskette and FAT32 images, xorriso and genisoimage (isoinfo) to build and
    # list CD-ROM images, the era's archivers and their listings (arj, arc, lha of jlha-utils, 7z of
    # p7zip-full, gcab, compress of ncompress) with bsdtar (libarchive-tools), and clang 14 with its libFuzzer and sanitizer runtimes (libclang-rt-14-dev)
    # for scripts/fuzz.sh; a PostgreSQL 15 server (its programs, the client psql, and pg_trgm of its
    # contrib modules) that the tests of catalogs on a server start for themselves; python3 for
    # CI's include check (scripts/check-includes.py); the makers and listers of other machines'
    # disks the file-system readers are checked against: cc1541 (Commodore 1541, 1571 and 1581
    # disks), hfsutils (Macintosh HFS volumes), unadf (Amiga diskettes, which it only reads: test
    # support writes them), cpmtools (CP/M disks), hatari (hmsa formats Atari ST diskettes) and
    # mame-tools (floptool lists ProDOS volumes); the writers of the diskette image containers the
    # tests decode (dsktrans of libdsk-utils for IMD, Teledisk, CopyQM and the CPC DSKs, floptool
    # of mame-tools, hmsa of hatari for MSA).
    --tests)
        packages+=(postgresql-15 postgresql-client-15 xvfb xauth sqlite3 poppler-utils zip unzip mtools dosfstools xorriso genisoimage clang-14
            libclang-rt-14-dev arj arc jlha-utils p7zip-full gcab ncompress libarchive-tools python3 cc1541 hfsutils unadf cpmtools
            hatari mame-tools libdsk-utils)
        ;;
    # Only the benchmarks need this: libzip, the baseline the ZIP logging figure is measured against.
    --bench) packages+=(libzip-dev) ;;
    # The Debian package and its check: dpkg-shlibdeps (dpkg-dev, which reads the programs with file)
    # for the package's dependencies, and the validators of the desktop entry and of the metainfo.
    --package) packages+=(dpkg-dev file desktop-file-utils appstream) ;;
    *)
        echo "usage: $0 [--tests] [--bench] [--package]" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
