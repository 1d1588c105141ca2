#!/usr/bin/env bash
# Builds the Debian package from the build and reads it back: its control
# data (version, the library packages dpkg-shlibdeps found, the packages the
# programs load at run time) and its file list against what an install puts
# in place.
#   deb-test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" > "$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/out/tavrel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls -l "$tmp/out"; fail "one package expected"; exit 1; }
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = tavrel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), expected $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libegl1 libavcodec libavformat \
               libswscale libtinyxml2 libpng16 libxrandr2 fonts-liberation2 libqt6svg6 qt6-image-formats-plugins; do
  [[ $depends == *"$package"* ]] || fail "Depends names no $package"
done

# Every file an install puts in place is in the package, and nothing else.
DESTDIR=$tmp/stage cmake --install "$build" --prefix /usr > /dev/null || fail "staged install"
(cd "$tmp/stage" && find . -type f -o -type l | sed 's|^\.||' | sort) > "$tmp/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\.||' | sort > "$tmp/packaged"
if ! diff -u "$tmp/installed" "$tmp/packaged"; then
  fail "the package's files differ from the install (- installed only, + packaged only)"
fi
[ "$(wc -l < "$tmp/packaged")" -gt 20 ] || fail "too few files in the package"

# The programs in the package are stripped of their debugging data.
dpkg-deb -x "$deb" "$tmp/extracted"
[[ $(file "$tmp/extracted/usr/bin/tavrel-tool") == *", stripped"* ]] || fail "tavrel-tool not stripped"

[ "$failures" -eq 0 ] && echo "package $(basename "$deb") is complete" || exit 1
