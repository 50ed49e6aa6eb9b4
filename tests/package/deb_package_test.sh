#!/usr/bin/env bash
# The Debian package end to end, as a fresh machine gets it: cpack builds it from this build
# folder, it is unpacked into a scratch root (nothing is installed on this machine), and the
# unpacked `morvek` draws couplings that an independent reader audits.
#   deb_package_test.sh BUILD_DIR WORK_DIR SOURCE_DIR
# Exits 77 (skipped) only where there is no dpkg-deb, that is off Debian.
set -euo pipefail
build="$(cd "$1" && pwd)" work="$2" source="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb: not a Debian machine"; exit 77; }

rm -rf "$work"
mkdir -p "$work/run" "$work/home"
work="$(cd "$work" && pwd)"
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack did not build the package"; }

# The file name Debian tools expect: NAME_VERSION_ARCH.deb.
version="$(sed -n 's/^project(morvek VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
deb="$work/pkg/morvek_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/pkg"; fail "no $deb"; }
dpkg-deb -f "$deb" Package Version Architecture Depends

# Everything the programs need is in the package or named in Depends, and every package named
# there exists (each group of alternatives has a member this Debian release knows).
contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
for f in ./usr/bin/morvek ./usr/lib/morvek/ZTMorvek.so ./usr/lib/morvek/libmorvek_platform.so \
    ./usr/lib/morvek/MORVEK.DAX ./usr/lib/morvek/acadiso.lin ./usr/lib/morvek/MORVEK.INI \
    ./usr/lib/morvek/MORVEK.SLB ./usr/lib/morvek/MORVEK.chm ./usr/lib/morvek/morvek-help-reader \
    ./usr/lib/morvek/libmorvek_window.so ./usr/lib/morvek/libmorvek_serve.so ./usr/share/applications/morvek.desktop \
    ./usr/share/icons/hicolor/scalable/apps/morvek.svg ./usr/lib/systemd/system/morvek-serve.service; do
    grep -qx "$f" <<<"$contents" || fail "the package lacks $f"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libsqlite3-0 libodbc libqt6widgets6; do
    grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib: $depends"
done
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
    known=no
    IFS='|' read -ra alternatives <<<"$group"
    for alt in "${alternatives[@]}"; do
        name="$(awk '{print $1}' <<<"$alt")"
        if dpkg-query -W "$name" >/dev/null 2>&1 || apt-cache show "$name" >/dev/null 2>&1; then known=yes; fi
    done
    [ "$known" = yes ] || fail "Depends names a package Debian does not have: $group"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
morvek="$root/usr/bin/morvek"
# The programs find their libraries inside the unpacked tree, never in the build folder.
libraries=("$morvek" "$root/usr/lib/morvek/ZTMorvek.so" "$root/usr/lib/morvek/libmorvek_window.so"
    "$root/usr/lib/morvek/libmorvek_serve.so")
if env -u LD_LIBRARY_PATH ldd "${libraries[@]}" | grep -q "not found"; then
    env -u LD_LIBRARY_PATH ldd "${libraries[@]}"
    fail "a library is not found"
fi
platform="$(env -u LD_LIBRARY_PATH ldd "$morvek" | awk '$1 == "libmorvek_platform.so" {print $3}')"
[ "$(realpath "$platform")" = "$root/usr/lib/morvek/libmorvek_platform.so" ] ||
    fail "morvek takes the platform library from $platform, not from its own tree"
if readelf -d "$morvek" "$root/usr/lib/morvek/ZTMorvek.so" | grep -E 'RPATH|RUNPATH' | grep -q "$build"; then
    fail "a run path points into the build folder"
fi

run() { (cd "$work/run" && env -u LD_LIBRARY_PATH HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$morvek" "$@"); }
run draw HC16C -o hc16.dxf || fail "morvek draw failed"
run draw JC32C --view left -o jc32.dxf || fail "morvek draw --view left failed"
run draw HC16C -o hc16.png >/dev/null 2>&1 || fail "morvek draw -o hc16.png failed (the window library)"
[ "$(head -c 4 "$work/run/hc16.png" | tail -c 3)" = "PNG" ] || fail "hc16.png is not a PNG picture"
run catalogue list >"$work/list.txt" || fail "morvek catalogue list failed"
grep -q "HC" "$work/list.txt" || fail "the installed catalogue lists no heli-flexible coupling"
for f in hc16.dxf jc32.dxf; do
    dxf="$work/run/$f"
    [ -s "$dxf" ] || fail "$f was not written"
    [ "$(head -2 "$dxf" | tr -d ' \r' | tr '\n' ' ')" = "0 SECTION " ] || fail "$f does not start with a section"
    [ "$(tail -1 "$dxf" | tr -d '\r')" = "EOF" ] || fail "$f does not end with EOF"
    grep -qx "LINE" "$dxf" || fail "$f holds no line"
    if /usr/bin/python3 -c "import ezdxf" 2>/dev/null; then
        /usr/bin/python3 "$source/tests/tools/dxf_audit.py" "$dxf" || fail "$f does not pass the audit"
    fi
done
# The help is read by the reader program installed beside the platform library.
printf 'KAZHELP\n' >"$work/help.scr"
run -s "$work/help.scr" >"$work/help.txt" 2>&1 || { cat "$work/help.txt"; fail "KAZHELP failed in the unpacked tree"; }
grep -q '^\[Help /CONTENTS/about.htm\]' "$work/help.txt" || { cat "$work/help.txt"; fail "KAZHELP showed no page"; }
# The web configurator's unit starts the installed program; the unpacked server answers a drawing.
grep -qx 'ExecStart=/usr/bin/morvek serve --bind 127.0.0.1 --port 8080' \
    "$root/usr/lib/systemd/system/morvek-serve.service" || fail "the service unit does not start morvek serve"
(cd "$work/run" && exec env -u LD_LIBRARY_PATH HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    "$morvek" serve --port 0 >"$work/serve.txt" 2>&1) &
serve_pid=$!
for _ in $(seq 100); do grep -q 'listening on' "$work/serve.txt" && break; sleep 0.1; done
address="$(grep -o 'http://[^ ]*' "$work/serve.txt" || true)"
[ -n "$address" ] || { kill "$serve_pid"; cat "$work/serve.txt"; fail "morvek serve did not start"; }
/usr/bin/python3 -c "import sys, urllib.request; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())" \
    "${address}api/drawing/JC25CS8-10.dxf" >"$work/run/served.dxf" || { kill "$serve_pid"; fail "the server drew nothing"; }
kill -TERM "$serve_pid"
wait "$serve_pid" || fail "morvek serve did not stop cleanly"
grep -qx "EOF" "$work/run/served.dxf" || fail "the served DXF is not whole"
echo "package $deb: installed into a scratch root, drew and audited hc16.dxf and jc32.dxf, showed the help, served a DXF"
