#!/usr/bin/env bash
# Checks what Voldex installs. `cmake --install` into a scratch prefix must give both programs,
# the desktop entry, the metainfo, the compressed man pages, voldex-cli's shell completions and the
# icon in every size, and the desktop entry and the metainfo must pass their validators. Then the Debian package of scripts/package.sh is
# installed with dpkg, both programs answer --version from it with no display, and it is removed
# again. Installing the package takes root (through sudo for an ordinary user).
#   scripts/check-install.sh         of a Release build in build-package/
#   scripts/check-install.sh BUILD   of the tree BUILD as it is built
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
id=io.github.voldex.Voldex

build="${1:-$root/build-package}"
deb="$("$root/scripts/package.sh" "$@")"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix"

expected=(
    bin/voldex bin/voldex-cli
    share/applications/voldex.desktop share/metainfo/$id.metainfo.xml
    share/man/man1/voldex.1.gz share/man/man1/voldex-cli.1.gz
    share/bash-completion/completions/voldex-cli share/zsh/vendor-completions/_voldex-cli
    share/fish/vendor_completions.d/voldex-cli.fish
    share/icons/hicolor/scalable/apps/voldex.svg
)
for file in "${expected[@]}"; do
    if [[ ! -s "$prefix/$file" ]]; then
        echo "check-install: $file is not installed" >&2
        exit 1
    fi
done
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x$size/apps/voldex.png"
    if ! file "$png" | grep -q "PNG image data, $size x $size,"; then
        echo "check-install: $png is not a $size x $size PNG" >&2
        exit 1
    fi
done
desktop-file-validate "$prefix/share/applications/voldex.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
# The tree as a whole: the metainfo's launchable names the desktop entry installed beside it.
appstreamcli validate-tree --no-net "$prefix"
if command -v man >/dev/null; then
    for page in voldex voldex-cli; do
        warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
        if [[ -n "$warnings" ]]; then
            echo "check-install: $page.1: $warnings" >&2
            exit 1
        fi
    done
fi
# The bash completion offers the installed program's commands and options, read from its --help;
# the zsh and fish ones are at least read by their shells where those are installed.
completions="$(
    # shellcheck disable=SC1091
    source "$prefix/share/bash-completion/completions/voldex-cli"
    COMP_WORDS=("$prefix/bin/voldex-cli" add-)
    COMP_CWORD=1
    _voldex_cli
    echo "${COMPREPLY[*]}"
    COMP_WORDS=("$prefix/bin/voldex-cli" add --all-)
    COMP_CWORD=2
    _voldex_cli
    echo "${COMPREPLY[*]}"
)"
if [[ "$completions" != $'add-images\n--all-levels' ]]; then
    echo "check-install: the bash completion offered: $completions" >&2
    exit 1
fi
if command -v zsh >/dev/null; then
    zsh -n "$prefix/share/zsh/vendor-completions/_voldex-cli"
fi
if command -v fish >/dev/null; then
    fish -n "$prefix/share/fish/vendor_completions.d/voldex-cli.fish"
fi

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
"${sudo[@]}" dpkg -i "$deb"
trap 'rm -rf "$prefix"; "${sudo[@]}" dpkg -r voldex' EXIT
for program in voldex voldex-cli; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "/usr/bin/$program" --version
done
dpkg -L voldex
trap 'rm -rf "$prefix"' EXIT
"${sudo[@]}" dpkg -r voldex
if [[ -e /usr/bin/voldex || -e /usr/bin/voldex-cli ]]; then
    echo "check-install: the programs stayed after dpkg -r" >&2
    exit 1
fi
echo "check-install: all good"
