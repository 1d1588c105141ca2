#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a desktop
# would: the programs from there, the menu entry, the software centre's
# description, the file types, the thumbnailer, the manual pages and the
# completion.
#   install-test.sh BUILD_DIR
set -uo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# expect WHAT EXPECTED ACTUAL: ACTUAL contains EXPECTED.
expect() { [[ $3 == *"$2"* ]] || fail "$1: expected \"$2\" in: $3"; }

cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
share=$prefix/share
id=com.quellmark.Tavrel

for f in bin/tavrel bin/tavrel-tool share/tavrel/Translations.xml share/tavrel/demo/demo.tavrel \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
         share/thumbnailers/tavrel.thumbnailer share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man1/tavrel.1.gz share/man/man1/tavrel-tool.1.gz share/bash-completion/completions/tavrel-tool; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  expect "icon ${size}" "PNG image data, $size x $size" "$(file "$share/icons/hicolor/${size}x$size/apps/$id.png")"
done

# The installed programs find their data in share/tavrel.
expect "tool --version" "data folder: $share/tavrel" "$("$prefix/bin/tavrel-tool" --version)"
version=$("$prefix/bin/tavrel" --version)
expect "tavrel --version" "data folder: $share/tavrel" "$version"
expect "tavrel --version" "language packs: Deutsch, Русский" "$version"
info=$("$prefix/bin/tavrel-tool" info "$share/tavrel/demo/demo.tavrel") || fail "info on the installed demo page"
expect "info" '"objects"' "$info"

# Menu entry and software centre.
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml" > "$tmp/appstream.log" 2>&1 \
  || { cat "$tmp/appstream.log"; fail "appstreamcli validate"; }

# File types, by content where the name says nothing.
export XDG_DATA_HOME=$share XDG_DATA_DIRS=$share:/usr/share
update-mime-database "$share/mime" || fail "update-mime-database"
cp "$share/tavrel/demo/demo.tavrel" "$tmp/news"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<script version="1">\n</script>\n' > "$tmp/evening"
cp "$tmp/evening" "$tmp/evening.script"
printf '<?xml version="1.0"?>\n<html></html>\n' > "$tmp/other.xml"
for c in "news application/x-tavrel-page" "evening application/x-tavrel-script" \
         "evening.script application/x-tavrel-script"; do
  set -- $c
  expect "file type of $1" "$2" "$(xdg-mime query filetype "$tmp/$1")"
done
[[ $(xdg-mime query filetype "$tmp/other.xml") == *tavrel* ]] && fail "other XML taken for a script"
# Opening either from a file manager starts the program with it.
update-desktop-database "$share/applications" || fail "update-desktop-database"
for type in application/x-tavrel-page application/x-tavrel-script; do
  expect "program for $type" "$id.desktop" "$(xdg-mime query default $type)"
done

# The thumbnailer as a file manager runs it.
exec_line=$(sed -n 's/^Exec=//p' "$share/thumbnailers/tavrel.thumbnailer")
exec_line=${exec_line//%i/$tmp/news}
exec_line=${exec_line//%o/$tmp/news.png}
exec_line=${exec_line//%s/128}
PATH=$prefix/bin:$PATH bash -c "$exec_line" || fail "thumbnailer: $exec_line"
expect "thumbnail" "PNG image data, 128 x 72" "$(file "$tmp/news.png")"

# Completion and manual pages.
bash -c "source '$share/bash-completion/completions/tavrel-tool' && complete -p tavrel-tool" > /dev/null \
  || fail "bash completion"
for page in tavrel tavrel-tool; do
  MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" > "$tmp/$page.txt" 2> "$tmp/$page.warnings" \
    || fail "man $page"
  [ -s "$tmp/$page.warnings" ] && { cat "$tmp/$page.warnings"; fail "man $page: warnings"; }
  expect "man $page" "SYNOPSIS" "$(cat "$tmp/$page.txt")"
done
expect "man tavrel-tool" "thumbnail" "$(cat "$tmp/tavrel-tool.txt")"

[ "$failures" -eq 0 ] && echo "installed files work" || exit 1
